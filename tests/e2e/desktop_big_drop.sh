#!/usr/bin/env bash
# Text dragged from another program to the screen's top edge, which opens
# the panel under the drag, and dropped on the panel. 100 MB: carrying it
# costs pelk nothing (a drag is judged by its types), the drop leaves pelk's
# memory within a small multiple of the text, and pelk keeps answering its
# hot key. 2 MB, over the capture's limit but small enough for X to hand
# over: pelk receives it and says it is too large, the panel open. Each
# refused drop says why, and the dragging program is told it was not taken.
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
vm_hwm() { awk '/^VmHWM:/ {print $2}' "/proc/$e2e_pid/status"; }

# Drags the file $2's bytes as plain text from a window of another program
# (named $1) to the top edge, waits for the panel, carries the drag over it
# and lets go. Sets carried_kib (the high-water mark's rise while carrying)
# and source_out.
drag_text() {
  local name=$1 payload=$2
  e2e_fake "$name" "$e2e_bin/pelk_drag_source" 20 700 200 120 textfile "$payload"
  local out_var="e2e_${name}_out"
  source_out=${!out_var}
  local from_x=120 from_y=780 before step jiggle
  before=$(vm_hwm)
  # Pressing in the other program takes the focus, and the panel closes as
  # it does whenever the user turns to another window.
  xdotool mousemove "$from_x" "$from_y" sleep 0.3 mousedown 1
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((from_x + (hud_x - from_x) * step / 10)) $((from_y - from_y * step / 10)) sleep 0.15
  done
  for jiggle in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((hud_x + jiggle * 3)) 0 sleep 0.1
  done
  e2e_wait 50 hud_shown || { xdotool mouseup 1; e2e_fail "carrying the drag to the top edge did not open the panel"; }
  echo "ok: the top edge opened the panel under the drag"
  for jiggle in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((hud_x + jiggle * 3)) "$hud_y" sleep 0.1
  done
  carried_kib=$(($(vm_hwm) - before))
  grep -q '^dragging' "$source_out" || e2e_fail "the drag did not start"
  xdotool mouseup 1
  ended() { grep -q '^ended' "$source_out"; }
  e2e_wait 300 ended || e2e_fail "the drag never ended: $(cat "$source_out")"
}

payload="$e2e_work/payload.txt"
# 100,000,000 bytes of "a:b\n", which the capture parser would make 25 million fields of.
yes 'a:b' | head -c 100000000 >"$payload"
[[ $(stat -c %s "$payload") == 100000000 ]] || e2e_fail "the payload was not written"
before_kib=$(vm_hwm)
start=$(date +%s.%N)
drag_text source "$payload"
echo "carrying 100 MB over the top edge and the panel raised pelk's high-water mark by ${carried_kib} KiB"
e2e_check "carrying the drag fetched none of its text" test "$carried_kib" -lt 20000
# A text this large never arrives (Qt's drag source even loses its X
# connection handing it over): pelk says so rather than nothing.
refused() { grep -q "refused a drop: $1" "$e2e_err"; }
e2e_check "pelk says why it refused the drop" e2e_wait 200 refused "its text did not arrive"
# X hands the text over after the drop (or, for a text this size, may give
# up); pelk is answering again once its hot key works.
for _ in 1 2; do
  if hud_shown; then
    xdotool key alt+space
    e2e_wait 100 hud_gone || e2e_fail "after the drop the hot key did not close the HUD"
  else
    xdotool key alt+space
    e2e_wait 100 hud_shown || e2e_fail "after the drop the hot key did not open the HUD"
  fi
done
echo "ok: pelk keeps answering its hot key"
after_kib=$(vm_hwm)
printf 'the 100 MB drag and drop took %.1f s\n' "$(echo "$(date +%s.%N) - $start" | bc)"
echo "pelk's resident high-water mark: ${before_kib} KiB before, ${after_kib} KiB after"
e2e_check "pelk is still running" kill -0 "$e2e_pid"
# At most the text's own bytes arrive, once; decoding or parsing it would
# cost several times that.
e2e_check "pelk's memory rose by less than 300 MB" test $((after_kib - before_kib)) -lt 300000
if hud_shown; then
  xdotool key alt+space
  e2e_wait 100 hud_gone || e2e_fail "the hot key did not close the HUD"
fi

# 2 MB: received, and refused with the capture's words while the panel stays.
small="$e2e_work/small.txt"
yes 'a:b' | head -c 2000000 >"$small"
drag_text source2 "$small"
answered() { grep -q '^finished' "$source_out"; }
e2e_wait 200 answered || e2e_fail "pelk never answered the drop: $(cat "$source_out")"
e2e_wait 50 e2e_hud_still || e2e_fail "the panel kept changing after the refused drop"
e2e_screenshot e2e-big-drop-refused
e2e_check "the dragging program was told the drop was not taken" grep -q '^finished 0' "$source_out"
e2e_check "pelk says the text is too long" refused "its text is over the capture's limit"
e2e_check "the panel stays open to say the text is too large" hud_shown
e2e_check "pelk is still running" kill -0 "$e2e_pid"
e2e_menu_click "Quit pelk"
e2e_wait_exit "$e2e_pid"
e2e_check "Quit exits 0" [ "$e2e_status" = 0 ]
echo "passed"
