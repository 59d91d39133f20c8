#!/usr/bin/env bash
# Pastes into pelk's text boxes of several lines on a desktop where nobody
# owns the selection (after login, or once the program where text was last
# selected has quit): middle clicks in the scratchpad, the capture screen
# and a value in the editor, and Ctrl+V and Shift+Insert with nobody owning
# the clipboard, leave pelk running and the text as it was. With another
# program owning the selection the middle click pastes its text.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
for tool in xterm xclip; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
e2e_desktop_test "$pelk"

e2e_start_previous_app
xdotool windowactivate --sync "$term"

focus_on() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
hud_shown() { e2e_window_shown "pelk HUD"; }
hud_gone() { e2e_window_gone "pelk HUD"; }
hud_holds_keyboard() { focus_on "$(e2e_window "pelk HUD")"; }
pad_shown() { e2e_window_shown "Scratchpad — pelk"; }
pad_gone() { e2e_window_gone "Scratchpad — pelk"; }
alive() { kill -0 "$e2e_pid" 2>/dev/null; }
owned() { xclip -o -selection "$1" -t TARGETS >/dev/null 2>&1; }
unowned() { ! owned "$1"; }
holds() { [[ $(xclip -o -selection "$1" 2>/dev/null) == "$2" ]]; }
clipboard_is() { [[ $(xclip -o -selection clipboard 2>/dev/null) == "$1" ]]; }

# Leaves selection $1 ("primary", "clipboard") with no owner: xclip takes it
# from whoever has it (pelk, after its own select-all or copy) and leaves.
release() {
  printf 'released' | xclip -quiet -selection "$1" >/dev/null 2>&1 &
  local owner=$!
  e2e_wait 50 holds "$1" released || e2e_fail "xclip did not take the $1 selection"
  kill "$owner"; wait "$owner" 2>/dev/null
  e2e_wait 50 unowned "$1" || e2e_fail "the $1 selection kept an owner"
}

# Another program owning selection $1 with $2 until `disown`.
own() {
  printf '%s' "$2" | xclip -quiet -selection "$1" >/dev/null 2>&1 &
  owner=$!
  e2e_pids+=("$owner")
  e2e_wait 50 holds "$1" "$2" || e2e_fail "xclip did not take the $1 selection"
}
disown_selection() { kill "$owner" 2>/dev/null; wait "$owner" 2>/dev/null; }

# Keys $1 copy the text of the box with the keyboard; the clipboard then
# holds $2. Sent again until it does: what was typed or pasted shows only
# once pelk took it, and a copy sent early is harmless.
copied_as() { xdotool key $1; clipboard_is "$2"; }
# The guide's step as pelk keeps it in its settings (written within a
# second of a change).
settings="$XDG_CONFIG_HOME/pelk/pelk.conf"
guide_on() { grep -q '^onboarding\.step=' "$settings" && ! guide_over; }
guide_over() { grep -qx 'onboarding\.step=done' "$settings"; }
# Where the panel is drawn ("WIDTH x HEIGHT + X + Y", its shape's extents):
# it changes with the screen shown, and costs less to read than an image.
hud_shape() { xwininfo -shape -id "$(e2e_window "pelk HUD")" 2>/dev/null | sed -n 's/.*Window shape extents: *//p'; }
hud_shape_changed_from() { local now; now=$(hud_shape); [[ -n $now && $now != "$1" ]]; }

clicks=0
# Middle clicks at $2,$3 (on the screen) in the box named $1, each with
# nobody owning the selection, then Ctrl+V and Shift+Insert with nobody
# owning the clipboard; pelk must outlive each.
paste_nothing() {
  local name=$1 x=$2 y=$3 i
  release primary
  release clipboard
  for ((i = 0; i < 7; i++)); do
    xdotool mousemove "$x" "$y" click 2
    sleep 0.3
    alive || e2e_fail "a middle click in the $name with nobody owning the selection ended pelk (click $((i + 1)))"
    clicks=$((clicks + 1))
  done
  xdotool key ctrl+v
  sleep 0.3
  alive || e2e_fail "Ctrl+V in the $name with nobody owning the clipboard ended pelk"
  xdotool key shift+Insert
  sleep 0.3
  alive || e2e_fail "Shift+Insert in the $name with nobody owning the clipboard ended pelk"
  echo "ok: 7 middle clicks, Ctrl+V and Shift+Insert in the $name with no owner; pelk runs"
}

e2e_start_pelk "$pelk"
e2e_wait 100 hud_shown || e2e_fail "the launch did not open the HUD"
e2e_wait 100 hud_holds_keyboard || e2e_fail "the launch's HUD does not hold the keyboard"
# The guide's card would move the boxes down as it goes from step to step.
e2e_wait 50 guide_on || e2e_fail "the launch's HUD shows no guide to skip"
xdotool key ctrl+period
e2e_wait 50 guide_over || e2e_fail "Ctrl+. did not skip the guide"
xdotool key Escape
e2e_wait 50 hud_gone || e2e_fail "Escape did not close the launch's HUD"
xdotool windowactivate --sync "$term"

