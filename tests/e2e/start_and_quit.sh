#!/usr/bin/env bash
# pelk starts under a real X server, stays up, and quits on SIGTERM and on
# SIGINT with status 0 and nothing on standard error.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
e2e_desktop_test "$pelk"

for ending in TERM INT; do
  e2e_start_pelk "$pelk"
  # Up: its launch over, the panel shown over the opened drawer.
  e2e_wait 100 e2e_window_shown "pelk HUD" || e2e_fail "SIG$ending: the launch did not open the HUD"
  e2e_check "SIG$ending: still running" kill -0 "$e2e_pid"
  kill -"$ending" "$e2e_pid"
  e2e_wait_exit "$e2e_pid"
  e2e_check "SIG$ending: exit 0" [ "$e2e_status" = 0 ]
done
if [[ -s $e2e_err ]]; then e2e_fail "pelk wrote to standard error"; fi
echo "passed"
