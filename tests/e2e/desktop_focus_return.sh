#!/usr/bin/env bash
# The keyboard goes back where it came from: with pelk's Settings window
# open behind the window the user was in (an xterm), every way of closing
# the panel gives the keyboard back to the xterm, never to Settings:
# Escape, the hot key, Return on a field (which copies it), and Escape in
# the app lock's password window, each PELK_FOCUS_ROUNDS times (5; ten of
# each take 70-105 s on two busy cores); the scratchpad, hidden by Escape
# and by its hot key, the same. After each closing a key typed
# reaches the xterm, which still holds the keyboard once it has arrived;
# the xterm records every byte it is given, and none may come from a key
# typed for pelk.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
rounds=${PELK_FOCUS_ROUNDS:-5}
e2e_pam_wrapper
for tool in xterm xclip; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
e2e_desktop_test "$pelk"

# The lock on, and the login password "right horse".
e2e_app_lock_under_pam "right horse"

received="$e2e_work/reached-the-xterm"
: >"$received"
e2e_start_previous_app -e sh -c 'stty raw -echo; exec cat >"$1"' recorder "$received"
xdotool windowactivate --sync "$term"

hud_shown() { e2e_window_shown "pelk HUD"; }
hud_gone() { e2e_window_gone "pelk HUD"; }
focus_on() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
focus_name() { xdotool getwindowfocus getwindowname 2>/dev/null || echo "no window"; }
prompt_title="Authentication — pelk"
prompt_shown() { e2e_window_shown "$prompt_title"; }
prompt_gone() { e2e_window_gone "$prompt_title"; }
focus_on_prompt() { local prompt; prompt=$(e2e_window "$prompt_title"); [[ -n $prompt ]] && focus_on "$prompt"; }
received_at_least() { [[ $(stat -c %s "$received") -ge $1 ]]; }

# The launch opens the locked panel and asks; the right password opens the
# drawer, and Escape closes the panel.
e2e_start_pelk "$launcher"
e2e_wait 100 hud_shown || e2e_fail "the launch did not open the locked panel"
e2e_wait 100 focus_on_prompt || e2e_fail "the launch's password window has not the keyboard"
xdotool type --delay 30 "right horse"
xdotool key Return
e2e_wait 100 prompt_gone || e2e_fail "the password window stayed after the right password"
e2e_wait 50 e2e_hud_holds_keyboard || e2e_fail "the unlocked panel has not the keyboard"
xdotool key Escape
e2e_wait 50 hud_gone || e2e_fail "Escape did not close the unlocked panel"
e2e_check "no key typed for pelk reached the xterm" [ ! -s "$received" ]

# Settings open, then the user goes back to the xterm, in front of it.
e2e_menu_click "Settings"
e2e_wait 100 e2e_window_shown "General — pelk" || e2e_fail "the settings window did not open"
settings=$(e2e_window "General — pelk")
e2e_settle_window "$settings" "the settings window"
xdotool windowactivate --sync "$term"
e2e_wait 50 focus_on "$term" || e2e_fail "the xterm did not take the keyboard from the settings window"
echo "ok: the settings window is open behind the xterm"

open_panel() {
  xdotool key alt+space
  e2e_wait 50 hud_shown || e2e_fail "$1: the hot key did not open the panel"
  e2e_wait 50 e2e_hud_holds_keyboard || e2e_fail "$1: the panel has not the keyboard"
}

# The panel has closed and the xterm holds the keyboard: a key typed now
# reaches it, and it still holds the keyboard once the key has arrived
# (the panel hands the keyboard on after its slide).
keys=0
expect_keyboard_back() {
  e2e_wait 50 ${2:-hud_gone} || e2e_fail "$1: the panel did not close"
  e2e_wait 50 focus_on "$term" || e2e_fail "$1: the keyboard went to \"$(focus_name)\", not to the xterm"
  received_at_least $((keys + 1)) && e2e_fail "$1: keys typed for pelk reached the xterm"
  xdotool type x
  keys=$((keys + 1))
  e2e_wait 50 received_at_least "$keys" || e2e_fail "$1: a key typed after the closing did not reach the xterm"
  focus_on "$term" || e2e_fail "$1: the keyboard went on to \"$(focus_name)\""
}
settings_still_open() {
  e2e_check "the settings window is still open after $1" e2e_window_shown "General — pelk"
}

