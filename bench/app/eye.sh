#!/usr/bin/env bash
# What the eye sees on the panel of the real pelk, on a desktop like the
# end-to-end tests' (Xvfb, openbox, a private session bus with an unlocked
# gnome-keyring, a stand-in tray watcher): a first run makes the drawer, the
# start-up benchmark's drawer program fills it to 10,000 cards, and pelk is
# started over it as at login (--autostart). Once it is ready, the watcher
# (pelk_bench_eye, beside the benchmarks) presses keys through XTest and
# times each to the first rectangle pelk draws after it (X DAMAGE); the load
# average when it began and ended is printed beside its figures.
#   bench/app/eye.sh [pelk] [the watcher's benchmark options...]
# BENCH_PREFIX (e.g. "taskset -c 6,7") runs pelk and the drawer program
# under a command; the desktop's own programs and the watcher run outside it,
# so the watching takes no core from pelk.
# A launch that fails is named with what pelk wrote to its standard error;
# pelk is ended with SIGTERM and, ten seconds later, SIGKILL. The script exits
# 1 when a launch failed, pelk outlived SIGTERM, or a figure is missing (the
# watcher exits 1 when it skipped its figures).
set -euo pipefail
pelk=${1:-build/app/pelk}
shift || true
read -r -a prefix <<<"${BENCH_PREFIX:-}"
here=$(cd "$(dirname "$0")" && pwd)
bench_dir="$(cd "$(dirname "$pelk")/.." && pwd)/bench"
cards=${PELK_BENCH_EYE_CARDS:-10000}
for program in pelk_bench_eye pelk_bench_StartupDrawerBench; do
  [[ -x $bench_dir/$program ]] || { echo "$bench_dir/$program is missing: build it"; exit 1; }
done
source "$here/../../tests/e2e/harness.bash"

e2e_bench_desktop "$pelk"

status=0
# Ends pelk: SIGTERM, then SIGKILL after ten seconds, which fails the run.
stop_pelk() {
  local i
  kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    echo "FAILED: $launch: pelk did not end within 10 s of SIGTERM and was killed"
    status=1
  fi
  wait "$pid" 2>/dev/null || true
}

# Names the failed launch with what pelk wrote, ends it and the script.
launch_failed() {
  echo "FAILED: $launch: $1"
  if [[ -s $run_err ]]; then echo "--- pelk's standard error"; tail -40 "$run_err"; echo "---"; fi
  stop_pelk
  exit 1
}

# Starts pelk as at login and waits for its tray item; sets pid. $1 names
# the launch.
start_pelk() {
  launch=$1
  run_err="$e2e_work/pelk-$((${#pelk_pids[@]} + 1)).err"
  local before; before=$(grep -c '^item ' "$e2e_tray_out" || true)
  "${prefix[@]}" "$pelk" --autostart 2>"$run_err" &
  pid=$!
  pelk_pids+=("$pid")
  local i
  for ((i = 0; i < 600; i++)); do
    e2e_item_count_above "$before" && return 0
    if ! kill -0 "$pid" 2>/dev/null; then
      local code=0
      wait "$pid" || code=$?
      launch_failed "pelk exited with status $code before its tray item appeared"
    fi
    sleep 0.1
  done
  launch_failed "pelk's tray item did not appear within a minute"
}

# The first run makes the drawer, with its sample cards; then it is filled.
start_pelk "the first launch, which makes the drawer"
stop_pelk
PELK_BENCH_FILL_CARDS=$cards QT_QPA_PLATFORM=offscreen "${prefix[@]}" "$bench_dir/pelk_bench_StartupDrawerBench" \
  --benchmark_filter=FillAndOpenUsersDrawer --benchmark_format=json >/dev/null 2>>"$e2e_err" \
  || { echo "FAILED: the drawer could not be filled to $cards cards"; tail -5 "$e2e_err"; exit 1; }

start_pelk "the launch over $cards cards"
# What start-up leaves going (the first sync and backup passes, the search's
# index) is let finish, as on a desktop a while after login.
sleep 3
kill -0 "$pid" 2>/dev/null || launch_failed "pelk ended before the watcher began"
watched=0
# The machine's load beside the figures: they move with it.
read -r load_before _ </proc/loadavg
PELK_BENCH_EYE="$XDG_DATA_HOME/pelk" "$bench_dir/pelk_bench_eye" "$@" || watched=$?
read -r load_after _ </proc/loadavg
echo "load average (1 min) when the watcher began: $load_before, when it ended: $load_after" >&2
if ((watched != 0)); then
  echo "FAILED: the watcher exited with status $watched: a figure is missing"
  [[ -s $run_err ]] && { echo "--- pelk's standard error"; tail -40 "$run_err"; echo "---"; }
  status=1
fi
stop_pelk
exit "$status"
