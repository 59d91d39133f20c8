#!/usr/bin/env bash
# A drawer whose database went missing while its key stayed in the keyring:
# the next launch explains it and offers restore, start over and quit, with
# Quit focused, and the hot key pressed over it presses no button; starting
# over opens a new, empty drawer, and quitting from the alert ends pelk with
# status 0.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
e2e_desktop_test "$pelk"
e2e_start_pelk "$pelk"

drawer="$XDG_DATA_HOME/pelk/pelk"
e2e_wait 100 test -f "$drawer/vault.sqlite" || e2e_fail "no drawer database at $drawer"
e2e_wait 100 e2e_one_root_key || e2e_fail "no root key in the keyring"
e2e_menu_click "Quit pelk"
e2e_wait_exit "$e2e_pid"
e2e_check "Quit exits 0" [ "$e2e_status" = 0 ]

lose_database() { rm -f "$drawer"/vault.sqlite "$drawer"/vault.sqlite-wal "$drawer"/vault.sqlite-shm; }

# The buttons in order: restore, start over, quit; Quit has the focus.
lose_database
e2e_start_pelk "$pelk"
e2e_wait 150 e2e_window_shown pelk || e2e_fail "no recovery alert at launch"
echo "ok: the recovery alert shows at launch"
alert=$(e2e_window pelk)
e2e_settle_window "$alert" "the recovery alert"
e2e_screenshot e2e-recovery-alert
# The hot key, Ctrl+Return and Ctrl with the keypad's Enter, as the keyboard
# sends them, press nothing: no file picker for a restore, the alert still up.
picker="Choose an archive, a backup snapshot or a backup folder."
xdotool key alt+space ctrl+Return ctrl+KP_Enter
if e2e_wait 20 e2e_window_shown "$picker"; then e2e_fail "the hot key over the alert opened the file picker"; fi
echo "ok: the hot key over the alert opened no file picker"
e2e_check "the alert is still up" [ "$(e2e_window pelk)" = "$alert" ]
e2e_check "pelk runs" kill -0 "$e2e_pid"
# Quit has the focus; Start Over stands before it.
xdotool key --window "$alert" shift+Tab space
# The confirmation: Cancel (focused), then Start Over. A window titled
# "pelk" other than the alert, looked up on each try.
confirmation() { local id; id=$(e2e_window pelk); [[ -n $id && $id != "$alert" ]]; }
e2e_wait 100 confirmation || e2e_fail "no start-over confirmation"
confirm=$(e2e_window pelk)
e2e_settle_window "$confirm" "the start-over confirmation"
e2e_screenshot e2e-recovery-start-over
xdotool key --window "$confirm" Tab space
e2e_wait 150 test -f "$drawer/vault.sqlite" || e2e_fail "starting over made no drawer"
e2e_wait 100 e2e_window_gone pelk || e2e_fail "the recovery alert stayed"
e2e_check "pelk runs on an empty drawer" kill -0 "$e2e_pid"
echo "ok: starting over opens an empty drawer"
e2e_menu_click "Quit pelk"
e2e_wait_exit "$e2e_pid"
e2e_check "Quit exits 0" [ "$e2e_status" = 0 ]

lose_database
e2e_start_pelk "$pelk"
e2e_wait 150 e2e_window_shown pelk || e2e_fail "no recovery alert at the next launch"
alert=$(e2e_window pelk)
e2e_settle_window "$alert" "the recovery alert"
# Quit has the focus.
xdotool key --window "$alert" space
e2e_wait_exit "$e2e_pid"
e2e_check "quitting from the alert exits 0" [ "$e2e_status" = 0 ]
e2e_check "quitting made no drawer" [ ! -e "$drawer/vault.sqlite" ]
echo "passed"
