#!/usr/bin/env bash
# The settings window as a new user meets it: opened from the tray menu, a
# new chord recorded for the HUD by typing it; the new chord then opens the
# HUD, with the window still open and after it closed, and the old one no
# longer does.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
e2e_desktop_test "$pelk"

e2e_start_pelk "$pelk"
hud_shown() { e2e_window_shown "pelk HUD"; }
hud_gone() { e2e_window_gone "pelk HUD"; }
e2e_close_launch_hud

e2e_menu_click "Settings"
e2e_wait 100 e2e_window_shown "General — pelk" || e2e_fail "the settings window did not open"
settings=$(e2e_window "General — pelk")
e2e_settle_window "$settings" "the settings window"
e2e_screenshot e2e-settings-general

# The HUD's record button sits at the trailing end of the "Open pelk" row
# of the shortcuts group; pressed, it shows that it records.
looks=$(e2e_window_looks "$settings")
xdotool mousemove --window "$settings" 525 188 click 1
e2e_wait 50 e2e_window_changed_from "$settings" "$looks" || e2e_fail "the record button did not start recording"
e2e_screenshot e2e-settings-recording
xdotool key ctrl+alt+k

config="$XDG_CONFIG_HOME/pelk"
stored() { grep -rqs 'hotKeyCode=40' "$config"; }
e2e_wait 50 stored || e2e_fail "the chord was not stored"
echo "ok: the typed chord was stored"
e2e_wait 50 e2e_window_still "$settings" || e2e_fail "the settings window kept changing after the chord"
e2e_screenshot e2e-settings-recorded

xdotool key ctrl+alt+k
e2e_wait 50 hud_shown || e2e_fail "the new chord did not open the HUD over the settings"
e2e_wait 50 e2e_hud_holds_keyboard || e2e_fail "the HUD opened over the settings does not hold the keyboard"
xdotool key ctrl+alt+k
e2e_wait 50 hud_gone || e2e_fail "the new chord did not close the HUD"
echo "ok: the new chord opens and closes the HUD over the settings"

# The record button keeps the keyboard focus, and a space typed there
# (Alt+Space among them) would start recording again: close the window first.
xdotool windowclose "$settings" 2>/dev/null || true
e2e_wait 50 e2e_window_gone "General — pelk" || e2e_fail "the settings window did not close"
# The old chord, then the new one in one run: pelk takes them in order, so
# a panel the old chord opened would be closed by the new one.
xdotool key alt+space key ctrl+alt+k
e2e_wait 50 hud_shown || e2e_fail "the new chord did not open the HUD (or the old one opened it first)"
e2e_wait 50 e2e_hud_holds_keyboard || e2e_fail "the HUD opened by the new chord does not hold the keyboard"
e2e_check "the old chord no longer opens the HUD: the new one's panel stays" hud_shown
echo "ok: the old chord no longer opens the HUD, the new chord does"
xdotool key ctrl+alt+k
e2e_wait 50 hud_gone || e2e_fail "the new chord did not close the HUD"

kill "$e2e_pid"
e2e_wait_exit "$e2e_pid"
echo "passed"
