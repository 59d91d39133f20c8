#!/usr/bin/env bash
# The interface size chosen as a new user chooses it, on a 1280x720 screen:
# Settings from the tray menu, the Appearance tab, "Larger (130%)" picked
# from the size box's list with the pointer. pelk lives on, the size is
# stored, the settings window takes it with its whole frame inside the
# screen's usable area, and the panel opens at the new size. The tray menu
# promises no key that does nothing from the tray. Then pelk is restarted
# five times, and each time the settings window, made afresh at 130% and
# sized before openbox decorated it, has its title bar on the screen.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
e2e_screen_size=1280x720
e2e_desktop_test "$pelk"

e2e_start_pelk "$pelk"
hud_shown() { e2e_window_shown "pelk HUD"; }
hud_gone() { e2e_window_gone "pelk HUD"; }
hud_width() { xdotool getwindowgeometry "$(e2e_window "pelk HUD")" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }
e2e_close_launch_hud

if e2e_menu_layout | grep -q "'shortcut'"; then
  e2e_menu_layout
  e2e_fail "a tray row names a key that does nothing from the tray"
fi
echo "ok: no tray row names a key"

e2e_menu_click "Settings"
e2e_wait 100 e2e_window_shown "General — pelk" || e2e_fail "the settings window did not open"
e2e_settings_tab 2 Appearance
e2e_screenshot e2e-settings-size-appearance

# The interface size box, opened with a click (its list is one more window
# of pelk's), lies in the second group, below the theme box; its list is
# then picked from with the keys, two rows down from 100%.
windows() { xdotool search --onlyvisible --pid "$e2e_pid" 2>/dev/null | wc -l; }
more_windows_than() { (($(windows) > $1)); }
# The list, the one window of pelk's with no title (looked up each time).
size_list() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$e2e_pid" 2>/dev/null); do
    [[ $(xprop -id "$id" WM_NAME 2>/dev/null) == 'WM_NAME(STRING) = ' ]] && { echo "$id"; return 0; }
  done
  return 1
}
size_list_still() { local id; id=$(size_list) && e2e_window_still "$id"; }
shown=$(windows)
opened=""
for x in 560 430; do
  for y in $(seq 196 8 300); do
    xdotool mousemove --window "$settings" "$x" "$y" click 1
    if e2e_wait 4 more_windows_than "$shown"; then opened="$x,$y"; break 2; fi
  done
done
[[ -n $opened ]] || e2e_fail "the interface size box did not open"
echo "ok: the interface size box opened at $opened"
e2e_wait 50 size_list_still || e2e_fail "the interface size list kept changing on the screen"
e2e_screenshot e2e-settings-size-list
# pelk takes the keys in order: two rows down, then the choice.
xdotool key Down Down Return

config="$XDG_CONFIG_HOME/pelk"
stored() { grep -rqs '^uiScale=1.3$' "$config"; }
e2e_wait 50 stored || e2e_fail "the size was not stored: $(grep -rs uiScale "$config")"
echo "ok: 130% was stored"
appearance_still() { local id; id=$(e2e_window "Appearance — pelk") && [[ -n $id ]] && e2e_window_still "$id"; }
e2e_wait 100 appearance_still || e2e_fail "the settings window did not settle at 130%"
e2e_check "pelk lives on after the size was chosen" kill -0 "$e2e_pid"
e2e_screenshot e2e-settings-size-130

# The window's frame, title bar included, lies inside the usable area.
frame_inside() {
  local id=$1 x y w h extents left right top bottom area
  read -r x y w h < <(e2e_window_geometry "$id")
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r left right top bottom <<<"$extents"
  area=$(xprop -root _NET_WORKAREA | sed -n 's/.*= //p' | tr -d ' ')
  local ax ay aw ah
  IFS=, read -r ax ay aw ah _ <<<"$area"
  echo "window ${w}x${h}+${x}+${y}, frame $extents, area ${aw}x${ah}+${ax}+${ay}"
  [[ -n $top ]] && ((y - top >= ay && x - left >= ax && x + w + right <= ax + aw && y + h + bottom <= ay + ah))
}
appearance=$(e2e_window "Appearance — pelk")
[[ -n $appearance ]] || e2e_fail "the settings window is gone"
e2e_check "the frame lies inside the usable area at 130%" frame_inside "$appearance"

