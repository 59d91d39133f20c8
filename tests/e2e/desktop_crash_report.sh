#!/usr/bin/env bash
# After a crash the next launch offers the report about 3 s after start;
# dismissing it leaves no record behind.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
e2e_desktop_test "$pelk"
reports="$XDG_DATA_HOME/pelk/pelk crash reports"

e2e_start_pelk "$pelk"
kill -SEGV "$e2e_pid"
e2e_wait_exit "$e2e_pid"
e2e_check "the crash ended pelk" [ "$e2e_status" != running ]
e2e_check "a crash record was written" [ -n "$(ls -A "$reports")" ]
: >"$e2e_err"

# Timed from before the start: pelk's own 3 s begin later, so a busy
# machine only makes the offer later than this count says. (A coarse timer
# may fire a twentieth early.)
started=$(date +%s%N)
e2e_start_pelk "$pelk"
e2e_wait 100 e2e_window_shown "pelk quit unexpectedly last time" || e2e_fail "the report was not offered"
offered_ms=$((($(date +%s%N) - started) / 1000000))
echo "ok: the report is offered ${offered_ms} ms after the start"
e2e_check "no offer before 3 s" [ "$offered_ms" -ge 2850 ]
window=$(e2e_window "pelk quit unexpectedly last time")
e2e_settle_window "$window" "the report's offer"
e2e_screenshot e2e-crash-offer
# Escape closes the offer without an answer, which is dismissing it.
xdotool key --clearmodifiers Escape
e2e_wait 50 e2e_window_gone "pelk quit unexpectedly last time" || e2e_fail "the offer stayed"
e2e_wait 50 e2e_folder_empty "$reports" || e2e_fail "records left: $(ls "$reports")"
echo "ok: dismissing leaves no file"
kill -TERM "$e2e_pid"
e2e_wait_exit "$e2e_pid"
e2e_check "SIGTERM exits 0" [ "$e2e_status" = 0 ]
echo "passed"
