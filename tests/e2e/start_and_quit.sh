#!/usr/bin/env bash
# pelk starts under a real X server, stays up, and quits on SIGTERM and on
# SIGINT with status 0 and nothing on standard error; without a display it
# leaves at once with 1 and says why.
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

# Without a display that answers (a console, an ssh login, a session that
# has ended) pelk says why and leaves with 1. Qt would abort, and the next
# launch would offer to report a crash: no crash record is left. Display
# 65530 has no server; the second start leaves the platform to Qt.
crashes="$XDG_DATA_HOME/pelk/pelk crash reports"
out="$XDG_CACHE_HOME/no-display.err"
for display in "" :65530; do
  for platform in xcb ""; do
    what="DISPLAY=${display:-unset} QT_QPA_PLATFORM=${platform:-unset}"
    settings=(-u WAYLAND_DISPLAY -u DISPLAY -u QT_QPA_PLATFORM)
    [[ -n $display ]] && settings+=(DISPLAY="$display")
    [[ -n $platform ]] && settings+=(QT_QPA_PLATFORM="$platform")
    env "${settings[@]}" "$pelk" 2>"$out" &
    pid=$!
    e2e_wait_exit "$pid"
    e2e_check "$what: exit 1" [ "$e2e_status" = 1 ]
    e2e_check "$what: says why" grep -qF "pelk: cannot start: no display to open windows on" "$out"
    e2e_check "$what: no crash record" [ -z "$(find "$crashes" -name '*.crash')" ]
  done
done
echo "passed"