# The scratchpad.
xdotool key alt+shift+space
e2e_wait 50 pad_shown || e2e_fail "alt+shift+space did not show the scratchpad"
pad=$(e2e_window "Scratchpad — pelk")
e2e_wait 50 focus_on "$pad" || e2e_fail "the scratchpad does not hold the keyboard"
xdotool type --delay 30 "Gate code 4471"
e2e_wait 50 copied_as ctrl+alt+c "Gate code 4471" ||
  e2e_fail "the scratchpad did not take the text typed: $(xclip -o -selection clipboard 2>/dev/null)"
read -r pad_x pad_y pad_w pad_h < <(e2e_window_geometry "$pad")
# Below the line typed, where a click puts the caret at the text's end.
paste_nothing scratchpad $((pad_x + pad_w / 2)) $((pad_y + pad_h / 2))
xdotool key ctrl+alt+c
e2e_wait 50 clipboard_is "Gate code 4471" ||
  e2e_fail "the scratchpad's text changed: $(xclip -o -selection clipboard 2>/dev/null)"
echo "ok: the scratchpad's text is as typed"
release primary
own primary " at the back"
xdotool mousemove $((pad_x + pad_w / 2)) $((pad_y + pad_h / 2)) click 2
# The owner stays until what it offered shows: a click pelk takes late reads
# the selection only then.
e2e_wait 50 copied_as ctrl+alt+c "Gate code 4471 at the back" ||
  e2e_fail "a middle click with another program owning the selection did not paste into the scratchpad: $(xclip -o -selection clipboard 2>/dev/null)"
disown_selection
echo "ok: with an owner the middle click pastes into the scratchpad"
xdotool key Escape
e2e_wait 50 pad_gone || e2e_fail "Escape did not hide the scratchpad"
xdotool windowactivate --sync "$term"

# The capture screen: the panel, Ctrl+N, text typed.
xdotool key alt+space
e2e_wait 50 hud_shown || e2e_fail "the hot key did not open the HUD"
e2e_wait 50 hud_holds_keyboard || e2e_fail "the HUD does not hold the keyboard"
e2e_wait 50 e2e_hud_still || e2e_fail "the HUD kept changing on the screen"
shape=$(hud_shape)
xdotool key ctrl+n
e2e_wait 50 hud_shape_changed_from "$shape" || e2e_fail "Ctrl+N did not show the capture screen"
xdotool type --delay 30 "Gate: 4471"
e2e_wait 50 copied_as "ctrl+a ctrl+c" "Gate: 4471" ||
  e2e_fail "the capture did not take the text typed: $(xclip -o -selection clipboard 2>/dev/null)"
e2e_wait 50 e2e_hud_still || e2e_fail "the capture screen kept changing on the screen"
e2e_screenshot e2e-middle-click-capture
hud=$(e2e_window "pelk HUD")
read -r hud_x hud_y hud_w _ < <(e2e_window_geometry "$hud")
centre=$((hud_x + hud_w / 2))
# The capture's box fills the panel under its band, 40 to 185 down.
paste_nothing "capture screen" "$centre" $((hud_y + 130))
xdotool key ctrl+a ctrl+c
e2e_wait 50 clipboard_is "Gate: 4471" ||
  e2e_fail "the capture's text changed: $(xclip -o -selection clipboard 2>/dev/null)"
echo "ok: the capture's text is as typed"
release primary
own primary " 9"
xdotool mousemove "$centre" $((hud_y + 130)) click 2
e2e_wait 50 copied_as "ctrl+a ctrl+c" "Gate: 4471 9" ||
  e2e_fail "a middle click with another program owning the selection did not paste into the capture: $(xclip -o -selection clipboard 2>/dev/null)"
disown_selection
echo "ok: with an owner the middle click pastes into the capture"

# The editor: Ctrl+E reads the text into a field "Gate" whose value is
# "4471 9", on the row 139 down, the value from the panel's middle on.
shape=$(hud_shape)
xdotool key ctrl+e
e2e_wait 50 hud_shape_changed_from "$shape" || e2e_fail "Ctrl+E did not show the editor"
e2e_wait 50 e2e_hud_still || e2e_fail "the editor kept changing on the screen"
e2e_screenshot e2e-middle-click-editor
value_x=$((centre + 100)) value_y=$((hud_y + 139))
xdotool mousemove "$value_x" "$value_y" click 1
e2e_wait 50 copied_as "ctrl+a ctrl+c" "4471 9" ||
  e2e_fail "the click did not put the caret in the editor's value: $(xclip -o -selection clipboard 2>/dev/null)"
paste_nothing "editor's value" "$value_x" "$value_y"
xdotool key ctrl+a ctrl+c
e2e_wait 50 clipboard_is "4471 9" ||
  e2e_fail "the editor's value changed: $(xclip -o -selection clipboard 2>/dev/null)"
echo "ok: the editor's value is as it was"
release primary
own primary "0"
xdotool mousemove "$value_x" "$value_y" click 2
e2e_wait 50 copied_as "ctrl+a ctrl+c" "4471 90" ||
  e2e_fail "a middle click with another program owning the selection did not paste into the value: $(xclip -o -selection clipboard 2>/dev/null)"
disown_selection
echo "ok: with an owner the middle click pastes into the editor's value"

echo "$clicks middle clicks with nobody owning the selection, pelk running"
kill "$e2e_pid"
e2e_wait_exit "$e2e_pid"
echo "passed"