# Closed as the title bar's button closes it (the window manager asks).
wmctrl -i -c "$appearance"
e2e_wait 50 e2e_window_gone "Appearance — pelk" || e2e_fail "the settings window did not close"
e2e_menu_click "Settings"
e2e_wait 100 e2e_window_shown "Appearance — pelk" || e2e_fail "the settings window did not open again"
appearance=$(e2e_window "Appearance — pelk")
e2e_settle_window "$appearance" "the settings window opened again"
e2e_check "the frame lies inside the usable area when opened again" frame_inside "$appearance"
e2e_screenshot e2e-settings-size-reopened

xdotool key alt+space
e2e_wait 50 hud_shown || e2e_fail "the hot key did not open the HUD at 130%"
e2e_wait 50 e2e_hud_holds_keyboard || e2e_fail "the HUD at 130% does not hold the keyboard"
e2e_wait 50 e2e_hud_still || e2e_fail "the HUD at 130% kept changing on the screen"
after=$(hud_width)
e2e_screenshot e2e-settings-size-hud
# The panel spans the whole width of a screen this size at either scale.
screen_width=$(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x.*/\1/p')
e2e_check "the panel spans the screen at 130% ($after of $screen_width)" [ "$after" = "$screen_width" ]
# Only the panel's drawn part shows (the window's shape), centred on the
# screen and as wide as the panel at 130%: 572 points with its shoulders,
# less their anti-aliased tips, and wider than at 115%.
drawn_whole() {
  local extents w x
  extents=$(xwininfo -id "$(e2e_window "pelk HUD")" -shape | sed -n 's/.*Window shape extents: *//p')
  IFS='x+' read -r w _ x _ <<<"$extents"
  echo "drawn ${w} wide from x ${x} on a screen ${screen_width} wide"
  [[ -n $w ]] && ((w >= 572 * 125 / 100 && w <= 572 * 130 / 100 && (2 * x + w - screen_width) ** 2 <= 4))
}
e2e_check "the panel is drawn whole and centred at 130%" drawn_whole
xdotool key Escape
e2e_wait 50 hud_gone || e2e_fail "Escape did not close the HUD"

e2e_check "pelk lives on" kill -0 "$e2e_pid"
if grep -q "quit unexpectedly\|Segmentation" "$e2e_err"; then e2e_fail "pelk reported a crash"; fi
e2e_menu_click "Quit pelk"
e2e_wait_exit "$e2e_pid"
e2e_check "Quit exits 0" [ "$e2e_status" = 0 ]

# pelk's settings window, whichever tab it shows.
settings_window() {
  local tab id
  for tab in General Appearance Files Security; do
    id=$(e2e_window "$tab — pelk")
    if [[ -n $id ]]; then echo "$id"; return 0; fi
  done
  return 1
}
decorated() { [[ -n $(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p') ]]; }
for round in 1 2 3 4 5; do
  e2e_start_pelk "$pelk"
  # A launch by hand opens the panel a moment after its tray item shows (later
  # on a busy machine): closed first, or it comes down over the settings.
  e2e_close_launch_hud
  e2e_menu_click "Settings"
  e2e_wait 100 settings_window || e2e_fail "round $round: the settings window did not open after a restart"
  restarted=$(settings_window)
  e2e_wait 50 decorated "$restarted" || e2e_fail "round $round: openbox did not decorate the settings window"
  # The window is moved once openbox says what its frame takes; a move that
  # never comes leaves the title bar off the screen for good.
  inside="round $round: the frame, title bar included, lies inside the usable area after a restart"
  e2e_wait 50 frame_inside "$restarted" || { frame_inside "$restarted"; e2e_fail "$inside"; }
  echo "ok: $inside"
  e2e_screenshot "e2e-settings-size-restart-$round"
  e2e_menu_click "Quit pelk"
  e2e_wait_exit "$e2e_pid"
  e2e_check "round $round: Quit exits 0" [ "$e2e_status" = 0 ]
done
if grep -q "quit unexpectedly\|Segmentation" "$e2e_err"; then e2e_fail "pelk reported a crash"; fi
echo "passed"
