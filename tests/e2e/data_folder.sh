#!/usr/bin/env bash
# A data folder pelk cannot use as it is. One of the user's own that others
# could only read (a home copied with other modes) is made private and pelk
# starts; one it cannot use at all is explained in a window titled "pelk"
# that names the folder, and pelk exits non-zero once it is closed (at once,
# the log saying why, without a display).
#
# The tests run as root, whom permission bits do not stop, so the unusable
# folder is a file standing where the folder belongs: that refuses root as
# it refuses anyone.
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
e2e_desktop_test "$pelk"

data="$XDG_DATA_HOME/pelk"
mkdir -p "$data"
chmod 0755 "$data"
e2e_start_pelk "$pelk"
e2e_check "the data folder is made private" [ "$(stat -c %a "$data")" = 700 ]
e2e_check "the log says so" e2e_logged "the folder $data was open to other users; its mode changed from 0755 to 0700"
kill -TERM "$e2e_pid"
e2e_wait_exit "$e2e_pid"
e2e_check "quits with 0" [ "$e2e_status" = 0 ]

rm -rf "$data"
echo "not a folder" >"$data"
: >"$e2e_err"
"$pelk" 2>>"$e2e_err" &
e2e_pid=$!
e2e_wait 150 e2e_window_shown pelk || e2e_fail "no window explains the data folder"
alert=$(e2e_window pelk)
e2e_settle_window "$alert" "the window about the data folder"
e2e_screenshot e2e-data-folder-unusable
e2e_check "the log names the folder and what to do" \
  e2e_logged "pelk needs a folder at $data, but a file stands there. Move the file elsewhere or rename it. Then start pelk again."
e2e_check "still waiting for the person" kill -0 "$e2e_pid"
xdotool key --window "$alert" Return
e2e_wait_exit "$e2e_pid"
e2e_check "exits non-zero once the window is closed" [ "$e2e_status" = 1 ]
e2e_check "the file is left as it was" [ "$(cat "$data")" = "not a folder" ]

# Without a display the log is all there is: pelk leaves with 1 and says
# both why it stopped and why no window told it.
: >"$e2e_err"
env -u DISPLAY -u WAYLAND_DISPLAY "$pelk" 2>>"$e2e_err" &
e2e_pid=$!
e2e_wait_exit "$e2e_pid"
e2e_check "with no display: exits 1" [ "$e2e_status" = 1 ]
e2e_check "with no display: the log names the folder" e2e_logged "pelk needs a folder at $data, but a file stands there."
e2e_check "with no display: and says there is none" e2e_logged "pelk: cannot start: no display to open windows on"
echo "passed"
