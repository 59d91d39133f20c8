#!/usr/bin/env bash
# The first panel after a start with nothing focused, as at login when pelk
# is the first program: openbox and a tray of the older kind (XEmbed, as
# tint2 offers), no other window. The hidden panel holds no keyboard, and the
# first hot key, then in another start the first left click on the tray icon,
# open a panel that stays (it is polled for a second and a half: the panel
# that closed by itself was gone within a tenth of a second). A click on the
# icon while the panel is up keeps it too: the icon is pelk's own window,
# even docked inside the tray's, and its release is no click elsewhere.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
e2e_tray=xembed
e2e_desktop_test "$pelk"

hud_shown() { e2e_window_shown "pelk HUD"; }
hud_gone() { e2e_window_gone "pelk HUD"; }
# pelk's panel window, mapped or not.
hud_window() { xdotool search --name "^pelk HUD\$" 2>/dev/null | head -1; }
hud_made() { [[ -n $(hud_window) ]]; }
# The warm-up maps the panel transparent and, once drawn, unmaps it and makes
# it opaque again: its last step.
warm_up_over() {
  hud_gone && xprop -id "$(hud_window)" _NET_WM_WINDOW_OPACITY 2>/dev/null | grep -q '= 4294967295$'
}
no_active_window() { ! xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | grep -q '# 0x[1-9a-f]'; }
# Up for 1.5 s, read every tenth of a second.
stays_shown() {
  local i
  for ((i = 0; i < 15; i++)); do
    hud_shown || return 1
    sleep 0.1
  done
}

# A start over an existing drawer, as at login: the panel is not opened by
# the launch. Waits for the tray icon and sets icon_x, icon_y (its middle).
start_over_drawer() {
  local before; before=$(grep -c '^item ' "$e2e_tray_out" || true)
  e2e_launch_pelk "$pelk" || e2e_fail "the launch did not open the drawer: $e2e_launch_failure"
  e2e_wait 200 e2e_item_count_above "$before" || e2e_fail "pelk's tray icon did not dock"
  local icon_w icon_h
  read -r _ _ icon_x icon_y icon_w icon_h < <(grep '^item ' "$e2e_tray_out" | tail -1)
  icon_x=$((icon_x + icon_w / 2)); icon_y=$((icon_y + icon_h / 2))
  e2e_wait 100 hud_made || e2e_fail "pelk made no panel window"
  e2e_wait 100 warm_up_over || e2e_fail "the panel's warm-up did not end after the launch"
}

quit_pelk() {
  kill -TERM "$e2e_pid"; e2e_wait_exit "$e2e_pid"
  [[ $e2e_status == 0 ]] || e2e_fail "pelk did not end on SIGTERM ($e2e_status)"
}

# The first launch makes the drawer (and opens the panel for a new user).
e2e_launch_pelk "$pelk" || e2e_fail "the first launch did not make its drawer: $e2e_launch_failure"
quit_pelk

start_over_drawer
e2e_check "no window is active" no_active_window
focus=$(xdotool getwindowfocus -f 2>/dev/null || true)
e2e_check "the hidden panel does not hold the keyboard (focus $focus)" [ "$focus" != "$(hud_window)" ]
xdotool key alt+space
e2e_wait 50 hud_shown || e2e_fail "the first hot key did not open the panel"
stays_shown || e2e_fail "the panel the first hot key opened closed by itself"
echo "ok: the first hot key opens a panel that stays"
e2e_screenshot e2e-first-panel-hot-key
e2e_wait 50 e2e_hud_holds_keyboard || e2e_fail "the panel the first hot key opened has not the keyboard"
xdotool key Escape
e2e_wait 50 hud_gone || e2e_fail "Escape did not close the panel"
focus=$(xdotool getwindowfocus -f 2>/dev/null || true)
e2e_check "the closed panel does not hold the keyboard" [ "$focus" != "$(hud_window)" ]
quit_pelk

# The click's race with pelk's watch for clicks elsewhere went either way:
# two starts.
for start in 1 2; do
  start_over_drawer
  xdotool mousemove "$icon_x" "$icon_y" click 1
  e2e_wait 50 hud_shown || e2e_fail "the first click on the tray icon did not open the panel (start $start)"
  stays_shown || e2e_fail "the panel the first click on the tray icon opened closed by itself (start $start)"
  echo "ok: the first click on the tray icon opens a panel that stays (start $start)"
  for click in 1 2 3; do
    xdotool click 1
    stays_shown || e2e_fail "click $click on the tray icon closed the panel it had opened (start $start)"
  done
  echo "ok: clicks on the tray icon while the panel is up keep it (start $start)"
  quit_pelk
done
