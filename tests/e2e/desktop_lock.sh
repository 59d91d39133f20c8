#!/usr/bin/env bash
# The app lock as a user with a login password meets it, an xterm in front:
# PAM under pam_wrapper (pam_matrix and a password file of the test's own).
# The launch opens the locked panel and its password window at once, in
# front; a wrong password and Return close the window, and the keyboard is
# the panel's again, not the xterm's. Return on the panel then opens a
# password window that shows, in front, and waits for typing (no failure
# before anything was typed); the right password opens the drawer. Locked
# again from the tray, the hot key from the xterm does the same.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
wrapper=""
for candidate in /usr/lib/x86_64-linux-gnu/libpam_wrapper.so /usr/lib/*/libpam_wrapper.so /usr/lib64/libpam_wrapper.so; do
  [[ -f $candidate ]] && { wrapper=$candidate; break; }
done
matrix="$(dirname "$wrapper")/pam_wrapper/pam_matrix.so"
[[ -n $wrapper && -f $matrix ]] || { echo "skipped: pam_wrapper is not installed"; exit 77; }
for tool in xterm; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
e2e_desktop_test "$pelk"

# The lock on, and the login password "right horse" for pelk's PAM service.
mkdir -p "$XDG_CONFIG_HOME/pelk" "$e2e_work/pam"
printf '[General]\nappLockEnabled=true\n' >"$XDG_CONFIG_HOME/pelk/pelk.conf"
printf '%s:right horse:pelk\n%s:right horse:common-auth\n' "$(id -un)" "$(id -un)" >"$e2e_work/pam/passdb"
# pelk asks the service "pelk", else "common-auth", whichever the system has.
for service in pelk common-auth; do
  printf 'auth required %s passdb=%s\n' "$matrix" "$e2e_work/pam/passdb" >"$e2e_work/pam/$service"
done
# Only pelk runs under the wrapper, not the tools that drive it.
launcher="$e2e_work/pelk-under-pam"
printf '#!/bin/sh\nLD_PRELOAD=%s PAM_WRAPPER=1 PAM_WRAPPER_SERVICE_DIR=%s exec %s "$@"\n' \
  "$wrapper" "$e2e_work/pam" "$pelk" >"$launcher"
chmod +x "$launcher"

e2e_start_previous_app
xdotool windowactivate --sync "$term"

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
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  sleep 0.2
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

# With the lock on, the launch opens the locked panel and asks at once.
e2e_wait 100 hud_shown || e2e_fail "the launch did not open the locked panel"
expect_prompt "at launch"
e2e_screenshot e2e-lock-asking
xdotool type --delay 30 "wrong horse"
xdotool key Return
e2e_wait 100 prompt_gone || e2e_fail "the password window stayed after a wrong password"
e2e_check "the panel stays after a wrong password" hud_shown
e2e_wait 50 focus_on_hud || e2e_fail "after a wrong password the keyboard is on $(xdotool getwindowfocus), not the panel $(e2e_window "pelk HUD")"
sleep 0.5
e2e_screenshot e2e-lock-wrong-password
e2e_check "the keyboard stays with the panel" focus_on_hud
echo "ok: after a wrong password the panel holds the keyboard"

# Return on the panel asks again; the right password opens the drawer.
xdotool key Return
expect_prompt "Return on the locked panel"
e2e_screenshot e2e-lock-asking-again
xdotool type --delay 30 "right horse"
xdotool key Return
e2e_wait 100 prompt_gone || e2e_fail "the password window stayed after the right password"
e2e_check "the panel is open on the drawer" hud_shown
e2e_wait 50 focus_on_hud || e2e_fail "the unlocked panel has not the keyboard"
echo "ok: Return asks again and the right password unlocks"
xdotool key Escape
e2e_wait 50 hud_gone || e2e_fail "Escape did not close the panel"

# Locked from the tray, from the xterm: the hot key opens the panel and asks.
e2e_menu_click "Lock pelk"
sleep 0.5
xdotool windowactivate --sync "$term"
xdotool key alt+space
e2e_wait 50 hud_shown || e2e_fail "the hot key did not open the locked panel"
expect_prompt "the hot key"
xdotool type --delay 30 "wrong horse"
xdotool key Return
e2e_wait 100 prompt_gone || e2e_fail "the password window stayed after a wrong password"
e2e_wait 50 focus_on_hud || e2e_fail "after a wrong password the keyboard is on $(xdotool getwindowfocus), not the panel $(e2e_window "pelk HUD")"
echo "ok: from the hot key too, the panel holds the keyboard after a wrong password"
xdotool key Escape
e2e_wait 50 hud_gone || e2e_fail "Escape did not close the locked panel"
e2e_wait 50 focus_on "$term" || e2e_fail "the keyboard did not go back to the xterm"

e2e_menu_click "Quit pelk"
e2e_wait_exit "$e2e_pid"
e2e_check "Quit exits 0" [ "$e2e_status" = 0 ]
