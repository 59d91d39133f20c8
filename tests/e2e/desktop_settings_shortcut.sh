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
sleep 1
e2e_screenshot e2e-settings-general

# The HUD's record button sits at the trailing end of the "Open pelk" row
# of the shortcuts group.
xdotool windowactivate --sync "$settings" 2>/dev/null
xdotool mousemove --window "$settings" 525 188 click 1
sleep 1
e2e_screenshot e2e-settings-recording
xdotool key ctrl+alt+k
sleep 1
e2e_screenshot e2e-settings-recorded

config="$XDG_CONFIG_HOME/pelk"
stored() { grep -rqs 'hotKeyCode=40' "$config"; }
e2e_wait 50 stored || e2e_fail "the chord was not stored"
echo "ok: the typed chord was stored"

xdotool key ctrl+alt+k
e2e_wait 50 hud_shown || e2e_fail "the new chord did not open the HUD over the settings"
sleep 0.5
xdotool key ctrl+alt+k
e2e_wait 50 hud_gone || e2e_fail "the new chord did not close the HUD"
echo "ok: the new chord opens and closes the HUD over the settings"

# The record button keeps the keyboard focus, and a space typed there
# (Alt+Space among them) would start recording again: close the window first.
xdotool windowclose "$settings" 2>/dev/null || true
e2e_wait 50 e2e_window_gone "General — pelk" || e2e_fail "the settings window did not close"
sleep 0.5
xdotool key alt+space
sleep 1
e2e_check "the old chord no longer opens the HUD" hud_gone
xdotool key ctrl+alt+k
e2e_wait 50 hud_shown || e2e_fail "the new chord did not open the HUD"
echo "ok: the new chord opens the HUD"
sleep 0.5
xdotool key ctrl+alt+k
e2e_wait 50 hud_gone || e2e_fail "the new chord did not close the HUD"

kill "$e2e_pid"
e2e_wait_exit "$e2e_pid"
echo "passed"
