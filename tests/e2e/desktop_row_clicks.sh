#!/usr/bin/env bash
# The pointer on the list of a fresh drawer's sample cards, as a new user
# uses it: each row clicked, hovered then clicked, and double-clicked, the
# panel opened afresh by the hot key each time. pelk must still run after
# every gesture: a click answered by the row filling itself again must not
# take the row's callback from under it.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
e2e_desktop_test "$pelk"

e2e_start_pelk "$pelk"
hud_shown() { e2e_window_shown "pelk HUD"; }
hud_gone() { e2e_window_gone "pelk HUD"; }
alive() { kill -0 "$e2e_pid" 2>/dev/null; }
answered() { ! alive || hud_gone || e2e_hud_still; }
alive_or_fail() {
  if ! alive; then
    e2e_wait_exit "$e2e_pid"
    e2e_screenshot e2e-row-clicks-crash
    e2e_fail "pelk ended (status $e2e_status) after $1"
  fi
}
# The launch opens the HUD; close it and start from a closed panel.
e2e_wait 100 hud_shown || e2e_fail "the launch did not open the HUD"
e2e_wait 100 e2e_hud_holds_keyboard || e2e_fail "the launch's HUD did not take the keyboard"
xdotool key alt+space
e2e_wait 50 hud_gone || e2e_fail "the hot key did not close the launch's HUD"

# Closes the panel whatever screen the gesture left: Escape steps back
# from a card or a list screen, then closes.
close_panel() {
  local i
  for i in 1 2 3 4; do
    hud_gone && return 0
    xdotool key Escape
    e2e_wait 10 hud_gone && return 0
  done
  xdotool key alt+space
  e2e_wait 30 hud_gone
}

open_panel() {
  xdotool key alt+space
  e2e_wait 50 hud_shown || e2e_fail "the hot key did not open the HUD"
  # The rows are pressed where they are drawn: the panel in place, still.
  e2e_wait 50 e2e_hud_holds_keyboard || e2e_fail "the HUD opened by the hot key does not hold the keyboard"
  e2e_wait 50 e2e_hud_still || e2e_fail "the HUD opened by the hot key kept changing on the screen"
  hud=$(e2e_window "pelk HUD")
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$hud")"
  panel_x=$((X + WIDTH / 2)); panel_top=$Y
}

# Below the tour's guide: the sections' headers, the sample cards
# (Company, Bank Account, Passport) and the link to all cards, pressed
# every 28 points down to the footer.
for gesture in click hover double; do
  for row in 0 1 2 3 4 5 6 7; do
    open_panel
    [[ $gesture$row == click0 ]] && e2e_screenshot e2e-row-clicks-list
    y=$((panel_top + 180 + row * 28))
    case $gesture in
      click) xdotool mousemove "$panel_x" "$y" click 1 ;;
      # The pause is the gesture's: the pointer rests on the row first.
      hover) xdotool mousemove "$panel_x" "$y"; sleep 0.5; xdotool click 1 ;;
      double) xdotool mousemove "$panel_x" "$y" click --repeat 2 --delay 80 1 ;;
    esac
    # pelk has answered the gesture once the panel closed or holds still.
    e2e_wait 50 answered || { alive_or_fail "a $gesture on row $row"; e2e_fail "the panel did not settle after a $gesture on row $row"; }
    alive_or_fail "a $gesture on row $row"
    close_panel
    alive_or_fail "closing the panel after a $gesture on row $row"
  done
  echo "ok: every row stands a $gesture"
done

kill "$e2e_pid"
e2e_wait_exit "$e2e_pid"
echo "passed"
