#!/usr/bin/env bash
# pelk in a KDE Plasma Wayland session: a headless KWin (--virtual) with its
# XWayland, the key-binding daemon and the desktop portal with KDE's
# backend on a private session bus. pelk starts on xcb through XWayland,
# binds its chords through the portal's GlobalShortcuts, and Alt+Space
# pressed through KWin's fake-input protocol, as a keyboard would, opens the
# panel holding the keyboard, over a native Wayland window too, as does the
# wheel turned down at the top edge; a title typed the same way and Return
# copy the sample's value, which a Wayland client reads with wl-paste.
# Where the desktop binds no key, the script checks that pelk says so and
# opens the panel by a second launch instead.
# Without KWin, its portal or the Wayland tools it skips (77): they are
# large, and only `scripts/setup --wayland` installs them. With them but
# without the test's key presser (tests/bin/pelk_fake_input, built with
# the tests wherever KWin's fake-input protocol is installed) it fails and
# says what is missing: without the presser every key would go around the
# compositor.
set -uo pipefail
pelk=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/harness.bash"
kde_portal=/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde
for tool in kwin_wayland Xwayland kglobalaccel5 wl-paste xdotool xclip /usr/libexec/xdg-desktop-portal "$kde_portal"; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
presser="$(cd "$(dirname "$pelk")/../tests/bin" && pwd)/pelk_fake_input"
if [[ ! -x $presser ]]; then
  # The note is the last build's; what is missing now decides what to say,
  # since `scripts/setup --wayland` may have run since.
  missing_now=$(cmake -DCHECK=ON -P "$here/../doubles/app/fake-input/build.cmake" 2>&1) || missing_now=unknown
  if [[ -z $missing_now ]]; then
    echo "FAILED: KWin and what the test's key presser needs are here, but the presser $presser is not:" \
      "build the tests again (ninja pelk_fake_input)"
  elif [[ $missing_now == unknown ]]; then
    echo "FAILED: KWin is here but the test's key presser $presser is not:" \
      "$(cat "$presser.missing" 2>/dev/null || echo "build the tests again (ninja pelk_fake_input)")"
  else
    echo "FAILED: KWin is here but the test's key presser $presser is not built: $missing_now;" \
      "scripts/setup --wayland installs them, then build the tests again"
  fi
  exit 1
fi

if [[ -z ${E2E_WAYLAND_INNER:-} ]]; then
  # Debian gives kwin_wayland a file capability (CAP_SYS_RESOURCE) that a
  # container may not grant; a copy runs without it. KWin offers its fake
  # input only to programs a desktop file vouches for; this private KWin
  # offers it to the test's key presser too.
  kwin() {
    cp "$(command -v kwin_wayland)" "$e2e_work/kwin_wayland"
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 "$e2e_work/kwin_wayland" --virtual --xwayland --socket pelk-wayland \
      --width 1440 --height 900 --exit-with-session "bash $0 $pelk"
  }
  e2e_wayland_session KDE kwin
fi

# The inner run, inside KWin's session.
e2e_wayland_inner portal-kde portal kglobalaccel

e2e_start_services

kglobalaccel5 >"$e2e_work/kglobalaccel.log" 2>&1 &
e2e_pids+=("$!")
QT_QPA_PLATFORM=wayland "$kde_portal" >"$e2e_work/portal-kde.log" 2>&1 &
e2e_pids+=("$!")
# The frontend starts after KDE's backend owns its name: starting it on
# demand would leave out the Wayland platform it needs.
e2e_wait 200 e2e_name_owned org.freedesktop.impl.portal.desktop.kde || e2e_fail "KDE's portal backend did not start"
/usr/libexec/xdg-desktop-portal >"$e2e_work/portal.log" 2>&1 &
e2e_pids+=("$!")
portal_version() {
  dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
    org.freedesktop.DBus.Properties.Get string:org.freedesktop.portal.GlobalShortcuts string:version 2>/dev/null \
    | sed -n 's/.*uint32 \([0-9]*\).*/\1/p'
}
has_portal() { [[ -n $(portal_version) ]]; }
e2e_wait 200 has_portal || e2e_fail "the portal offers no GlobalShortcuts"
echo "ok: the portal offers GlobalShortcuts version $(portal_version)"

e2e_wayland_start_pelk "$pelk"
e2e_wait 100 e2e_logged "global hot keys: the desktop portal" || e2e_fail "pelk did not choose the portal"
answered() { grep -q "bound by the desktop to\|could not register Alt+Space: refused" "$e2e_err"; }
e2e_wait 200 answered || e2e_fail "the portal did not answer"
grep "global hot keys\|the desktop\|XWayland\|could not register" "$e2e_err"
echo "ok: pelk runs on XWayland and the portal answered"

# The component the portal filed pelk's shortcuts under, if any.
component() {
  dbus-send --session --print-reply --dest=org.kde.kglobalaccel /kglobalaccel \
    org.kde.KGlobalAccel.allComponents 2>/dev/null | sed -n 's/.*object path "\(.*\)"/\1/p' \
    | while read -r path; do
        if dbus-send --session --print-reply --dest=org.kde.kglobalaccel "$path" \
          org.kde.kglobalaccel.Component.shortcutNames 2>/dev/null | grep -q '"panel"'; then
          echo "$path"
        fi
      done | head -1
}
path=$(component)
if grep -q "bound by the desktop to" "$e2e_err"; then
  [[ -n $path ]] || e2e_fail "pelk says bound, but kglobalaccel holds no panel shortcut"
  echo "ok: kglobalaccel holds the panel shortcut under $path"
  # Alt+Space as a keyboard gives it to the compositor: KWin matches it to
  # the shortcut, kglobalaccel tells the portal, which sends Activated.
  open_panel() { "$presser" chord 56 57; }
  how="Alt+Space pressed through the compositor"
