#!/usr/bin/env bash
# A 100 MB text dragged from another program over the open panel and dropped
# on it: the drag's moves cost pelk nothing, the drop is refused at once
# (the drag ends with no action), pelk's memory stays within a small multiple
# of the text, and pelk keeps answering its hot key.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
for tool in xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
e2e_desktop_test "$pelk"

e2e_start_pelk "$pelk"
hud_shown() { e2e_window_shown "pelk HUD"; }
hud_gone() { e2e_window_gone "pelk HUD"; }
e2e_wait 100 hud_shown || e2e_fail "the launch did not open the HUD"
sleep 0.5
hud=$(e2e_window "pelk HUD")
eval "$(xdotool getwindowgeometry --shell "$hud")"
hud_x=$((X + WIDTH / 2)); hud_y=$((Y + HEIGHT / 2))
echo "the HUD is at ${X},${Y} ${WIDTH}x${HEIGHT}"

payload="$e2e_work/payload.txt"
# 100,000,000 bytes of "a:b\n", which the capture parser would make 25 million fields of.
yes 'a:b' | head -c 100000000 >"$payload"
[[ $(stat -c %s "$payload") == 100000000 ]] || e2e_fail "the payload was not written"

# The other program's window, below the HUD's middle and clear of it.
e2e_fake source "$e2e_bin/pelk_drag_source" 20 $((Y + HEIGHT + 40)) 200 120 textfile "$payload"
source_window=$(grep '^ready' "$e2e_source_out" | head -1 | cut -d' ' -f2)
[[ -n $source_window ]] || e2e_fail "the drag source has no window"
vm_hwm() { awk '/^VmHWM:/ {print $2}' "/proc/$e2e_pid/status"; }
before_kib=$(vm_hwm)

from_x=120; from_y=$((Y + HEIGHT + 100))
start=$(date +%s.%N)
# Press in the source, carry the drag over the panel in many moves, let go there.
moves=()
for step in 1 2 3 4 5 6 7 8 9 10; do
  moves+=(mousemove $((from_x + (hud_x - from_x) * step / 10)) $((from_y + (hud_y - from_y) * step / 10)) sleep 0.15)
done
for jiggle in 1 2 3 4 5 6 7 8 9 10; do
  moves+=(mousemove $((hud_x + jiggle * 3)) "$hud_y" sleep 0.1)
done
xdotool mousemove "$from_x" "$from_y" sleep 0.3 mousedown 1 "${moves[@]}"
carried=$(date +%s.%N)
xdotool mouseup 1
ended() { grep -q '^ended' "$e2e_source_out"; }
e2e_wait 300 ended || e2e_fail "the drag never ended: $(cat "$e2e_source_out")"
done_at=$(date +%s.%N)
action=$(grep '^ended' "$e2e_source_out" | tail -1 | cut -d' ' -f2)
after_kib=$(vm_hwm)
printf 'carrying the drag took %.1f s, the drop answered in %.2f s\n' \
  "$(echo "$carried - $start" | bc)" "$(echo "$done_at - $carried" | bc)"
echo "pelk's resident high-water mark: ${before_kib} KiB before, ${after_kib} KiB after"
grep -q '^dragging' "$e2e_source_out" || e2e_fail "the drag did not start"
e2e_check "the drop is refused (no action)" test "$action" = 0
e2e_check "pelk is still running" kill -0 "$e2e_pid"
# The text arrives once, on the drop (100 MB); decoding or parsing it would
# cost several times that.
e2e_check "pelk's memory rose by less than 300 MB" test $((after_kib - before_kib)) -lt 300000
sleep 0.3
e2e_screenshot e2e-big-drop-refused

# The panel may have closed when the drag ended: the hot key must turn it
# over from whichever state it is in, twice.
for _ in 1 2; do
  if hud_shown; then
    xdotool key alt+space
    e2e_wait 50 hud_gone || e2e_fail "after the drop the hot key did not close the HUD"
  else
    xdotool key alt+space
    e2e_wait 50 hud_shown || e2e_fail "after the drop the hot key did not open the HUD"
  fi
done
echo "ok: pelk keeps answering its hot key"
