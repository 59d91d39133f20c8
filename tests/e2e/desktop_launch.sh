#!/usr/bin/env bash
# pelk on a desktop as a new user meets it: the first launch makes the drawer
# and its root key, the tray item offers its rows, Keyboard Shortcuts opens
# the keymap window, a second launch hands over and leaves, Quit ends pelk,
# and the next launch opens the same drawer.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
e2e_desktop_test "$pelk"
e2e_start_pelk "$pelk"

drawer="$XDG_DATA_HOME/pelk/pelk"
e2e_wait 100 test -d "$drawer" || e2e_fail "no drawer at $drawer"
e2e_check "the drawer is closed to others" [ "$(stat -c %a "$drawer")" = 700 ]
e2e_check "the data folder is closed to others" [ "$(stat -c %a "$XDG_DATA_HOME/pelk")" = 700 ]
e2e_wait 100 e2e_one_root_key || e2e_fail "no root key in the keyring"
echo "ok: the root key is in the keyring"

expected=$'Open pelk  (Alt+Space)\nOr scroll down at the top of the screen\nOpen Scratchpad  (Alt+Shift+Space)\n-\nLock pelk\n-\nKeyboard Shortcuts\nSettings…\n-\nQuit pelk'
rows=$(e2e_menu_rows)
if [[ $rows != "$expected" ]]; then
  echo "expected rows:"; echo "$expected"; echo "rows:"; echo "$rows"; e2e_fail "the tray menu's rows"
fi
echo "ok: the tray menu's rows in order"

e2e_menu_click "Keyboard Shortcuts"
e2e_wait 100 e2e_window_shown "Keyboard Shortcuts — pelk" || e2e_fail "the keymap window did not open"
echo "ok: Keyboard Shortcuts opens the keymap window"
keymap_still() { local id; id=$(e2e_window "Keyboard Shortcuts — pelk") && [[ -n $id ]] && e2e_window_still "$id"; }
e2e_wait 50 keymap_still || e2e_fail "the keymap window kept changing on the screen"
e2e_screenshot e2e-keymap

# A second launch hands over to the first and leaves before the drawer.
xdotool windowminimize "$(e2e_window "Keyboard Shortcuts — pelk")" 2>/dev/null || true
"$pelk" 2>>"$e2e_err" &
second=$!
e2e_wait_exit "$second"
e2e_check "a second pelk exits 0" [ "$e2e_status" = 0 ]
e2e_wait 50 e2e_window_shown "Keyboard Shortcuts — pelk" || e2e_fail "the keymap window was not raised"
echo "ok: the second launch raised the window"
e2e_check "the first pelk runs on" kill -0 "$e2e_pid"

e2e_menu_click "Settings"
e2e_wait 100 e2e_window_shown "General — pelk" || e2e_fail "the settings window did not open"
e2e_settle_window "$(e2e_window "General — pelk")" "the settings window"
e2e_screenshot e2e-settings

first_db=$(ls "$drawer")
e2e_menu_click "Quit pelk"
e2e_wait_exit "$e2e_pid"
e2e_check "Quit exits 0" [ "$e2e_status" = 0 ]

e2e_start_pelk "$pelk"
# The launch is over when it shows the panel over the opened drawer.
e2e_wait 100 e2e_window_shown "pelk HUD" || e2e_fail "the next launch did not open the HUD"
e2e_check "the next launch keeps the one root key" [ "$(e2e_keyring_items vault-root-key)" = 1 ]
e2e_check "the next launch opens the same drawer" [ "$(ls "$drawer")" = "$first_db" ]
# The launch opens the HUD; any other window would be the recovery question
# (the strips that catch drags at the top edge are no question).
other_windows() {
  local id name
  for id in $(xdotool search --onlyvisible --pid "$e2e_pid" 2>/dev/null); do
    name=$(xdotool getwindowname "$id" 2>/dev/null)
    [[ $name == "pelk HUD" || $name == "pelk drop" ]] || echo "$id"
  done
}
e2e_check "no recovery: no window but the HUD" [ -z "$(other_windows)" ]
# With no menu bar, the main menu's keys work in pelk's windows.
e2e_menu_click "Keyboard Shortcuts"
e2e_wait 100 e2e_window_shown "Keyboard Shortcuts — pelk" || e2e_fail "the keymap window did not open again"
keymap_holds_keyboard() { local id; id=$(e2e_window "Keyboard Shortcuts — pelk") && [[ -n $id ]] && e2e_focus_on "$id"; }
e2e_wait 100 keymap_holds_keyboard || e2e_fail "the keymap window opened again does not hold the keyboard"
xdotool key ctrl+comma
e2e_wait 100 e2e_window_shown "General — pelk" || e2e_fail "Ctrl+, did not open the settings"
echo "ok: Ctrl+, opens the settings"
xdotool key ctrl+q
e2e_wait_exit "$e2e_pid"
e2e_check "Ctrl+Q quits with 0" [ "$e2e_status" = 0 ]
if [[ -s $e2e_err ]]; then e2e_fail "pelk wrote to standard error"; fi
echo "passed"