else
  # A desktop that binds no key of its own accord (a chord taken, or the
  # user asked to choose one in its settings): until one is chosen pelk
  # must say the chord is not available, and the panel opens from the tray
  # or a second launch.
  e2e_check "pelk says the portal bound no key for the panel" \
    grep -q "could not register Alt+Space: refused" "$e2e_err"
  open_panel() { "$pelk" 2>>"$e2e_err"; }
  how="a second launch"
fi
hud_shown() { e2e_window_shown "pelk HUD"; }
hud_gone() { e2e_window_gone "pelk HUD"; }
# The launch opens the panel: close it with the shortcut first.
e2e_wait 100 hud_shown || e2e_fail "the launch did not open the panel"
e2e_wait 50 e2e_hud_holds_keyboard || e2e_fail "the launch's panel does not hold the keyboard"
"$presser" chord 1
e2e_wait 50 hud_gone || e2e_fail "Escape did not close the launch's panel"
echo "ok: Escape closes the panel"

# The user is in another program: a native Wayland window holds the
# keyboard when the chord comes.
mkdir -p "$e2e_work/drops"
sleep 600 | QT_QPA_PLATFORM=wayland "$e2e_bin/pelk_drop_receiver" "$e2e_work/drops" 0 0 1440 900 \
  >"$e2e_work/other.log" 2>&1 &
e2e_pids+=("$!")
other_ready() { grep -q "^ready" "$e2e_work/other.log"; }
other_active() { grep -q "^active" "$e2e_work/other.log"; }
e2e_wait 100 other_ready || e2e_fail "the other program's Wayland window did not show"
e2e_wait 100 other_active || e2e_fail "the other program's Wayland window did not get the keyboard"
echo "ok: a native Wayland window holds the keyboard"
# The window covers the top edge: the wheel turned down there opens the
# panel all the same.
"$presser" scroll 700 0 3
e2e_wait 30 hud_shown || e2e_fail "scrolling down at the top edge over a Wayland window did not open the panel"
e2e_wait 50 e2e_hud_holds_keyboard || e2e_fail "the panel the top edge opened does not hold the keyboard"
"$presser" chord 1
e2e_wait 50 hud_gone || e2e_fail "Escape did not close the panel the top edge opened"
echo "ok: scrolling down at the top edge over a Wayland window opens the panel"
open_panel
e2e_wait 50 hud_shown || e2e_fail "$how did not open the panel"
hud=$(e2e_window "pelk HUD")
# Placed by the compositor now, but where pelk asked: at the top edge.
top=$(xdotool getwindowgeometry "$hud" | sed -n 's/.*Position: [0-9-]*,\([0-9-]*\).*/\1/p')
[[ $top == 0 ]] || e2e_fail "the panel is not at the top edge: $(xdotool getwindowgeometry "$hud")"
echo "ok: the panel sits at the top edge ($(xdotool getwindowgeometry "$hud" | tr -s ' \n' ' '))"
focus_on() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
if e2e_wait 30 focus_on "$hud"; then
  echo "ok: $how opens the panel holding XWayland's keyboard focus"
else
  echo "note: $how opens the panel, but XWayland's focus is $(xdotool getwindowfocus 2>&1), not the panel $hud"
fi
e2e_wait 50 e2e_hud_still || e2e_fail "the panel $how opened kept changing on the screen"
looks=$(e2e_hud_looks)
"$presser" type "Passport No" || e2e_fail "KWin took no typing from the key presser"
echo "typing through the compositor (KWin's fake input)"
# The list follows the query on the next turns of pelk's event loop.
e2e_wait 100 e2e_hud_changed_from "$looks" || e2e_fail "the panel did not show the search for \"Passport No\""
"$presser" chord 28
clipboard_is() { [[ $(timeout 1 wl-paste --no-newline 2>/dev/null) == "$1" ]]; }
x_clipboard_is() { [[ $(xclip -selection clipboard -o 2>/dev/null) == "$1" ]]; }
e2e_wait 50 x_clipboard_is 123456789 || e2e_fail "the X clipboard holds '$(xclip -selection clipboard -o 2>&1)', not the passport number"
echo "ok: Return copies the passport number to XWayland's CLIPBOARD"
e2e_wait 50 hud_gone || e2e_fail "the panel did not close after the copy"
echo "ok: the panel closes after the copy"
# KWin 5.27 offers the data-control protocol (zwlr_data_control_manager_v1,
# version 2; with its permission checks on or off), so wl-paste reads the
# selection without a surface or the keyboard focus. KWin carries an X
# selection to Wayland clients only from the focused X client: this read
# is what shows the copy reached them.
e2e_wait 15 clipboard_is 123456789 \
  || e2e_fail "a Wayland client reads '$(timeout 1 wl-paste --no-newline 2>&1)' from the clipboard, not the passport number"
echo "ok: Return copies, and a Wayland client reads it with wl-paste"

kill "$e2e_pid"
e2e_wait_exit "$e2e_pid"
echo "passed"
finish 0
