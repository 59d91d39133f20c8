#!/usr/bin/env bash
# pelk's start-up as the user waits for it, on a desktop like the end-to-end
# tests' (Xvfb, openbox, a private session bus with an unlocked gnome-keyring,
# a stand-in tray watcher): from exec until the drawer is unlocked and the
# tray item shown (pelk's "READY=1" on NOTIFY_SOCKET, sent when its launch is
# over, and the watcher holding the item), and until the panel is shown on
# the first hot key (Alt+Space through XTest as soon as pelk is ready).
# A first run makes the drawer; the start-up benchmark's drawer program then
# fills it to 1,000, 10,000 and 100,000 cards in turn (pelk_bench_
# StartupDrawerBench, which also times the same drawer opened and loaded in
# its own process), and each size is started several times. Prints the
# medians of each size beside that in-process open and load, and the key
# derivation's time (the session benchmark's) and its share.
#   bench/app/startup.sh [pelk] [runs at 10,000 cards] [runs at the others]
# BENCH_PREFIX (e.g. "taskset -c 6,7") runs pelk and the drawer program
# under a command; the desktop's own programs run outside it.
set -euo pipefail
pelk=${1:-build/app/pelk}
runs=${2:-9}
other_runs=${3:-5}
read -r -a prefix <<<"${BENCH_PREFIX:-}"
here=$(cd "$(dirname "$0")" && pwd)
bench_dir="$(cd "$(dirname "$pelk")/.." && pwd)/bench"
source "$here/../../tests/e2e/harness.bash"
e2e_start_x
trap e2e_cleanup EXIT
e2e_start_desktop "$pelk"

ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) * 1000 }'; }
# The watching forks nothing while pelk starts: a process made every
# millisecond slowed pelk's key derivation by a fifth on the machine that
# measured it. A fifo nobody writes makes `read -t` a sleep of the shell's
# own, and the tray items are counted into variables, not printed to a
# subshell.
mkfifo "$e2e_work/nap"
exec {nap_fd}<>"$e2e_work/nap"
nap() { read -r -t "$1" -u "$nap_fd" _ || true; }
# Sets item_count to the watcher's items so far and item_at to the time the
# last one registered, as the watcher read it.
count_items() {
  local lines l
  mapfile -t lines <"$e2e_tray_out"
  item_count=0
  for l in "${lines[@]}"; do [[ $l == item\ * ]] && item_count=$((item_count + 1)) && item_at=${l##* }; done
  return 0
}
hud_shown() { [[ -n $(xdotool search --onlyvisible --name '^pelk HUD$' 2>/dev/null) ]]; }

# Starts pelk $2 times (run numbers from $1), and adds each start's times
# to ready_times, key_times and shown_times.
start_runs() {
  local first=$1 count=$2 run
  for run in $(seq "$first" $((first + count - 1))); do
    sock="$e2e_work/notify-$run.sock" ready="$e2e_work/ready-$run"
    # The service manager's side: the moment READY=1 arrives.
    python3 - "$sock" >"$ready" <<'PY' &
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
print("listening", flush=True)
while b"READY=1" not in s.recv(4096).split(b"\n"):
    pass
print(time.time(), flush=True)
PY
    e2e_pids+=("$!")
    e2e_wait 50 test -S "$sock" || { echo "the notice socket did not open"; exit 1; }
    count_items
    before=$item_count
    start=$EPOCHREALTIME
    # As at login (--autostart): a launch by hand shows the panel by itself.
    NOTIFY_SOCKET=$sock "${prefix[@]}" "$pelk" --autostart 2>>"$e2e_err" &
    pid=$!
    tray=""
    SECONDS=0
    # Both moments are taken where they happen (the notice's reader and the
    # tray watcher print them), so this loop only waits for them.
    lines=()
    until [[ -n $tray && ${#lines[@]} -ge 2 ]]; do
      kill -0 "$pid" 2>/dev/null || { echo "pelk exited during start-up"; cat "$e2e_err"; exit 1; }
      ((SECONDS < 60)) || { echo "pelk did not say it was ready within a minute"; exit 1; }
      if [[ -z $tray ]]; then count_items; ((item_count > before)) && tray=$item_at; fi
      mapfile -t lines <"$ready"
      nap 0.005
    done
    notified=$(sed -n 2p "$ready")
    done_at=$(awk -v a="$tray" -v b="$notified" 'BEGIN { print (a > b) ? a : b }')
    key=$EPOCHREALTIME
    xdotool key alt+space
    until hud_shown; do ((SECONDS < 90)) || { echo "run $run: the hot key did not show the panel"; tail -20 "$e2e_err"; exit 1; }; done
    shown=$EPOCHREALTIME
    kill -TERM "$pid"; wait "$pid" || true
    if ((run > 0)); then
      ready_times+=("$(ms "$start" "$done_at")")
      key_times+=("$(ms "$start" "$shown")")
      shown_times+=("$(ms "$key" "$shown")")
    fi
  done
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

# The first run makes the drawer, with its sample cards.
ready_times=() key_times=() shown_times=()
start_runs 0 1
filler=$bench_dir/pelk_bench_StartupDrawerBench
[[ -x $filler ]] || { echo "$filler is missing: build pelk_bench_StartupDrawerBench"; exit 1; }
declare -A report
ready_10k=""
next_run=1
for cards in 1000 10000 100000; do
  count=$other_runs
  ((cards == 10000)) && count=$runs
  json="$e2e_work/drawer-$cards.json"
  PELK_BENCH_FILL_CARDS=$cards QT_QPA_PLATFORM=offscreen "${prefix[@]}" "$filler" \
    --benchmark_filter=FillAndOpenUsersDrawer --benchmark_format=json >"$json" 2>>"$e2e_err" \
    || { echo "the drawer could not be filled to $cards cards"; tail -5 "$e2e_err"; exit 1; }
  unlock=$(python3 -c 'import json, sys; print("%.1f" % json.load(open(sys.argv[1]))["benchmarks"][0]["unlock_ms"])' "$json")
  held=$(python3 -c 'import json, sys; print("%d" % json.load(open(sys.argv[1]))["benchmarks"][0]["cards"])' "$json")
  ready_times=() key_times=() shown_times=()
  start_runs "$next_run" "$count"
  next_run=$((next_run + count))
  ready=$(median "${ready_times[@]}")
  [[ $cards == 10000 ]] && ready_10k=$ready
  report[$cards]="  $held cards ($count runs): exec -> drawer unlocked and tray item shown ${ready} ms (min $(printf '%s\n' "${ready_times[@]}" | sort -n | head -1), max $(printf '%s\n' "${ready_times[@]}" | sort -n | tail -1)); exec -> panel shown on the first hot key $(median "${key_times[@]}") ms (hot key -> panel $(median "${shown_times[@]}") ms)
      the drawer opened and loaded in one process ${unlock} ms; start-up to unlocked over it: $(ratio "$ready" "$unlock")"
done

kdf=""
if [[ -x $bench_dir/pelk_bench_SessionBench ]]; then
  kdf=$(QT_QPA_PLATFORM=offscreen "${prefix[@]}" "$bench_dir/pelk_bench_SessionBench" --benchmark_filter='^BM_KeyDerivation/' --benchmark_format=json 2>/dev/null \
    | python3 -c 'import json, sys; print("%.1f" % json.load(sys.stdin)["benchmarks"][0]["kdf_ms"])') || kdf=""
fi
echo "pelk start-up (medians; the drawer made by a run before them, then filled; the key pressed when ready):"
echo "${report[10000]}"
echo "${report[1000]}"
echo "${report[100000]}"
if [[ -n $kdf ]]; then
  echo "  key derivation: ${kdf} ms, $(ratio "$kdf" "$ready_10k") of the start-up to unlocked at 10,000 cards"
fi
