#!/usr/bin/env bash
# pelk holds logind's sleep and shutdown delay inhibitor while it runs; a
# power-off announcement or SIGTERM ends it with 0, showing no window, and
# the inhibitor goes with it.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
e2e_desktop_test "$pelk"

for ending in shutdown SIGTERM SIGHUP; do
  e2e_start_pelk "$pelk"
  e2e_wait 50 e2e_holds_inhibitor || e2e_fail "$ending: no inhibitor: $(e2e_inhibitors)"
  echo "ok: $ending: pelk holds the sleep and shutdown delay inhibitor"
  if [[ $ending == shutdown ]]; then e2e_logind shutdown true; else kill -"${ending#SIG}" "$e2e_pid"; fi
  e2e_wait_exit "$e2e_pid"
  e2e_check "$ending: exit 0" [ "$e2e_status" = 0 ]
  e2e_check "$ending: no window shown" [ -z "$(xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do xprop -id "$w" WM_CLASS 2>/dev/null | grep -i pelk; done)" ]
  e2e_wait 50 e2e_released_inhibitor || e2e_fail "$ending: inhibitor kept: $(e2e_inhibitors)"
  echo "ok: $ending: inhibitor released"
done
if [[ -s $e2e_err ]]; then e2e_fail "pelk wrote to standard error"; fi
echo "passed"
