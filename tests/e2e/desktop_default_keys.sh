#!/usr/bin/env bash
# pelk under openbox's own configuration, whose key bindings take Alt+Space
# for the window menu (as GNOME and KDE do): the launch logs the chord as
# taken in this desktop's key names, and no text offers it (the tray menu,
# the reminder note, which keeps out of the taskbar); Ctrl+Alt+Space chosen
# in Settings then opens the panel and every text names it; Ctrl+Q in the
# panel quits with status 0. For the screenshots, a second argument runs it
# at another interface size (1.3: QT_SCALE_FACTOR) and a third in another
# theme (dark).
set -uo pipefail
pelk=$1
scale=${2:-1}
theme=${3:-}
source "$(dirname "$0")/harness.bash"
e2e_openbox_rc=/etc/xdg/openbox/rc.xml
[[ -f $e2e_openbox_rc ]] || { echo "skipped: no openbox default configuration"; exit 77; }
grep -q 'key="A-space"' "$e2e_openbox_rc" || { echo "skipped: openbox's defaults leave Alt+Space"; exit 77; }
e2e_desktop_test "$pelk"
export QT_SCALE_FACTOR=$scale
size=$(awk -v s="$scale" 'BEGIN { printf "%d", s * 100 + 0.5 }')
shot() { e2e_screenshot "e2e-default-keys-$1-$size${theme:+-$theme}"; }
px() { awk -v s="$scale" -v v="$1" 'BEGIN { printf "%d", v * s + 0.5 }'; }

if [[ -n $theme ]]; then
  mkdir -p "$XDG_CONFIG_HOME/pelk"
  printf '[General]\ntheme=%s\n' "$theme" >"$XDG_CONFIG_HOME/pelk/pelk.conf"
fi
# With E2E_LANGUAGE (japanese, traditionalChinese) only the screens: the
# checks read English.
if [[ -n ${E2E_LANGUAGE:-} ]]; then
  mkdir -p "$XDG_CONFIG_HOME/pelk"
  printf '[General]\nlanguage=%s\n' "$E2E_LANGUAGE" >>"$XDG_CONFIG_HOME/pelk/pelk.conf"
  theme=${theme:+$theme-}$E2E_LANGUAGE
fi
e2e_start_pelk "$pelk"
hud_shown() { e2e_window_shown "pelk HUD"; }
hud_gone() { e2e_window_gone "pelk HUD"; }
e2e_wait 100 hud_shown || e2e_fail "the launch did not open the HUD"
logged() { grep -qF "$1" "$e2e_err"; }
e2e_wait 50 logged "pelk: could not register Alt+Space: taken" || e2e_fail "the taken chord was not logged"
e2e_check "no log line shows a key glyph" bash -c "! grep -q '[⌘⌥⌃⇧␣]' '$e2e_err'"
e2e_wait 100 e2e_hud_holds_keyboard || e2e_fail "the launch's HUD did not take the keyboard"
e2e_wait 50 e2e_hud_still || e2e_fail "the launch's HUD kept changing on the screen"
shot hud-taken

open_row() { e2e_menu_rows | head -1; }
row=$(open_row)
e2e_check "the tray's open row says Alt+Space is not available" \
  [ "$row" = "Open pelk  (Alt+Space is not available: choose another in Settings)" ]
# Alt+Shift+Space is free under openbox: the scratchpad's row keeps it.
rows=$(e2e_menu_rows)
grep -qxF "Open Scratchpad  (Alt+Shift+Space)" <<<"$rows" || e2e_fail "the scratchpad row: $rows"
grep -qxF "Or scroll down at the top of the screen" <<<"$rows" || e2e_fail "the top-edge row: $rows"
echo "ok: the tray menu offers only what works"

# Closing the launch's panel early in the tour brings the reminder note.
# The tray menu just read had the keyboard: Escape waits until the panel
# has it back.
e2e_wait 50 e2e_hud_holds_keyboard || e2e_fail "the panel did not take the keyboard back from the tray menu"
xdotool key Escape
e2e_wait 50 hud_gone || e2e_fail "Escape did not close the launch's HUD"
# Its title is its text (a pattern here: "+" and "." escaped).
note_text='Alt\+Space is not available\. Choose another shortcut for pelk in Settings\.'
e2e_wait 50 e2e_window_shown "$note_text" || e2e_fail "the reminder note did not say the chord is not available"
note=$(e2e_window "$note_text")
states=$(xprop -id "$note" _NET_WM_STATE 2>/dev/null)
[[ $states == *_NET_WM_STATE_SKIP_TASKBAR* ]] || e2e_fail "the reminder note is in the taskbar: $states"
echo "ok: the reminder note says the chord is not available and keeps out of the taskbar"
shot reminder

# Ctrl+Alt+Space recorded in Settings.
e2e_menu_click "Settings"
e2e_wait 100 e2e_window_shown "General — pelk" || e2e_fail "the settings window is not titled General — pelk"
settings=$(e2e_window "General — pelk")
echo "ok: the settings window names pelk"
e2e_settle_window "$settings" "the settings window"
shot settings-taken
looks=$(e2e_window_looks "$settings")
xdotool mousemove --window "$settings" "$(px 525)" "$(px 188)" click 1
e2e_wait 50 e2e_window_changed_from "$settings" "$looks" || e2e_fail "the record button did not start recording"
xdotool key ctrl+alt+space
config="$XDG_CONFIG_HOME/pelk"
stored() { grep -rqs 'hotKeyModifiers=2304' "$config"; }
e2e_wait 50 stored || e2e_fail "Ctrl+Alt+Space was not stored"
e2e_wait 50 e2e_window_still "$settings" || e2e_fail "the settings window kept changing after the chord"
shot settings-recorded
xdotool windowclose "$settings" 2>/dev/null || true
e2e_wait 50 e2e_window_gone "General — pelk" || e2e_fail "the settings window did not close"

row=$(open_row)
[[ $row == "Open pelk  (Ctrl+Alt+Space)" ]] || e2e_fail "the tray's open row: $row"
echo "ok: the tray's open row names the new chord"
xdotool key ctrl+alt+space
e2e_wait 50 hud_shown || e2e_fail "Ctrl+Alt+Space did not open the HUD"
echo "ok: Ctrl+Alt+Space opens the HUD"
e2e_wait 50 e2e_hud_holds_keyboard || e2e_fail "the HUD Ctrl+Alt+Space opened does not hold the keyboard"
e2e_wait 50 e2e_hud_still || e2e_fail "the HUD Ctrl+Alt+Space opened kept changing on the screen"
shot hud-chosen

xdotool key ctrl+q
e2e_wait_exit "$e2e_pid"
e2e_check "Ctrl+Q in the panel quits with status 0" [ "$e2e_status" = 0 ]
e2e_check "no log line shows a key glyph" bash -c "! grep -q '[⌘⌥⌃⇧␣]' '$e2e_err'"
echo "passed"
