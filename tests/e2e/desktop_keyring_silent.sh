#!/usr/bin/env bash
# A keyring that does not answer (a daemon stuck at login, a password
# manager waiting for its user to unlock its database) leaves pelk awake:
# its launch waits for the drawer through the event loop, says that it waits
# for the keyring (its tooltip, and the panel that the hot key and the
# tray's "Open pelk" show), hands a second launch over at once and ends on
# SIGTERM. First the keyring stopped (SIGSTOP) while pelk starts and then
# resumed: the drawer opens and pelk carries on. Then a Secret Service that
# never replies: left alone, the launch reports it within a minute as running
# but not answering. The bounds below are for a hang, not a speed: an answer
# takes milliseconds, a keyring call that hangs 25 s.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
e2e_desktop_test "$pelk"

source "$(dirname "$0")/keyring.bash"

# The panel, shown by the way given ("$@") while the launch waits, and
# closed again by the hot key. What it says (that pelk waits for the
# keyring, not that it is locked) is held by HUDAssemblyTest.
panel_comes_and_goes() {
  "$@" || return 1
  e2e_wait 30 e2e_window_shown "pelk HUD" || return 1
  e2e_wait 30 e2e_hud_holds_keyboard || return 1
  xdotool key alt+space
  e2e_wait 30 e2e_window_gone "pelk HUD"
}

# The drawer and its key, made over a keyring that answers.
e2e_launch_pelk "$pelk" || e2e_fail "the first launch did not make its drawer: $e2e_launch_failure"
kill -TERM "$e2e_pid"; e2e_wait_exit "$e2e_pid"
e2e_check "the first launch ended on SIGTERM" [ "$e2e_status" = 0 ]

# --- The keyring stopped while pelk starts, then resumed.
keyring=$(keyring_pid)
[[ -n $keyring ]] || e2e_fail "no process owns the keyring's name"
kill -STOP "$keyring"
ready="$e2e_work/ready-stopped"
python3 - "$e2e_work/notify.sock" >"$ready" <<'PY' &
import os, socket, sys
if os.path.exists(sys.argv[1]):
    os.unlink(sys.argv[1])
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
while b"READY=1" not in s.recv(4096).split(b"\n"):
    pass
print("ready", flush=True)
PY
e2e_pids+=("$!")
e2e_wait 50 test -S "$e2e_work/notify.sock" || e2e_fail "the notice socket did not open"
told=$(grep -c -- "$not_answering" "$e2e_err" 2>/dev/null || true)
export NOTIFY_SOCKET="$e2e_work/notify.sock"
e2e_start_pelk "$pelk"
unset NOTIFY_SOCKET
check "the launch over a stopped keyring says it is not answering" e2e_wait 100 said "$not_answering" "$told"
check "the tray's tooltip says pelk waits for the keyring" e2e_wait 10 tooltip_says "$waiting"
check "the tray's Open pelk shows the panel while the keyring is stopped" \
  panel_comes_and_goes e2e_menu_click "Open pelk"
check "the hot key shows the panel while the keyring is stopped" panel_comes_and_goes xdotool key alt+space
check "a second launch leaves within 2 s while the keyring is stopped" second_launch_leaves
kill -CONT "$keyring"
check "with the keyring resumed the drawer opens (READY=1)" e2e_wait 300 grep -q ready "$ready"
check "with the keyring resumed the tooltip is pelk's own" e2e_wait 10 tooltip_says "'pelk'"
check "the launch goes on to open the panel, as one by hand does" e2e_wait 100 e2e_window_shown "pelk HUD"
check "SIGTERM ends pelk within 2 s" term_ends_pelk

# --- The keyring stopped again, and pelk ended while it waits for it: a
# logout must not wait for the keyring's time-outs.
kill -STOP "$keyring"
told=$(grep -c -- "$not_answering" "$e2e_err" 2>/dev/null || true)
e2e_start_pelk "$pelk"
check "the launch over a keyring stopped again says it is not answering" e2e_wait 100 said "$not_answering" "$told"
check "SIGTERM ends pelk within 2 s while the keyring is stopped" term_ends_pelk
kill -CONT "$keyring"
check "the drawer opened" bash -c "! grep -q 'the drawer did not open' '$e2e_err'"

# --- A Secret Service that never replies.
kill -TERM "$keyring"
e2e_wait 100 keyring_gone || e2e_fail "the keyring did not leave the bus"
e2e_fake secrets "$e2e_bin/pelk_silent_secrets"
told=$(grep -c -- "$not_answering" "$e2e_err" 2>/dev/null || true)
e2e_start_pelk "$pelk"
check "the keyring was asked" e2e_wait 100 grep -q '^call ' "$e2e_secrets_out"
check "the launch over a silent keyring says it is not answering" e2e_wait 100 said "$not_answering" "$told"
check "the tray's tooltip says pelk waits for the silent keyring" e2e_wait 10 tooltip_says "$waiting"
check "a second launch leaves within 2 s while the keyring is silent" second_launch_leaves
check "SIGTERM ends pelk within 2 s while the keyring is silent" term_ends_pelk

# --- Left alone over the silent keyring, the launch says within a minute
# of its start that the keyring runs but does not answer, and what to do:
# one call's time-out (25 s), not one after another for each thread of the
# launch that asks it.
# A wait's tenths stretch on a busy machine: the minute is the clock's.
alert_or_minute_gone() { e2e_window_shown pelk || ((SECONDS - launched > 60)); }
launched=$SECONDS
e2e_start_pelk "$pelk"
e2e_wait 1200 alert_or_minute_gone
after=$((SECONDS - launched))
check "a keyring that does not answer is reported within 60 s of the launch ($after s)" \
  e2e_window_shown pelk
check "... within 60 s by the clock" test "$after" -le 60
# The alert's sentence is the translation of this failure
# (RecoveryTest.EverySentenceOverEveryErrorKindIsForPeople); Qt's box on
# Linux gives no way to read it back.
check "the failure the alert reports is the keyring running but not answering" \
  e2e_logged "the drawer did not open.*the keyring service is running but did not answer in time"
check "SIGTERM over the alert ends pelk within 2 s" term_ends_pelk

e2e_keyring_checks_end "pelk waited for the keyring awake, and carried on once it answered"