for ((round = 1; round <= rounds; round++)); do
  open_panel "Escape, round $round"
  xdotool key Escape
  expect_keyboard_back "Escape, round $round"
done
settings_still_open Escape
echo "ok: Escape gives the keyboard back to the xterm ($rounds of $rounds)"

for ((round = 1; round <= rounds; round++)); do
  open_panel "the hot key, round $round"
  xdotool key alt+space
  expect_keyboard_back "the hot key, round $round"
done
settings_still_open "the hot key"
echo "ok: the hot key gives the keyboard back to the xterm ($rounds of $rounds)"

# Return on the passport number copies it and closes the panel; opened again
# within a minute and a half, the panel shows the same search, and Return
# copies again.
clipboard_is() { [[ $(xclip -selection clipboard -o 2>/dev/null) == "$1" ]]; }
for ((round = 1; round <= rounds; round++)); do
  printf 'before' | xclip -selection clipboard
  e2e_wait 50 clipboard_is before || e2e_fail "xclip did not take the clipboard"
  open_panel "Return, round $round"
  if ((round == 1)); then
    looks=$(e2e_hud_looks)
    xdotool type --delay 40 "Passport No"
    e2e_wait 100 e2e_hud_changed_from "$looks" || e2e_fail "the panel did not show the search for \"Passport No\""
  fi
  xdotool key Return
  e2e_wait 50 clipboard_is 123456789 || e2e_fail "Return, round $round: the passport number is not on the clipboard"
  expect_keyboard_back "Return, round $round"
done
settings_still_open Return
echo "ok: Return copies and gives the keyboard back to the xterm ($rounds of $rounds)"

# The scratchpad is a panel of its own: hidden by Escape or by its hot key,
# it gives the keyboard back to the xterm too. Nothing is typed into it.
pad_shown() { e2e_window_shown "Scratchpad — pelk"; }
pad_gone() { e2e_window_gone "Scratchpad — pelk"; }
pad_holds_keyboard() { focus_on "$(e2e_window "Scratchpad — pelk")"; }
for ((round = 1; round <= rounds; round++)); do
  for closing in Escape alt+shift+space; do
    xdotool key alt+shift+space
    e2e_wait 50 pad_shown || e2e_fail "the scratchpad, round $round: its hot key did not show it"
    e2e_wait 50 pad_holds_keyboard || e2e_fail "the scratchpad, round $round: it has not the keyboard"
    xdotool key "$closing"
    expect_keyboard_back "the scratchpad by $closing, round $round" pad_gone
  done
done
settings_still_open "the scratchpad"
echo "ok: hiding the scratchpad gives the keyboard back to the xterm ($rounds of $rounds, by Escape and its hot key)"

# Locked, the hot key opens the panel and its password window; Escape there
# closes both.
e2e_menu_click "Lock pelk"
xdotool windowactivate --sync "$term"
e2e_wait 50 focus_on "$term" || e2e_fail "the xterm did not take the keyboard after the lock"
for ((round = 1; round <= rounds; round++)); do
  xdotool key alt+space
  e2e_wait 50 hud_shown || e2e_fail "the password window, round $round: the hot key did not open the locked panel"
  e2e_wait 100 focus_on_prompt || e2e_fail "the password window, round $round: it has not the keyboard"
  xdotool key Escape
  e2e_wait 50 prompt_gone || e2e_fail "the password window, round $round: Escape did not close it"
  expect_keyboard_back "the password window, round $round"
done
settings_still_open "the lock"
echo "ok: cancelling the password window gives the keyboard back to the xterm ($rounds of $rounds)"

e2e_menu_click "Quit pelk"
e2e_wait_exit "$e2e_pid"
e2e_check "Quit exits 0" [ "$e2e_status" = 0 ]
echo "passed"
