#!/usr/bin/env bash
# A keyring that does not answer (a daemon stuck at login, a password
# manager waiting for its user to unlock its database) leaves pelk awake:
# its launch waits for the drawer through the event loop, says that it waits
# for the keyring, hands a second launch over at once and ends on SIGTERM.
# First the keyring stopped (SIGSTOP) while pelk starts and then resumed:
# the drawer opens and pelk carries on. Then a Secret Service that never
# replies. The bounds below are for a hang, not a speed: an answer takes
# milliseconds, a keyring call that hangs 25 s.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
e2e_desktop_test "$pelk"

source "$(dirname "$0")/keyring.bash"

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

e2e_keyring_checks_end "pelk waited for the keyring awake, and carried on once it answered"
