#!/usr/bin/env bash
# pelk in a GNOME Wayland session as far as Debian 12 carries it: a headless
# Mutter 43 with its XWayland and the desktop portal on a private session
# bus. Mutter 43 offers no GlobalShortcuts portal and X key grabs see only
# X clients, so pelk must run on xcb, say that the chord is not available
# (log, tray menu) rather than promise it, and still open from a second
# launch, take typed keys and copy.
# Without Mutter, the portal or the Wayland tools it skips (77): they are
# large, and only `scripts/setup --wayland` installs them.
set -uo pipefail
pelk=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/harness.bash"
for tool in mutter Xwayland xdotool xclip /usr/libexec/xdg-desktop-portal; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done

if [[ -z ${E2E_WAYLAND_INNER:-} ]]; then
  mutter_session() {
    mutter --headless --wayland --virtual-monitor 1440x900 --wayland-display pelk-mutter -- bash "$0" "$pelk"
  }
  e2e_wayland_session GNOME mutter_session
fi

# The inner run, inside Mutter's session (which starts XWayland for the
# first X client and sets DISPLAY).
e2e_wayland_inner portal

e2e_start_services
/usr/libexec/xdg-desktop-portal >"$e2e_work/portal.log" 2>&1 &
e2e_pids+=("$!")
e2e_wait 200 e2e_name_owned org.freedesktop.portal.Desktop || e2e_fail "the portal did not start"
echo "ok: the portal runs"

e2e_wayland_start_pelk "$pelk"
e2e_wait 100 e2e_logged "global hot keys: none (session wayland, no GlobalShortcuts portal" \
  || e2e_fail "pelk did not say that no backend binds keys here"
e2e_wait 100 e2e_logged "could not register Alt+Space" || e2e_fail "pelk did not say the chord is not available"
grep "global hot keys\|XWayland\|could not register" "$e2e_err"
echo "ok: pelk runs on XWayland and says the chord is not available"

# Choosing another chord would fail the same way: the tray menu names no
# chord and sends nobody to Settings for one.
menu=$(e2e_menu_rows "$e2e_item")
if grep -q "Alt+\|Settings)" <<<"$menu"; then e2e_fail "the tray menu offers a chord: $menu"; fi
echo "ok: the tray menu names no chord ($(grep -m1 -i "open pelk" <<<"$menu"))"

hud_shown() { e2e_window_shown "pelk HUD"; }
hud_gone() { e2e_window_gone "pelk HUD"; }
# Mutter hands a newly shown window the keyboard in its own time.
focus_on() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
hud_has_keyboard() { local hud; hud=$(e2e_window "pelk HUD") && focus_on "$hud"; }
no_keyboard() { e2e_fail "the panel did not get the keyboard (the focus is $(xdotool getwindowfocus 2>&1))"; }
e2e_wait 100 hud_shown || e2e_fail "the launch did not open the panel"
e2e_wait 50 hud_has_keyboard || no_keyboard
xdotool key Escape
e2e_wait 50 hud_gone || e2e_fail "Escape did not close the panel"
"$pelk" 2>>"$e2e_err"
e2e_wait 50 hud_shown || e2e_fail "a second launch did not open the panel"
echo "ok: a second launch opens the panel"
e2e_wait 50 hud_has_keyboard || no_keyboard
e2e_wait 50 e2e_hud_still || e2e_fail "the panel a second launch opened kept changing on the screen"
looks=$(e2e_hud_looks)
xdotool type --delay 40 "Passport No"
# The list follows the query on the next turns of pelk's event loop, which
# a loaded machine may hold back.
e2e_wait 100 e2e_hud_changed_from "$looks" || e2e_fail "the panel did not show the search for \"Passport No\""
xdotool key Return
x_clipboard_is() { [[ $(xclip -selection clipboard -o 2>/dev/null) == "$1" ]]; }
e2e_wait 50 x_clipboard_is 123456789 || e2e_fail "the clipboard holds '$(xclip -selection clipboard -o 2>&1)', not the passport number"
echo "ok: typed keys reach the panel and Return copies"

kill "$e2e_pid"
e2e_wait_exit "$e2e_pid"
echo "passed"
finish 0
