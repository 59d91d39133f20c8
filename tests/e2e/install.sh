#!/usr/bin/env bash
# pelk as installed: `cmake --install` into a staging folder puts a valid
# menu entry, the icon in every size and the PAM service file in place; the
# installed binary starts on a desktop and quits; and the login item's
# autostart entry names an installed pelk, both from the installed binary
# and from the one in the build folder.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
for tool in desktop-file-validate identify; do
  if ! command -v "$tool" >/dev/null; then echo "skipped: $tool is missing"; exit 77; fi
done
build="$(cd "$(dirname "$pelk")/.." && pwd)"
e2e_desktop_test "$pelk"

stage="$e2e_work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$e2e_work/install.log" 2>&1 \
  || e2e_fail "cmake --install failed: $(cat "$e2e_work/install.log")"
installed="$stage/usr/bin/pelk"
e2e_check "the binary is installed" [ -x "$installed" ]
# Where the installed pelk looks for the module that draws PDF pages.
e2e_check "the PDF module is installed beside it" \
  bash -c 'ls "$1"/../lib*/pelk/pdf-pages.so "$1"/../lib/*/pelk/pdf-pages.so 2>/dev/null | grep -q .' _ "$(dirname "$installed")"

entry="$stage/usr/share/applications/pelk.desktop"
e2e_check "the menu entry is installed" [ -f "$entry" ]
validation=$(desktop-file-validate "$entry" 2>&1)
e2e_check "the menu entry is valid${validation:+: $validation}" [ -z "$validation" ]
e2e_check "the menu entry starts the installed binary" grep -qx 'Exec=/usr/bin/pelk' "$entry"
e2e_check "the menu entry names the icon" grep -qx 'Icon=pelk' "$entry"

icons="$stage/usr/share/icons/hicolor"
e2e_check "the scalable icon is an SVG" grep -q '<svg' "$icons/scalable/apps/pelk.svg"
for size in 16 22 24 32 48 64 128 256; do
  png="$icons/${size}x$size/apps/pelk.png"
  e2e_check "the $size px icon is $size px square" [ "$(identify -format '%m %wx%h' "$png" 2>/dev/null)" = "PNG ${size}x$size" ]
  # Mostly covered: the plate is drawn, not an empty picture of the right size.
  coverage=$(convert "$png" -alpha extract -format '%[fx:mean]' info: 2>/dev/null)
  e2e_check "the $size px icon is drawn ($coverage of it covered)" awk -v c="${coverage:-0}" 'BEGIN { exit !(c > 0.6) }'
done

e2e_check "the PAM service file includes common-auth" grep -qx '@include common-auth' "$stage/etc/pam.d/pelk"

autostart="$XDG_CONFIG_HOME/autostart/co.brenvale.pelk.desktop"
autostart_written() { [[ -f $autostart ]]; }

# Starts $1, turns the login item on in the settings window, and quits it.
login_item_from() {
  e2e_start_pelk "$1"
  # A first launch opens the panel for the guide; the hot key closes it.
  e2e_close_launch_hud
  e2e_menu_click "Settings"
  e2e_wait 100 e2e_window_shown "General — pelk" || e2e_fail "the settings window did not open"
  local settings; settings=$(e2e_window "General — pelk")
  e2e_settle_window "$settings" "the settings window"
  # "Open pelk at login", in the "Start at login" group.
  xdotool mousemove --window "$settings" 333 440 click 1
  e2e_wait 50 autostart_written || { e2e_screenshot e2e-install-settings; e2e_fail "no autostart entry was written"; }
  kill -TERM "$e2e_pid"
  e2e_wait_exit "$e2e_pid"
  e2e_check "pelk quit with status 0" [ "$e2e_status" = 0 ]
}

login_item_from "$installed"
e2e_check "the installed pelk's login item starts it" grep -qx "Exec=\"$installed\" --autostart" "$autostart"

rm -f "$autostart"
configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")
login_item_from "$pelk"
e2e_check "the build folder's login item starts the pelk installed under $configured" \
  grep -qx "Exec=\"$configured/bin/pelk\" --autostart" "$autostart"

if [[ -s $e2e_err ]]; then e2e_fail "pelk wrote to standard error"; fi
echo "passed"
