#!/usr/bin/env bash
# The tray of the older kind (XEmbed, as openbox's panels offer): the icon is
# a window of pelk's and the menu one of pelk's own QMenus, so a click on a
# row runs inside the menu's own mouse events. Automatic backups are turned
# on as a new user does, and the first backup fails (a file holds the backup
# folder's name). The tray hears of it: its menu is made anew with the
# problem's row on top. Then "Quit pelk" is clicked with the pointer, which
# makes the menu anew once more while the click is under way (the closing
# drawer takes the problem's row away). pelk must end with status 0: a menu
# deleted inside its own click corrupted the heap, and pelk aborted
# ("malloc(): unaligned tcache chunk detected").
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
e2e_tray=xembed
e2e_desktop_test "$pelk"

mkdir -m 700 -p "$XDG_DATA_HOME/pelk"
: >"$XDG_DATA_HOME/pelk/pelk Backups"

e2e_start_pelk "$pelk"
read -r _ icon icon_x icon_y icon_w icon_h < <(grep '^item ' "$e2e_tray_out" | tail -1)
echo "ok: the icon docked as window $icon at $icon_x,$icon_y"
e2e_close_launch_hud

# The tray menu, opened with the pointer's right button on the icon; sets
# menu_x, menu_y, menu_w and menu_h. Qt's menu is a window of pelk's that
# the window manager leaves alone, with no title and wider than the icon
# (the reminder bubble of the hot key, which may show at the same time, has
# its sentence for a title).
popup_menu() {
  local id info
  for id in $(xdotool search --onlyvisible --pid "$e2e_pid" 2>/dev/null); do
    [[ $(xprop -id "$id" WM_NAME 2>/dev/null) == 'WM_NAME(STRING) = ' ]] || continue
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    grep -q 'Override Redirect State: yes' <<<"$info" || continue
    (($(sed -n 's/^ *Width: *//p' <<<"$info") > 100)) || continue
    echo "$id"
    return 0
  done
  return 1
}
no_menu() { ! popup_menu >/dev/null; }
menu_still() { local id; id=$(popup_menu) && e2e_window_still "$id"; }
open_menu() {
  local try
  # A right click as the launch's panel goes may open nothing; a person
  # clicks again.
  for ((try = 0; try < 3; try++)); do
    xdotool mousemove $((icon_x + icon_w / 2)) $((icon_y + icon_h / 2)) click 3
    e2e_wait 30 popup_menu && break
  done
  popup_menu >/dev/null || e2e_fail "the tray menu did not open"
  e2e_wait 50 menu_still || e2e_fail "the tray menu kept changing on the screen"
  read -r menu_x menu_y menu_w menu_h < <(e2e_window_geometry "$(popup_menu)")
}

# From the bottom row ("Quit pelk") up past a separator to "Settings…"; a
# menu still taking the keyboard as the keys came is opened again.
for ((try = 0; try < 3; try++)); do
  open_menu
  height_before=$menu_h
  e2e_screenshot e2e-xembed-tray-menu
  xdotool key Up Up Return
  e2e_wait 50 e2e_window_shown "General — pelk" && break
  xdotool key Escape
  e2e_wait 20 no_menu || true
done
e2e_window_shown "General — pelk" || e2e_fail "Settings… in the tray menu did not open the settings"
e2e_settings_tab 3 "Files & Backups"

# "Back up automatically" lies under the export group; clicked, it asks
# for the backup password.
asked=""
for y in $(seq 366 6 396) $(seq 330 6 360) $(seq 402 6 450); do
  xdotool mousemove --window "$settings" 228 "$y" click 1
  if e2e_wait 15 e2e_window_shown "Backup Password"; then asked=$y; break; fi
done
[[ -n $asked ]] || e2e_fail "\"Back up automatically\" did not ask for a password"
echo "ok: \"Back up automatically\" asked for the password (at y $asked)"
e2e_settle_window "$(e2e_window "Backup Password")" "the backup password window"
xdotool type --delay 15 "correct horse 42"
xdotool key Tab
xdotool type --delay 15 "correct horse 42"
xdotool key Return

# Kept on pelk's side, in its data folder, not on the backup disk.
failed() { grep -qs '"kind"' "$XDG_DATA_HOME/pelk/Failed Backups.json"; }
e2e_wait 300 failed || e2e_fail "the first backup did not fail as set up"
echo "ok: the first backup failed"
e2e_screenshot e2e-xembed-tray-failed

# The menu is made anew once the tray hears of the failure: a menu opened
# before that is closed and opened again.
for ((try = 0; try < 10; try++)); do
  open_menu
  ((menu_h > height_before)) && break
  xdotool key Escape
  e2e_wait 20 no_menu || true
done
e2e_screenshot e2e-xembed-tray-menu-problem
((menu_h > height_before)) ||
  e2e_fail "the tray menu has no row for the failed backup ($menu_h high, $height_before before)"
echo "ok: the tray menu grew a row for the failed backup"
# "Quit pelk", the bottom row, with the pointer.
xdotool mousemove $((menu_x + menu_w / 2)) $((menu_y + menu_h - 12)) click 1
e2e_wait_exit "$e2e_pid"
[[ $e2e_status == 0 ]] || e2e_fail "Quit from the tray menu ended pelk with status $e2e_status"
if grep -q 'malloc\|free()' "$e2e_err"; then e2e_fail "the heap was corrupted"; fi
echo "ok: Quit from the tray menu ended pelk with status 0"
