#!/usr/bin/env bash
# The app lock as a user with a login password meets it, an xterm in front:
# PAM under pam_wrapper (pam_matrix and a password file of the test's own),
# slow to refuse as the desktop's login service is (pam_faildelay). The
# launch opens the locked panel and its password window at once, in front.
# A wrong password is refused in the window itself, which holds the
# keyboard the whole time: keys typed right after Return, while PAM makes
# the refusal wait, reach no other program and stay in the window for the
# next try. The right password opens the drawer and the panel has the
# keyboard. Locked again from the tray, the hot key from the xterm does the
# same, and Escape in the password window leaves the xterm where it was.
# The xterm records every byte it is given: none may come from a key typed
# for pelk.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
e2e_pam_wrapper
for tool in xterm; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
e2e_desktop_test "$pelk"

# A refusal takes 1.5-4.5 s (PAM draws the wait around the 3 s asked for),
# longer than the typing below that must not leave pelk meanwhile.
faildelay=""
for candidate in /usr/lib/x86_64-linux-gnu/security/pam_faildelay.so /usr/lib/*/security/pam_faildelay.so \
  /usr/lib64/security/pam_faildelay.so /lib/*/security/pam_faildelay.so; do
  [[ -f $candidate ]] && { faildelay=$candidate; break; }
done
[[ -n $faildelay ]] || { echo "skipped: pam_faildelay is not installed"; exit 77; }
# The lock on, and the login password "right horse".
e2e_app_lock_under_pam "right horse" "auth optional $faildelay delay=3000000"
# The longest a refusal can take, in tenths of a second, and then some.
refusal=60

# The xterm runs a recorder, raw and silent: every byte a key gives it lands
# in $leaked at once.
leaked="$e2e_work/reached-the-xterm"
: >"$leaked"
e2e_start_previous_app -e sh -c 'stty raw -echo; exec cat >"$1"' recorder "$leaked"
xdotool windowactivate --sync "$term"
nothing_leaked() { [[ ! -s $leaked ]]; }
expect_nothing_leaked() {
  nothing_leaked || e2e_fail "$1: keys typed for pelk reached the xterm: $(od -An -c "$leaked" | tr -s ' ')"
}

