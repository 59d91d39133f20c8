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
# STARTUP_CARDS (e.g. "1000") times only the sizes it names.
# A launch that fails (pelk exits, never says it is ready, shows no panel on
# the hot key, or outlives SIGTERM) is a finding, not the end: it is named
# with what pelk wrote to its standard error, ended (SIGKILL after ten
# seconds), and the next launch goes on. The script exits 1 when any launch
# failed or a size has no figure.
set -euo pipefail
pelk=${1:-build/app/pelk}
runs=${2:-9}
other_runs=${3:-5}
read -r -a sizes <<<"${STARTUP_CARDS:-1000 10000 100000}"
read -r -a prefix <<<"${BENCH_PREFIX:-}"
here=$(cd "$(dirname "$0")" && pwd)
bench_dir="$(cd "$(dirname "$pelk")/.." && pwd)/bench"
source "$here/../../tests/e2e/harness.bash"

e2e_bench_desktop "$pelk"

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

# Ends pelk $1: SIGTERM, then SIGKILL after ten seconds. Sets stop_note to
# say so when SIGTERM was not enough.
stop_pelk() {
  local pid=$1 i
  stop_note=""
  kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    nap 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    stop_note="pelk did not end within 10 s of SIGTERM and was killed"
  fi
  wait "$pid" 2>/dev/null || true
}

# Names a failed launch with what pelk wrote to its standard error.
launch_failed() {
  local what="run $run ($1): $2"
  failures+=("$what")
  echo "FAILED: $what"
  if [[ -s $run_err ]]; then
    echo "--- pelk's standard error in run $run"
    tail -40 "$run_err"
    echo "---"
  fi
}

