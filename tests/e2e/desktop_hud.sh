#!/usr/bin/env bash
# The HUD on a desktop with an xterm in front: the hot key opens it holding
# the keyboard, Escape and a second press close it and give the keyboard
# back to the xterm, the top edge opens it on a wheel turn and it collapses
# when the pointer leaves, a click on the xterm closes it, and a full-screen
# xterm keeps the top edge shut. Return on a field copies it and closes.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
for tool in xterm wmctrl xclip; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
e2e_desktop_test "$pelk"

e2e_start_previous_app
xdotool windowactivate --sync "$term"

e2e_start_pelk "$pelk"
hud_shown() { e2e_window_shown "pelk HUD"; }
hud_gone() { e2e_window_gone "pelk HUD"; }
focus_on() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
active_is() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }
# The launch opens the HUD; close it and start from the xterm.
e2e_wait 100 hud_shown || e2e_fail "the launch did not open the HUD"
e2e_wait 100 e2e_hud_holds_keyboard || e2e_fail "the launch's HUD did not take the keyboard"
xdotool key alt+space
e2e_wait 50 hud_gone || e2e_fail "the hot key did not close the launch's HUD"
xdotool windowactivate --sync "$term"

xdotool key alt+space
e2e_wait 50 hud_shown || e2e_fail "alt+space did not map the HUD"
hud=$(e2e_window "pelk HUD")
e2e_wait 50 focus_on "$hud" || e2e_fail "the HUD does not hold the keyboard"
echo "ok: the hot key maps the HUD holding the keyboard"
e2e_wait 50 e2e_hud_still || e2e_fail "the HUD kept changing on the screen"
e2e_screenshot e2e-hud-open

xdotool key Escape
e2e_wait 50 hud_gone || e2e_fail "Escape did not unmap the HUD"
e2e_wait 50 focus_on "$term" || e2e_fail "the keyboard did not go back to the xterm"
e2e_check "the xterm is the active window" active_is "$term"
echo "ok: Escape closes and the xterm gets the keyboard back"

xdotool key alt+space
e2e_wait 50 hud_shown || e2e_fail "the hot key did not open the HUD again"
e2e_wait 50 e2e_hud_holds_keyboard || e2e_fail "the HUD opened again does not hold the keyboard"
xdotool key alt+space
e2e_wait 50 hud_gone || e2e_fail "the hot key did not close the HUD"
e2e_wait 50 focus_on "$term" || e2e_fail "the toggle did not give the keyboard back"
echo "ok: the hot key toggles"

# Return on a sensitive sample field: the value on CLIPBOARD with the
# password-manager hint, PRIMARY as it was, the HUD gone a moment later and
# the keyboard back with the xterm.
printf 'primary-before' | xclip -selection primary
clipboard_is() { [[ $(xclip -selection clipboard -o 2>/dev/null) == "$1" ]]; }
primary_is() { [[ $(xclip -selection primary -o 2>/dev/null) == "$1" ]]; }
offers_hint() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx x-kde-passwordManagerHint; }
xdotool key alt+space
e2e_wait 50 hud_shown || e2e_fail "the hot key did not open the HUD to copy"
e2e_wait 50 e2e_hud_holds_keyboard || e2e_fail "the HUD opened to copy does not hold the keyboard"
looks=$(e2e_hud_looks)
xdotool type --delay 40 "Passport No"
e2e_wait 100 e2e_hud_changed_from "$looks" || e2e_fail "the HUD did not show the search for \"Passport No\""
xdotool key Return
e2e_wait 50 clipboard_is 123456789 || e2e_fail "Return did not put the passport number on the clipboard"
e2e_check "the copy offers the password-manager hint" offers_hint
e2e_check "PRIMARY stays as it was" primary_is primary-before
e2e_wait 50 hud_gone || e2e_fail "the HUD did not close after the copy"
e2e_wait 50 focus_on "$term" || e2e_fail "after the copy the xterm has not the keyboard"
echo "ok: Return copies a sensitive field, marked, and closes"

# The top edge: a wheel notch toward the user at the top centre.
width=$(xdotool getdisplaygeometry | cut -d' ' -f1)
# A notch turned before pelk sees the pointer at the edge opens nothing: a
# person turns the wheel again (once the panel is open, a further notch
# only scrolls it).
xdotool mousemove --sync $((width / 2)) 2
for ((try = 0; try < 5; try++)); do
  xdotool click 5
  e2e_wait 20 hud_shown && break
done
hud_shown || e2e_fail "a wheel turn at the top did not open the HUD"
xdotool mousemove $((width / 2)) 900
sleep 0.3
e2e_check "the HUD stays open within the grace" hud_shown
e2e_wait 30 hud_gone || e2e_fail "the HUD did not collapse after the pointer left"
e2e_wait 50 focus_on "$term" || e2e_fail "after the collapse the xterm has not the keyboard"
echo "ok: the top edge opens and the HUD collapses when the pointer leaves"

xdotool key alt+space
e2e_wait 50 hud_shown || e2e_fail "the hot key did not open the HUD"
e2e_wait 50 e2e_hud_holds_keyboard || e2e_fail "the HUD opened by the hot key does not hold the keyboard"
xdotool mousemove --window "$term" 40 40 click 1
e2e_wait 50 hud_gone || e2e_fail "a click on the xterm did not close the HUD"
echo "ok: a click elsewhere closes the HUD"

wmctrl -i -r "$term" -b add,fullscreen
full_screen() { xprop -id "$term" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN; }
e2e_wait 50 full_screen || e2e_fail "openbox did not make the xterm full-screen"
xdotool mousemove --sync $((width / 2)) 2
xdotool click 5
# Nothing may open: pelk is given the second a person would wait, then
# the hot key, which it takes after the wheel, must open the panel (it
# would close one the wheel had opened).
sleep 1
e2e_check "no top-edge opening over a full-screen xterm" hud_gone
xdotool key alt+space
e2e_wait 50 hud_shown || e2e_fail "after the wheel the hot key did not open the HUD"
echo "ok: the top edge stays shut over a full-screen window"

kill "$e2e_pid"
e2e_wait_exit "$e2e_pid"
echo "passed"
