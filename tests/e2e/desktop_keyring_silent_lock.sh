#!/usr/bin/env bash
# A keyring that does not answer leaves pelk awake on the paths beside the
# launch without the app lock: with the app lock on, the launch shows the
# lock screen at once and answers the tray, a second launch and SIGTERM while
# what it reads from the keyring waits; the unlock from the lock screen and
# the recovery alert's "Try Again" wait for the drawer's opening the same
# way. First the real keyring stopped (SIGSTOP) once pelk runs, at the
# unlock and at Try Again, then a Secret Service that never replies
# (pelk_silent_secrets) from the launch on. The bounds are for a hang, not a
# speed: an answer takes milliseconds, a keyring call that hangs 25 s.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
source "$(dirname "$0")/keyring.bash"
e2e_pam_wrapper
e2e_desktop_test "$pelk"

# The login password "right horse" for pelk's PAM service; only pelk runs
# under the wrapper, not the tools that drive it.
e2e_app_lock_under_pam "right horse"
app_lock() { printf '[General]\nappLockEnabled=%s\n' "$1" >"$XDG_CONFIG_HOME/pelk/pelk.conf"; }

# pelk started by hand; the tray item is looked for within $1 tenths of a
# second, and its absence is a finding, not the end of the script.
start_pelk() {
  local before; before=$(grep -c '^item ' "$e2e_tray_out" || true)
  "$launcher" 2>>"$e2e_err" &
  e2e_pid=$!
  e2e_item=""
  e2e_wait "$1" e2e_item_count_above "$before" || return 1
  e2e_item=$(grep '^item ' "$e2e_tray_out" | tail -1 | cut -d' ' -f2)
}

hud_shown() { e2e_window_shown "pelk HUD"; }
prompt_title="Authentication — pelk"
prompt_shown() { e2e_window_shown "$prompt_title"; }
prompt_gone() { e2e_window_gone "$prompt_title"; }
focus_on_prompt() { local prompt; prompt=$(e2e_window "$prompt_title"); [[ -n $prompt ]] && [[ $(xdotool getwindowfocus 2>/dev/null) == "$prompt" ]]; }

drawer="$XDG_DATA_HOME/pelk/pelk"

# The drawer and its key, made over a keyring that answers, the lock off.
app_lock false
e2e_launch_pelk "$launcher" || e2e_fail "the first launch did not make its drawer: $e2e_launch_failure"
kill -TERM "$e2e_pid"; e2e_wait_exit "$e2e_pid"
e2e_check "the first launch ended on SIGTERM" [ "$e2e_status" = 0 ]
keyring=$(keyring_pid)
[[ -n $keyring ]] || e2e_fail "no process owns the keyring's name"

# --- The unlock from the lock screen over a stopped keyring: the launch ran
# over a keyring that answered, then the keyring stops and the password is
# given. Twice: first what must answer within 2 s of the password, checked
# at once, then what pelk says while it waits.
unlock_over_stopped_keyring() {
  local before; before=$(grep -c '^item ' "$e2e_tray_out" || true)
  e2e_launch_pelk "$launcher" || e2e_fail "the launch with the app lock on did not end: $e2e_launch_failure"
  e2e_wait 100 e2e_item_count_above "$before" || e2e_fail "pelk's tray item did not appear"
  e2e_item=$(grep '^item ' "$e2e_tray_out" | tail -1 | cut -d' ' -f2)
  kill -STOP "$keyring"
  xdotool key alt+space
  e2e_wait 100 hud_shown || e2e_fail "the hot key did not open the locked panel"
  e2e_wait 100 prompt_shown || e2e_fail "the locked panel did not ask for the password"
  e2e_wait 50 focus_on_prompt || e2e_fail "the password window has not the keyboard"
  told=$(grep -c -- "$not_answering" "$e2e_err" 2>/dev/null || true)
  xdotool type --delay 30 "right horse"
  xdotool key Return
  # The password window closes at once, the drawer's opening begun: the
  # checks that follow meet it waiting for the keyring.
  check "the password window closes within a second of the right password" e2e_wait 10 prompt_gone
}
app_lock true
unlock_over_stopped_keyring
check "the tray answers within 2 s while the unlock waits for the keyring" tray_answers
check "a second launch leaves within 2 s while the unlock waits" second_launch_leaves
check "SIGTERM ends pelk within 2 s while the unlock waits" term_ends_pelk
kill -CONT "$keyring"
unlock_over_stopped_keyring
check "the tray's tooltip says pelk waits for the keyring at the unlock" e2e_wait 20 tooltip_says "$waiting"
check "the unlock over a stopped keyring says it is not answering" e2e_wait 50 said "$not_answering" "$told"
check "the lock screen stays while the unlock waits" hud_shown
check "SIGTERM ends pelk within 2 s after the unlock waited a while" term_ends_pelk
kill -CONT "$keyring"