# One launch, run number $run over the drawer as it is ($1 describes it).
# Sets ready_at, notified, shown (empty when not reached) and start, key.
launch_once() {
  local what=$1
  sock="$e2e_work/notify-$run.sock" ready="$e2e_work/ready-$run" run_err="$e2e_work/pelk-$run.err"
  : >"$run_err"
  ready_at="" shown=""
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
  local reader=$!
  e2e_pids+=("$reader")
  if ! e2e_wait 50 test -S "$sock"; then
    launch_failed "$what" "the notice socket did not open"
    kill "$reader" 2>/dev/null || true
    return 1
  fi
  count_items
  local before=$item_count
  start=$EPOCHREALTIME
  # As at login (--autostart): a launch by hand shows the panel by itself.
  NOTIFY_SOCKET=$sock "${prefix[@]}" "$pelk" --autostart 2>"$run_err" &
  local pid=$!
  pelk_pids+=("$pid")
  local tray="" failed=""
  SECONDS=0
  # Both moments are taken where they happen (the notice's reader and the
  # tray watcher print them), so this loop only waits for them.
  lines=()
  until [[ -n $tray && ${#lines[@]} -ge 2 ]]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      local status=0
      wait "$pid" || status=$?
      failed="pelk exited with status $status during start-up"
      break
    fi
    if ((SECONDS >= 60)); then
      failed="pelk did not say it was ready within a minute"
      [[ -z $tray ]] && failed+=" (no tray item)"
      ((${#lines[@]} < 2)) && failed+=" (no READY=1)"
      break
    fi
    if [[ -z $tray ]]; then count_items; ((item_count > before)) && tray=$item_at; fi
    mapfile -t lines <"$ready"
    nap 0.005
  done
  if [[ -z $failed ]]; then
    notified=$(sed -n 2p "$ready")
    ready_at=$(awk -v a="$tray" -v b="$notified" 'BEGIN { print (a > b) ? a : b }')
    key=$EPOCHREALTIME
    xdotool key alt+space
    until hud_shown; do
      if ((SECONDS >= 90)); then failed="the hot key did not show the panel"; break; fi
      kill -0 "$pid" 2>/dev/null || { failed="pelk exited after it was ready, before the panel showed"; break; }
    done
    [[ -z $failed ]] && shown=$EPOCHREALTIME
  fi
  kill "$reader" 2>/dev/null || true
  stop_pelk "$pid"
  if [[ -n $stop_note ]]; then
    if [[ -n $failed ]]; then failed+="; then $stop_note"; else failed=$stop_note; fi
  fi
  cat "$run_err" >>"$e2e_err"
  if [[ -n $failed ]]; then
    launch_failed "$what" "$failed"
    return 1
  fi
  return 0
}

# Starts pelk $2 times (run numbers from $1) over a drawer of $3 cards, and
# adds each start's times to ready_times, key_times and shown_times; a
# failed launch adds to failures and adds no time it did not reach.
start_runs() {
  local first=$1 count=$2 cards=$3
  for run in $(seq "$first" $((first + count - 1))); do
    launches=$((launches + 1))
    launch_once "$cards" || true
    ((run > 0)) || continue
    [[ -n $ready_at ]] && ready_times+=("$(ms "$start" "$ready_at")")
    if [[ -n $shown ]]; then
      key_times+=("$(ms "$start" "$shown")")
      shown_times+=("$(ms "$key" "$shown")")
    fi
  done
  return 0
}

median() {
  (($#)) || { echo "-"; return; }
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
least() { (($#)) && printf '%s\n' "$@" | sort -n | head -1 || echo "-"; }
most() { (($#)) && printf '%s\n' "$@" | sort -n | tail -1 || echo "-"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "-" && b > 0) printf "%.2f", a / b; else printf "-" }'; }

failures=() missing=() launches=0
# The first run makes the drawer, with its sample cards.
ready_times=() key_times=() shown_times=()
start_runs 0 1 "the first launch, which makes the drawer"
filler=$bench_dir/pelk_bench_StartupDrawerBench
[[ -x $filler ]] || { echo "$filler is missing: build pelk_bench_StartupDrawerBench"; exit 1; }
declare -A report
ready_10k=""
next_run=1
for cards in "${sizes[@]}"; do
  count=$other_runs
  ((cards == 10000)) && count=$runs
  json="$e2e_work/drawer-$cards.json"
  if ! PELK_BENCH_FILL_CARDS=$cards QT_QPA_PLATFORM=offscreen "${prefix[@]}" "$filler" \
    --benchmark_filter=FillAndOpenUsersDrawer --benchmark_format=json >"$json" 2>>"$e2e_err"; then
    echo "FAILED: the drawer could not be filled to $cards cards"; tail -5 "$e2e_err"
    failures+=("the drawer could not be filled to $cards cards")
    missing+=("$cards")
    report[$cards]="  $cards cards: no figure (the drawer could not be filled)"
    continue
  fi
  unlock=$(python3 -c 'import json, sys; print("%.1f" % json.load(open(sys.argv[1]))["benchmarks"][0]["unlock_ms"])' "$json")
  held=$(python3 -c 'import json, sys; print("%d" % json.load(open(sys.argv[1]))["benchmarks"][0]["cards"])' "$json")
  ready_times=() key_times=() shown_times=()
  start_runs "$next_run" "$count" "$cards cards"
  next_run=$((next_run + count))
  ready=$(median "${ready_times[@]}")
  [[ $cards == 10000 ]] && ready_10k=$ready
  ((${#ready_times[@]} && ${#key_times[@]})) || missing+=("$cards")
  report[$cards]="  $held cards (${#ready_times[@]} of $count runs ready, ${#key_times[@]} with the panel shown): exec -> drawer unlocked and tray item shown ${ready} ms (min $(least "${ready_times[@]}"), max $(most "${ready_times[@]}")); exec -> panel shown on the first hot key $(median "${key_times[@]}") ms (hot key -> panel $(median "${shown_times[@]}") ms)
      the drawer opened and loaded in one process ${unlock} ms; start-up to unlocked over it: $(ratio "$ready" "$unlock")"
done

kdf=""
if [[ -x $bench_dir/pelk_bench_SessionBench ]]; then
  kdf=$(QT_QPA_PLATFORM=offscreen "${prefix[@]}" "$bench_dir/pelk_bench_SessionBench" --benchmark_filter='^BM_KeyDerivation/' --benchmark_format=json 2>/dev/null \
    | python3 -c 'import json, sys; print("%.1f" % json.load(sys.stdin)["benchmarks"][0]["kdf_ms"])') || kdf=""
fi
echo "pelk start-up (medians; the drawer made by a run before them, then filled; the key pressed when ready):"
for cards in 10000 1000 100000 "${sizes[@]}"; do
  [[ -n ${report[$cards]:-} ]] || continue
  echo "${report[$cards]}"
  unset "report[$cards]"
done
if [[ -n $kdf && -n $ready_10k && $ready_10k != - ]]; then
  echo "  key derivation: ${kdf} ms, $(ratio "$kdf" "$ready_10k") of the start-up to unlocked at 10,000 cards"
fi
if ((${#failures[@]})); then
  echo "${#failures[@]} failure(s) in $launches launches:"
  printf '  %s\n' "${failures[@]}"
fi
if ((${#missing[@]})); then
  echo "no figure at ${missing[*]} cards"
  exit 1
fi
((${#failures[@]} == 0))
