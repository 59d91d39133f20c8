#!/usr/bin/env bash
# What the eye sees on the panel of the real pelk, on a desktop like the
# end-to-end tests' (Xvfb, openbox, a private session bus with an unlocked
# gnome-keyring, a stand-in tray watcher): a first run makes the drawer, the
# start-up benchmark's drawer program fills it to 10,000 cards, and pelk is
# started over it as at login (--autostart). Once it is ready, the watcher
# (pelk_bench_eye, beside the benchmarks) presses keys through XTest and
# times each to the first rectangle pelk draws after it (X DAMAGE).
#   bench/app/eye.sh [pelk] [the watcher's benchmark options...]
# BENCH_PREFIX (e.g. "taskset -c 6,7") runs pelk and the drawer program
# under a command; the desktop's own programs and the watcher run outside it,
# so the watching takes no core from pelk.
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
e2e_start_x
trap e2e_cleanup EXIT
e2e_start_desktop "$pelk"

# Starts pelk as at login and waits for its tray item; sets pid.
start_pelk() {
  local before; before=$(grep -c '^item ' "$e2e_tray_out" || true)
  "${prefix[@]}" "$pelk" --autostart 2>>"$e2e_err" &
  pid=$!
  e2e_pids+=("$pid")
  e2e_wait 600 e2e_item_count_above "$before" || e2e_fail "pelk's tray item did not appear"
}

# The first run makes the drawer, with its sample cards; then it is filled.
start_pelk
kill -TERM "$pid"; wait "$pid" || true
PELK_BENCH_FILL_CARDS=$cards QT_QPA_PLATFORM=offscreen "${prefix[@]}" "$bench_dir/pelk_bench_StartupDrawerBench" \
  --benchmark_filter=FillAndOpenUsersDrawer --benchmark_format=json >/dev/null 2>>"$e2e_err" \
  || e2e_fail "the drawer could not be filled to $cards cards"

start_pelk
# What start-up leaves going (the first sync and backup passes, the search's
# index) is let finish, as on a desktop a while after login.
sleep 3
status=0
PELK_BENCH_EYE="$XDG_DATA_HOME/pelk" "$bench_dir/pelk_bench_eye" "$@" || status=$?
kill -TERM "$pid"; wait "$pid" || true
exit "$status"