# --- Try Again over a stopped keyring. The keyring's collection is locked
# at launch: the recovery alert offers Try Again. The keyring stops, and Try
# Again waits for the drawer's opening. Twice, as the unlock.
try_again_over_stopped_keyring() {
  start_pelk 200 || e2e_fail "pelk's tray item did not appear"
  e2e_wait 150 e2e_window_shown pelk || e2e_fail "no recovery alert at launch"
  local alert; alert=$(e2e_window pelk)
  e2e_settle_window "$alert" "the recovery alert"
  kill -STOP "$keyring"
  told=$(grep -c -- "$not_answering" "$e2e_err" 2>/dev/null || true)
  # Try Again is the default button; the alert holds the keyboard.
  xdotool key Return
  check "Try Again closes the alert" e2e_wait 20 e2e_window_gone pelk
}
app_lock false
collection=$(dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
  org.freedesktop.Secret.Service.ReadAlias string:default | sed -n 's/.*object path "\(.*\)"/\1/p')
[[ -n $collection ]] || e2e_fail "the keyring has no default collection"
dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
  org.freedesktop.Secret.Service.Lock "array:objpath:$collection" >/dev/null || e2e_fail "the keyring would not lock"
try_again_over_stopped_keyring
check "the tray answers within 2 s while Try Again waits for the keyring" tray_answers
check "a second launch leaves within 2 s while Try Again waits" second_launch_leaves
check "SIGTERM ends pelk within 2 s while Try Again waits" term_ends_pelk
kill -CONT "$keyring"
try_again_over_stopped_keyring
check "the tray's tooltip says pelk waits for the keyring at Try Again" e2e_wait 20 tooltip_says "$waiting"
check "Try Again over a stopped keyring says it is not answering" e2e_wait 50 said "$not_answering" "$told"
check "SIGTERM ends pelk within 2 s after Try Again waited a while" term_ends_pelk
kill -CONT "$keyring"

# --- The app lock on and a Secret Service that never replies from the
# start: the lock screen, the tray and SIGTERM do not wait for it.
app_lock true
kill -TERM "$keyring"
e2e_wait 100 keyring_gone || e2e_fail "the keyring did not leave the bus"
e2e_fake secrets "$e2e_bin/pelk_silent_secrets"
told=$(grep -c -- "$not_answering" "$e2e_err" 2>/dev/null || true)
check "the tray item appears within 2 s over a silent keyring" start_pelk 20
if [[ -n $e2e_item ]]; then
  check "the keyring was asked" e2e_wait 100 grep -q '^call ' "$e2e_secrets_out"
  check "the lock screen shows within 2 s of the launch" e2e_wait 20 hud_shown
  check "the tray answers within 2 s while the launch waits for the keyring" tray_answers
  check "a second launch leaves within 2 s while the keyring is silent" second_launch_leaves
  check "the launch says the silent keyring is not answering" e2e_wait 50 said "$not_answering" "$told"
  check "the tray's tooltip says pelk waits for the silent keyring" e2e_wait 20 tooltip_says "$waiting"
  check "SIGTERM ends pelk within 2 s while the keyring is silent" term_ends_pelk
  # Again, and the password given at the lock screen while the keyring is
  # silent: the unlock waits for it awake.
  start_pelk 200 || e2e_fail "pelk's tray item did not appear"
  check "the lock screen shows again within 2 s" e2e_wait 20 hud_shown
  if e2e_wait 100 prompt_shown && e2e_wait 50 focus_on_prompt; then
    xdotool type --delay 30 "right horse"
    xdotool key Return
    check "the password window closes over a silent keyring" e2e_wait 50 prompt_gone
  else
    check "the launch asks for the password over a silent keyring" false
  fi
  check "the tray answers within 2 s while the unlock waits for the silent keyring" tray_answers
  check "SIGTERM ends pelk within 2 s while the unlock waits for the silent keyring" term_ends_pelk
else
  check "SIGTERM ends pelk within 2 s over a silent keyring" term_ends_pelk
fi

e2e_keyring_checks_end "the lock screen, the unlock and Try Again waited for the keyring awake"
