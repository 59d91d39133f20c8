# Shared by the end-to-end scripts (sourced, not run): a private X server and
# private XDG folders, so a run never touches the user's own desktop or data;
# and, for the tests of the whole desktop, a private session bus with an
# unlocked keyring, openbox, a private system bus with a stand-in logind and
# a stand-in tray watcher. Scripts run in parallel: nothing here is shared.

e2e_folders=()
e2e_pids=()

e2e_start_x() {
  local display_fd
  exec {display_fd}<> <(:)
  # -noreset: a client leaving (xdotool, xclip) must not reset the server.
  # A script may set e2e_screen_size ("1280x720") for a smaller screen.
  Xvfb -displayfd "$display_fd" -screen 0 "${e2e_screen_size:-1440x900}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  e2e_xvfb=$!
  local number=""
  read -r -t 20 -u "$display_fd" number || true
  exec {display_fd}>&-
  if [[ -z $number ]]; then echo "Xvfb did not start"; exit 1; fi
  export DISPLAY=":$number"
  export QT_QPA_PLATFORM=xcb
  export QT_MESSAGE_PATTERN='%{if-critical}Qt-CRITICAL **: %{endif}%{if-fatal}Qt-CRITICAL **: %{endif}%{if-category}%{category}: %{endif}%{message}'
  for v in XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR; do
    local d; d=$(mktemp -d); chmod 700 "$d"; e2e_folders+=("$d"); export "$v=$d"
  done
}

# A GLib, libsecret or Qt CRITICAL line from pelk is an assertion failing
# inside a library pelk called wrongly (a keyring used from two threads at
# once wrote four of them before a launch said its key was missing): every
# script fails on one, whatever it checked. Qt marks its criticals through
# the pattern set in e2e_start_x.
e2e_criticals() {
  [[ -n ${e2e_err:-} && -s $e2e_err ]] || return 1
  grep -E -- '-CRITICAL \*\*' "$e2e_err"
}

