#!/usr/bin/env bash
# The programs pelk starts run in the user's environment, not pelk's. In a
# Wayland session with XWayland pelk runs on xcb; a link opened from a field
# (Qt's opening of a URL) and an attachment opened (pelk's own xdg-open) must
# still see QT_QPA_PLATFORM as the user left it, here unset, or a Qt viewer
# opened from the panel would run on XWayland too.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
e2e_desktop_test "$pelk"

opened="$e2e_work/opened"
fake="$e2e_work/bin"; mkdir -p "$fake"
cat >"$fake/xdg-open" <<SH
#!/bin/sh
echo "\$1 QT_QPA_PLATFORM=\${QT_QPA_PLATFORM-unset}" >>"$opened"
SH
chmod +x "$fake/xdg-open"
# A Wayland display name with nothing behind it and Xvfb answering: pelk
# chooses xcb, as under XWayland. There is no portal, so no global key: a
# second launch brings the panel forward.
unset QT_QPA_PLATFORM
export WAYLAND_DISPLAY=pelk-test-no-compositor PATH="$fake:$PATH"
e2e_launch_pelk "$pelk" || e2e_fail "$e2e_launch_failure"
e2e_check "pelk chose xcb itself" e2e_logged "running on xcb through XWayland"
# Read again on each try of a wait: the stand-in xdg-open writes its line
# whenever pelk gets to it.
opened_at_least() { [[ -f $opened && $(wc -l <"$opened") -ge $1 ]]; }
hud_shown() { e2e_window_shown "pelk HUD"; }

# Typing waits for the panel to hold the keyboard: on a busy machine the
# panel was shown a while before openbox gave it the keyboard, and the
# letters typed meanwhile went nowhere.
e2e_wait 100 hud_shown || e2e_fail "the first launch did not show the panel"
e2e_wait 100 e2e_hud_holds_keyboard || e2e_fail "the first launch's panel did not take the keyboard"
e2e_wait 50 e2e_hud_still || e2e_fail "the first launch's panel kept changing"
looks=$(e2e_hud_looks)
xdotool type --delay 30 "Phone"
e2e_wait 100 e2e_hud_changed_from "$looks" || e2e_fail "the panel did not show the search for \"Phone\""
xdotool key ctrl+o
e2e_wait 100 opened_at_least 1 || e2e_fail "the phone field's link was not opened"
e2e_check "Qt's opening of a link: the child keeps the user's platform" grep -q '^tel:.* QT_QPA_PLATFORM=unset$' "$opened"

"$pelk" 2>>"$e2e_err"
e2e_wait 100 hud_shown || e2e_fail "a second launch did not bring the panel forward"
e2e_wait 100 e2e_hud_holds_keyboard || e2e_fail "the panel a second launch brought forward did not take the keyboard"
e2e_wait 50 e2e_hud_still || e2e_fail "the panel a second launch brought forward kept changing"
looks=$(e2e_hud_looks)
xdotool key ctrl+a
xdotool type --delay 30 "Passport"
e2e_wait 100 e2e_hud_changed_from "$looks" || e2e_fail "the panel did not show the search for \"Passport\""
# The field first, then the scan attached to the card.
looks=$(e2e_hud_looks)
xdotool key Down
e2e_wait 100 e2e_hud_changed_from "$looks" || e2e_fail "Down did not move to the card's next row"
xdotool key ctrl+o
e2e_wait 100 opened_at_least 2 || e2e_fail "the attachment was not opened: $(cat "$opened")"
e2e_check "pelk's own xdg-open: the child keeps the user's platform" \
  grep -q '/Passport scan.png QT_QPA_PLATFORM=unset$' "$opened"

kill -TERM "$e2e_pid"; e2e_wait_exit "$e2e_pid"
e2e_check "SIGTERM exits 0" [ "$e2e_status" = 0 ]
echo "passed"