e2e_start_pelk "$launcher"
hud_shown() { e2e_window_shown "pelk HUD"; }
hud_gone() { e2e_window_gone "pelk HUD"; }
focus_on() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
# The panel's window is looked up each time: it may be mapped anew.
focus_on_hud() { local hud; hud=$(e2e_window "pelk HUD"); [[ -n $hud ]] && focus_on "$hud"; }
prompt_title="Authentication — pelk"
prompt_shown() { e2e_window_shown "$prompt_title"; }
prompt_gone() { e2e_window_gone "$prompt_title"; }
# The password window is what the pointer meets at its middle (it, or the
# frame openbox put around it): nothing of pelk's covers it.
prompt_on_top() {
  local prompt frame under X Y WIDTH HEIGHT SCREEN WINDOW
  prompt=$(e2e_window "$prompt_title")
  [[ -n $prompt ]] || return 1
  eval "$(xdotool getwindowgeometry --shell "$prompt")"
  xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  under=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
  frame=$(xwininfo -tree -id "$prompt" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  [[ $under == "$prompt" || ( -n $frame && $under == $((frame)) ) ]]
}
# Asks the password window for $1 and checks it is in front with the
# keyboard, and still there a while later: it waits for typing.
expect_prompt() {
  e2e_wait 100 prompt_shown || e2e_fail "$1: no password window"
  sleep 1.5
  e2e_check "$1: the password window still waits for typing" prompt_shown
  e2e_check "$1: the password window is in front of the panel" prompt_on_top
  local prompt; prompt=$(e2e_window "$prompt_title")
  e2e_wait 50 focus_on "$prompt" || e2e_fail "$1: the password window has not the keyboard"
}

# A wrong password and Return, then $2 typed at once after it (and Return
# with $3 = return), all while PAM makes the refusal wait. The password
# window keeps the keyboard throughout, and what is typed meanwhile stays
# in it: the letters in the field, a password given with Return checked
# once the one before is refused.
wrong_password_then_typing_on() {
  xdotool type --delay 30 "wrong horse"
  # One xdotool run: the letters follow Return within a few milliseconds.
  xdotool key Return type --delay 5 "$2"
  [[ ${3:-} == return ]] && xdotool key Return
  local shown=no focused=no
  prompt_shown && shown=yes
  focus_on_prompt && focused=yes
  sleep $((refusal / 10))
  expect_nothing_leaked "$1"
  e2e_check "$1: the password window stays while the password is checked" [ $shown = yes ]
  e2e_check "$1: the password window keeps the keyboard while the password is checked" [ $focused = yes ]
  e2e_check "$1: the password window stays after a wrong password" prompt_shown
  e2e_check "$1: the password window keeps the keyboard after a wrong password" focus_on_prompt
  e2e_check "$1: the panel stays behind the password window" hud_shown
}
focus_on_prompt() { local prompt; prompt=$(e2e_window "$prompt_title"); [[ -n $prompt ]] && focus_on "$prompt"; }

# With the lock on, the launch opens the locked panel and asks at once.
e2e_wait 100 hud_shown || e2e_fail "the launch did not open the locked panel"
expect_prompt "at launch"
e2e_screenshot e2e-lock-asking
wrong_password_then_typing_on "at launch" "right horse"
e2e_screenshot e2e-lock-wrong-password
echo "ok: after a wrong password the password window says so and keeps the keyboard; nothing reached the xterm"

# The right password, typed while the wrong one was checked, waited in the
# window: Return alone opens the drawer; the panel has the keyboard at
# once: letters typed right after Return land in its search field, not in
# the xterm.
xdotool key Return type --delay 5 "abc"
e2e_wait 100 prompt_gone || e2e_fail "the password window stayed after the right password"
e2e_check "the panel is open on the drawer" hud_shown
e2e_wait 50 focus_on_hud || e2e_fail "the unlocked panel has not the keyboard"
sleep 0.5
expect_nothing_leaked "after the right password"
e2e_screenshot e2e-lock-unlocked
echo "ok: the right password unlocks and the panel has the keyboard"
xdotool key Escape
e2e_wait 50 hud_gone || e2e_fail "Escape did not close the panel"

# Locked from the tray, from the xterm: the hot key opens the panel and asks.
# pelk records whether it is locked in its settings, within a second.
left_locked() { grep -qx "appLock.leftLocked=$1" "$XDG_CONFIG_HOME/pelk/pelk.conf"; }
e2e_wait 50 left_locked false || e2e_fail "pelk did not record that the right password unlocked it"
e2e_menu_click "Lock pelk"
e2e_wait 50 left_locked true || e2e_fail "Lock pelk in the tray menu did not lock pelk"
xdotool windowactivate --sync "$term"
xdotool key alt+space
e2e_wait 50 hud_shown || e2e_fail "the hot key did not open the locked panel"
expect_prompt "the hot key"
wrong_password_then_typing_on "the hot key" "qwertyuiop" return
echo "ok: from the hot key too, a wrong password leaves the keyboard with the password window"

# Escape cancels: the window and the locked panel close, and the keyboard
# goes back to the xterm (what is typed now is meant for it).
xdotool key Escape
e2e_wait 50 prompt_gone || e2e_fail "Escape did not close the password window"
e2e_wait 50 hud_gone || e2e_fail "Escape in the password window did not close the locked panel"
e2e_wait 50 focus_on "$term" || e2e_fail "the keyboard did not go back to the xterm"
expect_nothing_leaked "after Escape"
echo "ok: Escape gives the keyboard back to the xterm"

e2e_menu_click "Quit pelk"
e2e_wait_exit "$e2e_pid"
e2e_check "Quit exits 0" [ "$e2e_status" = 0 ]