e2e_cleanup() {
  local pid critical=0
  if e2e_criticals >/dev/null; then
    critical=1
    echo "FAILED: pelk wrote CRITICAL lines:"
    e2e_criticals | head -20
  fi
  for pid in "${e2e_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [[ -n ${e2e_xvfb:-} ]] && kill "$e2e_xvfb" 2>/dev/null || true
  # What the private buses started on demand outlives them.
  "$(dirname "${BASH_SOURCE[0]}")/../../scripts/stop-strays" "${e2e_folders[@]}"
  # The document portal mounts its folder in the runtime folder.
  local folder
  for folder in "${e2e_folders[@]}"; do
    if mountpoint -q "$folder/doc" 2>/dev/null; then
      fusermount3 -uz "$folder/doc" 2>/dev/null || fusermount -uz "$folder/doc" 2>/dev/null || true
    fi
  done
  if ((critical)); then
    [[ -n ${E2E_WAYLAND_INNER:-} && -d ${e2e_work:-} ]] && echo 1 >"$e2e_work/status"
    ((${#e2e_folders[@]})) && rm -rf "${e2e_folders[@]}"
    exit 1
  fi
  ((${#e2e_folders[@]})) && rm -rf "${e2e_folders[@]}" || true
}

e2e_fail() {
  echo "FAILED: $*"
  if [[ -n ${e2e_err:-} && -s $e2e_err ]]; then echo "--- pelk's standard error"; cat "$e2e_err"; fi
  if [[ -n ${E2E_WAYLAND_INNER:-} ]]; then
    local log
    for log in "${e2e_inner_logs[@]}"; do
      if [[ -s $e2e_work/$log.log ]]; then echo "--- $log"; tail -15 "$e2e_work/$log.log"; fi
    done
    finish 1
  fi
  exit 1
}

# Waits up to $1 tenths of a second for the command after it to succeed,
# running it again each tenth. The shell expands the words once, before the
# wait starts: a condition that must be read again is a command or a
# function (`e2e_wait 100 opened_at_least 1`, never
# `e2e_wait 100 test "$(lines)" -ge 1`, which tests one number a hundred
# times). A comparison handed over as words is refused here, and
# scripts/check-e2e-waits refuses the shape in the scripts' text.
e2e_wait() {
  local tenths=$1; shift
  local i
  if [[ ${1:-} == test || ${1:-} == "[" ]]; then
    for i in "${@:2}"; do
      case $i in
        -eq | -ne | -lt | -le | -gt | -ge | = | == | !=)
          e2e_fail "e2e_wait was handed \"$*\", values read once before it began: wait on a function that reads them again" ;;
      esac
    done
  fi
  for ((i = 0; i < tenths; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

# A private bus from the session configuration; prints its address.
e2e_bus() {
  local out; out=$(mktemp -p "$e2e_work")
  dbus-daemon --config-file=/usr/share/dbus-1/session.conf --fork --print-address=1 --print-pid=1 >"$out"
  e2e_pids+=("$(sed -n 2p "$out")")
  sed -n 1p "$out"
}

# A program whose standard input is a pipe the test writes to (it quits when
# the pipe closes) and whose output goes to a file; waits for "ready".
# Sets e2e_<name>_in (a descriptor) and e2e_<name>_out (the file).
e2e_fake() {
  local name=$1; shift
  local fifo="$e2e_work/$name.in" out="$e2e_work/$name.out"
  mkfifo "$fifo"
  "$@" <"$fifo" >"$out" 2>&1 &
  e2e_pids+=("$!")
  local fd; exec {fd}>"$fifo"
  printf -v "e2e_${name}_in" '%s' "$fd"
  printf -v "e2e_${name}_out" '%s' "$out"
  e2e_wait 100 grep -q '^ready' "$out" || e2e_fail "$name did not start: $(cat "$out")"
}

# The keyring, the stand-in logind and the stand-in tray, on the buses and
# the X display already exported; needs e2e_bin and e2e_work.
e2e_start_services() {
  # In a fresh data folder --unlock makes the "login" keyring, unlocked
  # and the default collection.
  local keyring
  keyring=$(printf "pelk-test\n" | gnome-keyring-daemon --unlock --components=secrets) || e2e_fail "no keyring"
  eval "$keyring"
  [[ -n ${GNOME_KEYRING_PID:-} ]] && e2e_pids+=("$GNOME_KEYRING_PID")
  e2e_wait 200 e2e_default_collection || e2e_fail "the keyring has no default collection"
  e2e_fake logind "$e2e_bin/pelk_fake_logind" --bus "$DBUS_SYSTEM_BUS_ADDRESS"
  # A script may set e2e_tray=xembed for a tray of the older kind (tint2,
  # trayer): the icon is then a window, the menu one of pelk's QMenus.
  if [[ ${e2e_tray:-} == xembed ]]; then
    e2e_fake tray "$e2e_bin/pelk_fake_xembed_tray"
  else
    e2e_fake tray "$e2e_bin/pelk_fake_tray_watcher"
  fi
}

# Everything pelk meets on a desktop: call once, after e2e_start_x.
e2e_start_desktop() {
  local pelk=$1
  e2e_bin="$(cd "$(dirname "$pelk")/../tests/bin" && pwd)"
  e2e_work=$(mktemp -d); e2e_folders+=("$e2e_work")
  export HOME="$e2e_work/home"; mkdir -p "$HOME"
  export DBUS_SESSION_BUS_ADDRESS; DBUS_SESSION_BUS_ADDRESS=$(e2e_bus)
  export DBUS_SYSTEM_BUS_ADDRESS; DBUS_SYSTEM_BUS_ADDRESS=$(e2e_bus)
  e2e_start_services
  # A script may set e2e_openbox_rc to run under another configuration. The
  # path is made whole: openbox reads a relative one from elsewhere, falls
  # back to its own defaults and takes Alt+Space for its window menu.
  # openbox names itself on the root window about 0.1 s before it takes the
  # keys of its configuration (a pelk started in between gets Alt+Space
  # under openbox's own); the command it runs once started says it is whole.
  openbox --config-file "${e2e_openbox_rc:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/openbox-rc.xml}" \
    --startup "touch $e2e_work/openbox-started" >/dev/null 2>&1 &
  e2e_pids+=("$!")
  e2e_wait 100 test -e "$e2e_work/openbox-started" || e2e_fail "openbox did not start"
  e2e_wait 50 xprop -root _NET_SUPPORTING_WM_CHECK || e2e_fail "openbox did not start"
  e2e_err="$e2e_work/pelk.err"
  e2e_screens="$(cd "$(dirname "$pelk")/.." && pwd)/tests/screenshots"
  mkdir -p "$e2e_screens"
}

e2e_default_collection() {
  dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
    org.freedesktop.Secret.Service.ReadAlias string:default 2>/dev/null | grep -q 'object path "/org/freedesktop/secrets/collection/'
}

# Starts pelk; waits until its tray item registered. Sets e2e_pid and
# e2e_item (the item's bus name).
e2e_start_pelk() {
  local pelk=$1
  local before; before=$(grep -c '^item ' "$e2e_tray_out" || true)
  "$pelk" 2>>"$e2e_err" &
  e2e_pid=$!
  e2e_wait 200 e2e_item_count_above "$before" || e2e_fail "pelk's tray item did not appear"
  e2e_item=$(grep '^item ' "$e2e_tray_out" | tail -1 | cut -d' ' -f2)
}

# Starts pelk as at login (--autostart) with a service manager's notice
# socket, and waits until it says its launch is over (READY=1, sent once the
# drawer is open) or it says the drawer did not open. Sets e2e_pid; returns
# non-zero, with e2e_launch_failure saying why, when the launch did not open
# the drawer within 60 s.
e2e_launch_pelk() {
  local pelk=$1 sock="$e2e_work/notify.sock" ready="$e2e_work/ready" i
  rm -f "$sock" "$ready"
  python3 - "$sock" >"$ready" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
while b"READY=1" not in s.recv(4096).split(b"\n"):
    pass
print("ready", flush=True)
PY
  local listener=$!
  e2e_pids+=("$listener")
  e2e_wait 50 test -S "$sock" || e2e_fail "the notice socket did not open"
  local failures; failures=$(grep -c 'the drawer did not open' "$e2e_err" 2>/dev/null || true)
  NOTIFY_SOCKET=$sock "$pelk" --autostart 2>>"$e2e_err" &
  e2e_pid=$!
  e2e_launch_failure=""
  for ((i = 0; i < 600; i++)); do
    if grep -q ready "$ready" 2>/dev/null; then return 0; fi
    if [[ $(grep -c 'the drawer did not open' "$e2e_err" 2>/dev/null || true) -gt ${failures:-0} ]]; then
      e2e_launch_failure=$(grep 'the drawer did not open' "$e2e_err" | tail -1); break
    fi
    if ! kill -0 "$e2e_pid" 2>/dev/null; then e2e_launch_failure="pelk exited during its launch"; break; fi
    sleep 0.1
  done
  [[ -n $e2e_launch_failure ]] || e2e_launch_failure="pelk did not say it was ready within 60 s"
  kill "$listener" 2>/dev/null || true
  return 1
}

e2e_item_count_above() { [[ $(grep -c '^item ' "$e2e_tray_out" || true) -gt $1 ]]; }

# Waits up to 15 s for pelk to end; sets e2e_status to its exit status, or
# "running".
e2e_wait_exit() {
  local pid=$1 i
  e2e_status=running
  for ((i = 0; i < 150; i++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      e2e_status=0; wait "$pid" || e2e_status=$?; return 0
    fi
    sleep 0.1
  done
}

# The tray menu's layout as dbusmenu gives it.
e2e_menu_layout() {
  gdbus call --session --dest "$e2e_item" --object-path /MenuBar \
    --method com.canonical.dbusmenu.AboutToShow 0 >/dev/null 2>&1 || true
  gdbus call --session --dest "$e2e_item" --object-path /MenuBar \
    --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]'
}

# The visible rows of the tray menu, one a line: a label, or "-" for a
# separator.
e2e_menu_rows() {
  e2e_menu_layout | grep -o "([0-9]*, {[^}]*}" | while read -r item; do
    if [[ $item == *"'visible': <false>"* ]]; then continue; fi
    if [[ $item == *"'type': <'separator'>"* ]]; then echo "-"; continue; fi
    sed -n "s/.*'label': <'\([^']*\)'>.*/\1/p" <<<"$item"
  done
}

# Clicks the tray menu row whose label starts with $1.
e2e_menu_click() {
  local id
  id=$(e2e_menu_layout | grep -o "([0-9]*, {[^}]*'label': <'$1[^}]*}" | head -1 | sed -n 's/^(\([0-9]*\),.*/\1/p')
  [[ -n $id ]] || e2e_fail "no menu row \"$1\""
  gdbus call --session --dest "$e2e_item" --object-path /MenuBar \
    --method com.canonical.dbusmenu.Event "$id" clicked '<0>' 0 >/dev/null
}

# The id of pelk's visible window named $1 (exactly), none when there is none.
# A window that vanishes while xdotool walks the tree ends it with an X
# error and no answer, as if nothing matched: asked again then.
e2e_window() {
  local i out
  for ((i = 0; i < 5; i++)); do
    out=$(xdotool search --onlyvisible --name "^$1\$" 2>&1)
    [[ $out == *"X Error"* ]] && continue
    grep -m1 -E '^[0-9]+$' <<<"$out"
    return 0
  done
}

# A launch by hand opens the panel: waits for it, then closes it with the
# hot key.
e2e_close_launch_hud() {
  e2e_wait 100 e2e_window_shown "pelk HUD" || e2e_fail "the launch did not open the HUD"
  e2e_wait 100 e2e_hud_holds_keyboard || e2e_fail "the launch's HUD did not take the keyboard"
  xdotool key alt+space
  e2e_wait 50 e2e_window_gone "pelk HUD" || e2e_fail "the hot key did not close the launch's HUD"
}

# In the settings window just opened ("General — pelk"), clicks the
# sidebar's row $1 (1 the first; 32 high under a gap of 2 at 100%) and waits
# for the tab titled $2. Sets `settings` to the window.
e2e_settings_tab() {
  e2e_wait 100 e2e_window_shown "General — pelk" || e2e_fail "the settings window is not shown"
  settings=$(e2e_window "General — pelk")
  e2e_settle_window "$settings" "the settings window"
  # Pressing the row again is harmless: a press that came before the
  # sidebar could take it is made again.
  local try
  for ((try = 0; try < 5; try++)); do
    xdotool mousemove --window "$settings" 90 $((20 + ($1 - 1) * 34)) click 1
    e2e_wait 30 e2e_window_shown "$2 — pelk" && break
  done
  e2e_window_shown "$2 — pelk" || e2e_fail "the $2 tab did not open"
  e2e_wait 50 e2e_window_still "$settings" || e2e_fail "the $2 tab kept changing on the screen"
}

# Waits until window $1 (called $2 in messages) is ready for the pointer
# and the keys: the window manager framed it, it holds the keyboard, and
# what it shows stopped changing (drawn at its size).
e2e_settle_window() {
  local window=$1 what=$2
  e2e_wait 100 e2e_framed "$window" || e2e_fail "openbox did not frame $what"
  local try
  for ((try = 0; try < 5; try++)); do
    xdotool windowactivate --sync "$window" 2>/dev/null
    e2e_wait 20 e2e_focus_on "$window" && break
  done
  e2e_focus_on "$window" || e2e_fail "$what did not take the keyboard"
  e2e_wait 50 e2e_window_still "$window" || e2e_fail "$what kept changing on the screen"
}
e2e_framed() { [[ -n $(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p') ]]; }
e2e_focus_on() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
# The HUD, looked up each time (Qt may map a new X window), holds the keyboard.
e2e_hud_holds_keyboard() { local hud; hud=$(e2e_window "pelk HUD"); [[ -n $hud ]] && e2e_focus_on "$hud"; }
e2e_hud_still() { local hud; hud=$(e2e_window "pelk HUD"); [[ -n $hud ]] && e2e_window_still "$hud"; }
# A digest of what window $1 shows now; empty when it cannot be read.
e2e_window_image() { xwd -silent -id "$1" 2>/dev/null | md5sum | cut -d' ' -f1; }
# Window $1 shows the same twice a fifth of a second apart (a caret's blink
# between the two only makes the wait ask again).
e2e_window_still() {
  local first second
  first=$(e2e_window_image "$1")
  sleep 0.2
  second=$(e2e_window_image "$1")
  [[ $first == "$second" && $first != d41d8cd98f00b204e9800998ecf8427e ]]
}
# What window $1 shows over a second and a half, each different look once
# (a text field's caret blinks, so a window at rest has two), for
# e2e_window_changed_from.
e2e_window_looks() {
  local i looks=" "
  for ((i = 0; i < 8; i++)); do
    local look; look=$(e2e_window_image "$1")
    [[ $looks == *" $look "* ]] || looks+="$look "
    sleep 0.2
  done
  echo "$looks"
}
# Window $1 shows something none of $2 (its e2e_window_looks before a key
# or a click) showed, and holds still: what was sent has been drawn.
e2e_window_changed_from() {
  local look; look=$(e2e_window_image "$1")
  [[ $2 != *" $look "* ]] && e2e_window_still "$1"
}
e2e_hud_looks() { e2e_window_looks "$(e2e_window "pelk HUD")"; }
e2e_hud_changed_from() { local hud; hud=$(e2e_window "pelk HUD"); [[ -n $hud ]] && e2e_window_changed_from "$hud" "$1"; }

# A window's "x y width height", the corner being the client's place on the
# root window (xdotool's adds the title bar once more under a reparenting
# window manager).
e2e_window_geometry() {
  local info; info=$(xwininfo -id "$1")
  echo "$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info") $(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")" \
    "$(sed -n 's/^ *Width: *//p' <<<"$info") $(sed -n 's/^ *Height: *//p' <<<"$info")"
}

# Starts an xterm titled "previous-app", the window a user was in before
# pelk, and waits until openbox shows it; sets `term` to its window. The map
# is asked again while waiting: one asked while openbox was still managing
# the window can be lost (openbox now and then leaves a window unmapped).
# Arguments go to xterm (-e and a command to run in it).
e2e_start_previous_app() {
  xterm -title previous-app -geometry 80x24+100+300 "$@" &
  e2e_pids+=("$!")
  e2e_wait 300 e2e_previous_app_exists || e2e_fail "the xterm did not open"
  term=$(e2e_previous_app_window)
  e2e_wait 300 e2e_previous_app_shown || e2e_fail "the xterm is not shown"
}
e2e_previous_app_window() { xdotool search --name "^previous-app\$" 2>/dev/null | head -1; }
e2e_previous_app_exists() { [[ -n $(e2e_previous_app_window) ]]; }
e2e_previous_app_shown() { xdotool windowmap "$term" 2>/dev/null; e2e_window_shown previous-app; }

# pam_wrapper and its pam_matrix, for the app lock's password checked as
# the login's is: sets e2e_pam_library and e2e_pam_matrix, or skips the
# script where they are not installed. Call before e2e_desktop_test.
e2e_pam_wrapper() {
  local candidate
  e2e_pam_library=""
  for candidate in /usr/lib/x86_64-linux-gnu/libpam_wrapper.so /usr/lib/*/libpam_wrapper.so /usr/lib64/libpam_wrapper.so; do
    [[ -f $candidate ]] && { e2e_pam_library=$candidate; break; }
  done
  e2e_pam_matrix="$(dirname "$e2e_pam_library")/pam_wrapper/pam_matrix.so"
  [[ -n $e2e_pam_library && -f $e2e_pam_matrix ]] || { echo "skipped: pam_wrapper is not installed"; exit 77; }
}

# The app lock on, and the login password $1 for pelk's PAM service
# checked by pam_matrix, the lines after it going ahead of pam_matrix (a
# pam_faildelay). Sets `launcher`, which runs pelk $pelk, and only pelk,
# under the wrapper. Needs e2e_pam_wrapper.
e2e_app_lock_under_pam() {
  local password=$1 service; shift
  mkdir -p "$XDG_CONFIG_HOME/pelk" "$e2e_work/pam"
  printf '[General]\nappLockEnabled=true\n' >"$XDG_CONFIG_HOME/pelk/pelk.conf"
  printf '%s:%s:pelk\n%s:%s:common-auth\n' "$(id -un)" "$password" "$(id -un)" "$password" >"$e2e_work/pam/passdb"
  # pelk asks the service "pelk", else "common-auth", whichever the system has.
  for service in pelk common-auth; do
    { (($#)) && printf '%s\n' "$@"
      printf 'auth required %s passdb=%s\n' "$e2e_pam_matrix" "$e2e_work/pam/passdb"; } >"$e2e_work/pam/$service"
  done
  launcher="$e2e_work/pelk-under-pam"
  printf '#!/bin/sh\nLD_PRELOAD=%s PAM_WRAPPER=1 PAM_WRAPPER_SERVICE_DIR=%s exec %s "$@"\n' \
    "$e2e_pam_library" "$e2e_work/pam" "$pelk" >"$launcher"
  chmod +x "$launcher"
}

# Writes the screen to tests/screenshots/<name>.png under the build folder.
e2e_screenshot() {
  xwd -root -silent | /usr/bin/convert xwd:- "png:$e2e_screens/$1.png" 2>/dev/null || true
}

# Tells the stand-in logind something (see its header).
e2e_logind() { echo "$*" >&"$e2e_logind_in"; }

# The number of inhibitors pelk holds now.
e2e_inhibitors() {
  local before; before=$(grep -c '^inhibitors' "$e2e_logind_out" || true)
  e2e_logind inhibitors
  e2e_wait 50 e2e_line_count_above '^inhibitors' "$before" "$e2e_logind_out" || return 1
  grep '^inhibitors' "$e2e_logind_out" | tail -1
}

e2e_line_count_above() { [[ $(grep -c "$1" "$3" || true) -gt $2 ]]; }

# The number of keyring items under pelk's service and account $1.
e2e_keyring_items() {
  gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
    --method org.freedesktop.Secret.Service.SearchItems "{'service': 'co.brenvale.pelk', 'account': '$1'}" \
    | grep -o "/org/freedesktop/secrets/collection/[^']*" | wc -l
}

# Checks $1 and reports what went wrong.
e2e_check() {
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else e2e_fail "$what"; fi
}

e2e_holds_inhibitor() { e2e_inhibitors | grep -q 'sleep:shutdown/pelk/delay'; }
e2e_released_inhibitor() { e2e_inhibitors | grep -q '^inhibitors 0'; }

# For e2e_wait, which runs its command again each time.
e2e_window_shown() { [[ -n $(e2e_window "$1") ]]; }

# After a start that opens the HUD: waits for it and sets `hud` to its
# window and `hud_x`, `hud_y` to a point a little below the search field,
# where a drop lands (the window spans the screen, but only its panel at
# the top takes the pointer and drags).
e2e_hud_drop_point() {
  e2e_wait 100 e2e_window_shown "pelk HUD" || e2e_fail "the launch did not open the HUD"
  e2e_wait 100 e2e_hud_holds_keyboard || e2e_fail "the launch's HUD did not take the keyboard"
  hud=$(e2e_window "pelk HUD")
  [[ -n $hud ]] || e2e_fail "the HUD went away after the launch"
  e2e_wait 50 e2e_window_still "$hud" || e2e_fail "the launch's HUD kept changing on the screen"
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$hud")"
  hud_x=$((X + WIDTH / 2)); hud_y=$((Y + 100))
  echo "the HUD is at ${X},${Y} ${WIDTH}x${HEIGHT}"
}
e2e_window_gone() { [[ -z $(e2e_window "$1") ]]; }
e2e_folder_empty() { [[ -z $(ls -A "$1") ]]; }
e2e_one_root_key() { [[ $(e2e_keyring_items vault-root-key) == 1 ]]; }

# The start of every desktop test: the X server, the desktop around it, and
# everything ended when the script ends.
e2e_desktop_test() {
  trap e2e_cleanup EXIT
  e2e_start_x
  e2e_start_desktop "$1"
}

# The start of a benchmark over the desktop, as e2e_desktop_test: the harness
# ends what it started with SIGTERM, and a pelk that ignores it (each one
# started is listed in pelk_pids) is killed first, so that nothing outlives
# the script.
e2e_bench_desktop() {
  pelk_pids=()
  trap e2e_bench_finish EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  e2e_start_x
  e2e_start_desktop "$1"
}

e2e_bench_finish() {
  local pid
  for pid in "${pelk_pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  e2e_cleanup
}

# XWayland listens in /tmp/.X11-unix, which the system's tmpfiles make at
# boot (root's, mode 1777, as systemd's x11.conf has it); where no X server
# ran yet it may be missing, and KWin's XWayland then aborts ("Failed to
# establish X11 socket"). Made here as tmpfiles would, else the test skips
# naming why.
e2e_x11_socket_folder() {
  local folder=/tmp/.X11-unix
  [[ -d $folder ]] && return
  if [[ $(id -u) == 0 ]]; then
    install -d -m 1777 -o root -g root "$folder" 2>/dev/null
  elif command -v sudo >/dev/null; then
    sudo -n install -d -m 1777 -o root -g root "$folder" 2>/dev/null
  fi
  [[ -d $folder ]] && return
  echo "skipped: $folder is missing and only root may make it (mode 1777, owned by root), as systemd-tmpfiles does at boot"
  exit 77
}

# The outer run of a Wayland session test: private folders and buses, the
# session's variables for desktop $1, then the compositor, started by the
# function named $2, which runs the script again inside its session (with
# E2E_WAYLAND_INNER and E2E_WORK set, and the compositor's WAYLAND_DISPLAY
# and DISPLAY) and ends with it. The inner run writes its status to
# $E2E_WORK/status and its output to $E2E_WORK/inner.log; this prints the
# output and exits with the status.
e2e_wayland_session() {
  local desktop=$1 compositor=$2
  e2e_x11_socket_folder
  trap e2e_cleanup EXIT
  local v d
  for v in XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR; do
    d=$(mktemp -d); chmod 700 "$d"; e2e_folders+=("$d"); export "$v=$d"
  done
  e2e_work=$(mktemp -d); e2e_folders+=("$e2e_work")
  export HOME="$e2e_work/home"; mkdir -p "$HOME"
  export DBUS_SESSION_BUS_ADDRESS; DBUS_SESSION_BUS_ADDRESS=$(e2e_bus)
  export DBUS_SYSTEM_BUS_ADDRESS; DBUS_SYSTEM_BUS_ADDRESS=$(e2e_bus)
  export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=$desktop
  if [[ $desktop == KDE ]]; then export KDE_FULL_SESSION=true KDE_SESSION_VERSION=5; fi
  unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
  export E2E_WAYLAND_INNER=1 E2E_WORK="$e2e_work"
  "$compositor" >"$e2e_work/compositor.log" 2>&1 &
  local pid=$!
  e2e_pids+=("$pid")
  local i
  for ((i = 0; i < 900; i++)); do
    [[ -f $e2e_work/status ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$e2e_work/inner.log" 2>/dev/null
  local status; status=$(cat "$e2e_work/status" 2>/dev/null || echo "none")
  if [[ $status == none ]]; then
    echo "FAILED: the session inside the compositor did not finish"; tail -20 "$e2e_work/compositor.log"; exit 1
  fi
  exit "$status"
}

# The start of the inner run of a Wayland session test: its output to
# inner.log, `finish STATUS` to end it, an e2e_fail that also shows the
# tails of the logs named after it (files NAME.log in $e2e_work), and the
# binaries' folder in e2e_bin.
e2e_wayland_inner() {
  e2e_work=$E2E_WORK
  e2e_inner_logs=("$@")
  exec >"$e2e_work/inner.log" 2>&1
  trap 'e2e_cleanup; [[ -f $e2e_work/status ]] || echo 1 >"$e2e_work/status"' EXIT
  echo "session: WAYLAND_DISPLAY=${WAYLAND_DISPLAY:-none} DISPLAY=${DISPLAY:-none}"
  [[ -n ${DISPLAY:-} ]] || e2e_fail "the compositor started no XWayland"
  e2e_bin="$(cd "$(dirname "$pelk")/../tests/bin" && pwd)"
  e2e_err="$e2e_work/pelk.err"
}
finish() { echo "$1" >"$e2e_work/status"; exit "$1"; }

# Whether bus name $1 has an owner on the session bus.
e2e_name_owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    "string:$1" 2>/dev/null | grep -q "boolean true"
}

# Starts pelk as a desktop session starts programs (Qt's platform left to
# pelk) and waits for it to choose xcb through XWayland.
e2e_wayland_start_pelk() {
  unset QT_QPA_PLATFORM
  e2e_start_pelk "$1"
  e2e_wait 100 e2e_logged "running on xcb through XWayland" || e2e_fail "pelk did not choose xcb"
}
e2e_logged() { grep -q "$1" "$e2e_err"; }
