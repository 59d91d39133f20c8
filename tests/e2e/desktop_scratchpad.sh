#!/usr/bin/env bash
# The scratchpad as a new user meets it: its hot key shows it from another
# application holding the keyboard, typed text is kept through hiding and a
# restart of pelk, the file beside the drawer opens with the key pelk put
# in the keyring, and the hot key hides it again.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
for tool in xterm; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
e2e_desktop_test "$pelk"
probe="$e2e_bin/pelk_scratchpad_probe"
[[ -x $probe ]] || e2e_fail "no $probe: build pelk_scratchpad_probe"
drawer="$XDG_DATA_HOME/pelk/pelk"
file="$XDG_DATA_HOME/pelk/pelk scratchpad"

e2e_start_previous_app

focus_on() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
pad_shown() { e2e_window_shown "Scratchpad — pelk"; }
pad_gone() { e2e_window_gone "Scratchpad — pelk"; }
hud_shown() { e2e_window_shown "pelk HUD"; }
hud_gone() { e2e_window_gone "pelk HUD"; }
# Looked up on each try: the HUD's X window can change while it opens (Qt
# may make a new one for the map).
hud_holds_keyboard() { focus_on "$(e2e_window "pelk HUD")"; }

# Starts pelk and closes the HUD its launch opens, the xterm in front.
start() {
  e2e_start_pelk "$pelk"
  e2e_wait 100 hud_shown || e2e_fail "the launch did not open the HUD"
  # Escape goes to the window holding the keyboard: the HUD once it has it.
  e2e_wait 100 hud_holds_keyboard || e2e_fail "the launch's HUD does not hold the keyboard"
  xdotool key Escape
  e2e_wait 50 hud_gone || e2e_fail "Escape did not close the launch's HUD"
  xdotool windowactivate --sync "$term"
}
start
e2e_check "nothing is written before the scratchpad is used" [ ! -e "$file" ]

xdotool key alt+shift+space
e2e_wait 50 pad_shown || e2e_fail "alt+shift+space did not show the scratchpad"
pad=$(e2e_window "Scratchpad — pelk")
e2e_wait 50 focus_on "$pad" || e2e_fail "the scratchpad does not hold the keyboard"
echo "ok: the hot key shows the scratchpad holding the keyboard"
looks=$(e2e_window_looks "$pad")
xdotool type --delay 30 "Gate code 4471"
e2e_wait 100 e2e_window_changed_from "$pad" "$looks" || e2e_fail "the scratchpad did not show what was typed"
e2e_screenshot e2e-scratchpad

xdotool key Escape
e2e_wait 50 pad_gone || e2e_fail "Escape did not hide the scratchpad"
e2e_wait 50 focus_on "$term" || e2e_fail "the keyboard did not go back to the xterm"
echo "ok: Escape hides it and the xterm gets the keyboard back"

e2e_wait 50 test -e "$file" || e2e_fail "hiding did not save the scratchpad"
e2e_check "the scratchpad file is closed to others" [ "$(stat -c %a "$file")" = 600 ]
e2e_check "one scratchpad key in the keyring" [ "$(e2e_keyring_items vault-root-key.scratchpad)" = 1 ]
e2e_check "the file holds no clear text" bash -c "! grep -q 'Gate code' \"$file\""
e2e_check "the file opens with the key in the keyring" [ "$("$probe" "$drawer")" = "Gate code 4471" ]

xdotool key alt+shift+space
e2e_wait 50 pad_shown || e2e_fail "the hot key did not show the scratchpad again"
pad=$(e2e_window "Scratchpad — pelk")
e2e_wait 50 focus_on "$pad" || e2e_fail "the scratchpad did not take the keyboard again"
xdotool key alt+shift+space
e2e_wait 50 pad_gone || e2e_fail "the hot key did not hide the scratchpad"
echo "ok: the hot key toggles"

e2e_menu_click "Quit pelk"
e2e_wait_exit "$e2e_pid"
e2e_check "Quit exits 0" [ "$e2e_status" = 0 ]

start
xdotool key alt+shift+space
e2e_wait 50 pad_shown || e2e_fail "after a restart the hot key did not show the scratchpad"
pad=$(e2e_window "Scratchpad — pelk")
e2e_wait 50 focus_on "$pad" || e2e_fail "after a restart the scratchpad does not hold the keyboard"
xdotool key ctrl+alt+c
copied() { [[ $(xclip -o -selection clipboard 2>/dev/null) == "Gate code 4471" ]]; }
e2e_wait 50 copied || e2e_fail "the text did not survive the restart (clipboard: $(xclip -o -selection clipboard 2>/dev/null))"
echo "ok: the text survives a restart"

e2e_menu_click "Quit pelk"
e2e_wait_exit "$e2e_pid"
e2e_check "Quit exits 0" [ "$e2e_status" = 0 ]
# The panel's own hot key is the panel's test; here only the scratchpad's
# lines count.
if grep -qi scratchpad "$e2e_err"; then e2e_fail "pelk wrote about the scratchpad to standard error"; fi
echo "passed"
