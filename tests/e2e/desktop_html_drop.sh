#!/usr/bin/env bash
# A drag that offers only HTML (as some editors and mail programs do), 1 MiB
# of nested tables with a few words in the innermost cell, carried from
# another program to the screen's top edge, which opens the panel under it,
# and dropped on the open panel. The drop is answered (here: taken, the
# words arriving through every level) within a second of letting go, and
# the dragging program is told so; pelk's memory stays under twice its idle
# size, and its hot key opens the panel right after.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
for tool in xdotool bc; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
e2e_desktop_test "$pelk"

e2e_start_pelk "$pelk"
hud_shown() { e2e_window_shown "pelk HUD"; }
hud_gone() { e2e_window_gone "pelk HUD"; }
e2e_hud_drop_point

words='gate code 4471'
payload="$e2e_work/tables.html"
piece='<table><tr><td>'
yes "$piece" | head -n $(((1048576 - ${#words}) / ${#piece})) | tr -d '\n' >"$payload"
printf '%s' "$words" >>"$payload"
echo "the payload: $(stat -c %s "$payload") bytes of nested tables"

e2e_fake source "$e2e_bin/pelk_drag_source" 20 700 200 120 htmlfile "$payload"
source_out=$e2e_source_out
# Settled and idle: the size the drop is held to, and the high-water mark
# started again from it: the dragging program's window, shown, took the
# keyboard, and the panel closed as it does when the user turns elsewhere.
source_window=$(sed -n 's/^ready //p' "$source_out" | head -1)
source_holds_keyboard() { e2e_focus_on "$source_window"; }
e2e_wait 100 source_holds_keyboard || e2e_fail "the dragging program's window did not take the keyboard"
e2e_wait 50 hud_gone || e2e_fail "the panel stayed when the dragging program took the keyboard"
idle_kib=$(awk '/^VmRSS:/ {print $2}' "/proc/$e2e_pid/status")
echo 5 >"/proc/$e2e_pid/clear_refs" || e2e_fail "could not reset pelk's high-water mark"

from_x=120 from_y=780
xdotool mousemove "$from_x" "$from_y" sleep 0.3 mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((from_x + (hud_x - from_x) * step / 10)) $((from_y - from_y * step / 10)) sleep 0.15
done
for jiggle in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((hud_x + jiggle * 3)) 0 sleep 0.1
done
e2e_wait 50 hud_shown || { xdotool mouseup 1; e2e_fail "carrying the drag to the top edge did not open the panel"; }
for jiggle in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((hud_x + jiggle * 3)) "$hud_y" sleep 0.1
done
grep -q '^dragging' "$source_out" || e2e_fail "the drag did not start"
dropped_at=$(date +%s.%N)
xdotool mouseup 1
answered() { grep -q '^finished' "$source_out"; }
e2e_wait 100 answered || e2e_fail "pelk never answered the drop: $(cat "$source_out")"
answered_at=$(date +%s.%N)
answer=$(grep '^finished' "$source_out" | head -1)
elapsed=$(echo "$answered_at - $dropped_at" | bc)
printf 'the drop was answered "%s" %.2f s after it was let go\n' "$answer" "$elapsed"
e2e_check "the drop was answered within a second" test "$(echo "$elapsed < 1" | bc)" = 1
e2e_check "the dragging program was told the drop was taken" test "$answer" = "finished 1 XdndActionCopy"

peak_kib=$(awk '/^VmHWM:/ {print $2}' "/proc/$e2e_pid/status")
echo "pelk's memory: ${idle_kib} KiB idle, ${peak_kib} KiB at most since"
e2e_check "pelk's memory stayed under twice its idle size" test "$peak_kib" -lt $((2 * idle_kib))
e2e_screenshot e2e-html-drop-taken

# Right after: the hot key closes the panel the drop left open and opens it
# again.
if hud_shown; then
  xdotool key alt+space
  e2e_wait 50 hud_gone || e2e_fail "after the drop the hot key did not close the HUD"
fi
xdotool key alt+space
e2e_check "the hot key opens the panel right after the drop" e2e_wait 10 hud_shown
e2e_check "pelk is still running" kill -0 "$e2e_pid"
e2e_menu_click "Quit pelk"
e2e_wait_exit "$e2e_pid"
e2e_check "Quit exits 0" [ "$e2e_status" = 0 ]
echo "passed"
