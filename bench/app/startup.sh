#!/usr/bin/env bash
# pelk's start-up as the user waits for it, on a desktop like the end-to-end
# tests' (Xvfb, openbox, a private session bus with an unlocked gnome-keyring,
# a stand-in tray watcher): from exec until the drawer is unlocked and the
# tray item shown (pelk's "READY=1" on NOTIFY_SOCKET, sent when its launch is
# over, and the watcher holding the item), and until the panel is shown on
# the first hot key (Alt+Space through XTest as soon as pelk is ready).
# Prints the medians of several starts after one that makes the drawer,
# beside the key derivation's time (the session benchmark's) and its share.
set -euo pipefail
pelk=${1:-build/app/pelk}
runs=${2:-9}
here=$(cd "$(dirname "$0")" && pwd)
bench_dir="$(cd "$(dirname "$pelk")/.." && pwd)/bench"
source "$here/../../tests/e2e/harness.bash"
e2e_start_x
trap e2e_cleanup EXIT
e2e_start_desktop "$pelk"

ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) * 1000 }'; }
items() { local lines; mapfile -t lines <"$e2e_tray_out"; local n=0 l; for l in "${lines[@]}"; do [[ $l == item\ * ]] && ((n++)); done; echo "$n"; }
hud_shown() { [[ -n $(xdotool search --onlyvisible --name '^pelk HUD$' 2>/dev/null) ]]; }

ready_times=() key_times=() shown_times=()
for run in $(seq 0 "$runs"); do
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
  before=$(items)
  start=$EPOCHREALTIME
  # As at login (--autostart): a launch by hand shows the panel by itself.
  NOTIFY_SOCKET=$sock "$pelk" --autostart 2>>"$e2e_err" &
  pid=$!
  tray=""
  SECONDS=0
  # Polled with the shell's builtins and a millisecond's sleep, so that the
  # watching takes no core from pelk.
  lines=()
  until [[ -n $tray && ${#lines[@]} -ge 2 ]]; do
    kill -0 "$pid" 2>/dev/null || { echo "pelk exited during start-up"; cat "$e2e_err"; exit 1; }
    ((SECONDS < 60)) || { echo "pelk did not say it was ready within a minute"; exit 1; }
    [[ -z $tray && $(items) -gt $before ]] && tray=$EPOCHREALTIME
    mapfile -t lines <"$ready"
    sleep 0.001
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

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ready_median=$(median "${ready_times[@]}")
kdf=""
if [[ -x $bench_dir/pelk_bench_SessionBench ]]; then
  kdf=$(QT_QPA_PLATFORM=offscreen "$bench_dir/pelk_bench_SessionBench" --benchmark_filter='^BM_KeyDerivation/' --benchmark_format=json 2>/dev/null \
    | python3 -c 'import json, sys; print("%.1f" % json.load(sys.stdin)["benchmarks"][0]["kdf_ms"])') || kdf=""
fi
echo "pelk start-up over $runs runs (medians; the drawer made by a run before them):"
echo "  exec -> drawer unlocked and tray item shown: ${ready_median} ms (min $(printf '%s\n' "${ready_times[@]}" | sort -n | head -1), max $(printf '%s\n' "${ready_times[@]}" | sort -n | tail -1))"
echo "  exec -> panel shown on the first hot key: $(median "${key_times[@]}") ms (the key pressed when ready; hot key -> panel $(median "${shown_times[@]}") ms)"
if [[ -n $kdf ]]; then
  echo "  key derivation: ${kdf} ms, $(awk -v k="$kdf" -v r="$ready_median" 'BEGIN { printf "%.2f", k / r }') of the start-up to unlocked"
fi
