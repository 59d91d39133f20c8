#!/usr/bin/env bash
# SIGTERM ends pelk whatever window is up: a logout must not wait for the
# kill time-out. The window here is the one a launch shows when the drawer's
# key is missing from the keyring, with the file picker of a restore opened
# from it after the hot key was pressed once over it; then the plain case of a running pelk with nothing shown.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
e2e_desktop_test "$pelk"

# Sends SIGTERM to pelk and requires it gone within 5 s, with status 0.
term_ends_pelk() {
  local what=$1
  kill -TERM "$e2e_pid"
  local i
  for ((i = 0; i < 50; i++)); do
    kill -0 "$e2e_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$e2e_pid" 2>/dev/null; then
    e2e_screenshot "e2e-sigterm-stuck"
    kill -KILL "$e2e_pid" 2>/dev/null
    wait "$e2e_pid" 2>/dev/null
    e2e_fail "SIGTERM did not end pelk within 5 s $what"
  fi
  local status=0
  wait "$e2e_pid" || status=$?
  e2e_check "SIGTERM ends pelk $what, status 0" [ "$status" = 0 ]
}

# The drawer's root key taken out of the keyring, the drawer kept.
delete_root_key() {
  local item
  for item in $(gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
    --method org.freedesktop.Secret.Service.SearchItems "{'service': 'co.brenvale.pelk', 'account': 'vault-root-key'}" \
    | grep -o "/org/freedesktop/secrets/collection/[^']*"); do
    gdbus call --session --dest org.freedesktop.secrets --object-path "$item" \
      --method org.freedesktop.Secret.Item.Delete >/dev/null || return 1
  done
}

e2e_start_pelk "$pelk"
drawer="$XDG_DATA_HOME/pelk/pelk"
e2e_wait 100 test -f "$drawer/vault.sqlite" || e2e_fail "no drawer database at $drawer"
e2e_wait 100 e2e_one_root_key || e2e_fail "no root key in the keyring"
term_ends_pelk "with nothing shown"

delete_root_key || e2e_fail "the root key could not be taken out of the keyring"
e2e_check "the root key is gone" [ "$(e2e_keyring_items vault-root-key)" = 0 ]
e2e_start_pelk "$pelk"
e2e_wait 150 e2e_window_shown pelk || e2e_fail "no recovery alert at launch"
echo "ok: the recovery alert shows at launch"
alert=$(e2e_window pelk)
e2e_settle_window "$alert" "the recovery alert"
# A window of pelk's shown besides the alert: the file picker. Looked up
# on each try.
picker() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$e2e_pid" 2>/dev/null); do
    [[ $id == "$alert" ]] && continue
    [[ $(xdotool getwindowname "$id" 2>/dev/null) == "pelk drop" ]] && continue
    e2e_framed "$id" || continue
    echo "$id"
    return 0
  done
  return 1
}
picker_up() { local id; id=$(picker) && e2e_focus_on "$id"; }
picker_still() { local id; id=$(picker) && e2e_window_still "$id"; }
# The panel's hot key, as a user would press it out of habit: with no
# drawer there is no panel, and the key reaches the alert, where it presses
# no button. Then the restore's file picker, opened from its button (the
# one before Quit, which has the focus: with the key missing, starting
# over is not offered).
xdotool key alt+space
xdotool key --window "$alert" shift+Tab space
e2e_wait 100 picker_up || e2e_fail "Restore a Backup… opened no file picker holding the keyboard"
e2e_wait 50 picker_still || e2e_fail "the file picker kept changing on the screen"
echo "ok: the file picker is up: $(xdotool getwindowname "$(picker)")"
e2e_screenshot e2e-sigterm-file-picker
term_ends_pelk "under the recovery alert's file picker"
e2e_check "the drawer is still there" test -f "$drawer/vault.sqlite"
echo "passed"
