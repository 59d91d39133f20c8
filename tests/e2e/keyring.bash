# What the scripts over a keyring that does not answer share: checks that go
# on after a failure, and the bounded waits for the tray, a second launch and
# SIGTERM. Sourced after harness.bash; the script sets pelk (the binary),
# e2e_pid and e2e_item, and ends with e2e_keyring_checks_end.

failures=()
# Checks like e2e_check but goes on, so that one run names every fault.
check() {
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures+=("$what"); fi
}
gone() { ! kill -0 "$1" 2>/dev/null; }
said() { [[ $(grep -c -- "$1" "$e2e_err" 2>/dev/null || true) -gt $2 ]]; }

# The tray item's tooltip title, read from the item itself: within a second,
# as the tray host's own calls are answered on pelk's main thread.
tooltip() {
  gdbus call --session --timeout 1 --dest "$e2e_item" --object-path /StatusNotifierItem \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem ToolTip 2>/dev/null
}
tooltip_says() { tooltip | grep -q -- "$1"; }
# One read, answered within 2 s: not under e2e_wait, whose tries would each
# add a second of their own to the bound.
tray_answers() {
  local start=$EPOCHREALTIME
  gdbus call --session --timeout 2 --dest "$e2e_item" --object-path /StatusNotifierItem \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem ToolTip >/dev/null 2>&1 || return 1
  e2e_keyring_took "the tray's answer" "$start"
}

# Says how long a bounded step took, for the notes on what holds.
e2e_keyring_took() {
  local now=$EPOCHREALTIME start=$2
  local us=$((10#${now//[.,]/} - 10#${start//[.,]/}))
  printf 'took: %s %d.%02d s\n' "$1" $((us / 1000000)) $((us % 1000000 / 10000))
}
# A second launch, as a user starts pelk again to reach its panel: it hands
# over to the first and leaves.
second_launch_leaves() {
  local start=$EPOCHREALTIME
  "$pelk" 2>>"$e2e_err" &
  local second=$!
  if e2e_wait 20 gone "$second"; then
    e2e_keyring_took "a second launch" "$start"
    wait "$second"
    return
  fi
  kill -KILL "$second" 2>/dev/null; wait "$second" 2>/dev/null
  return 1
}

# SIGTERM ends pelk, status 0; a pelk left running is killed.
term_ends_pelk() {
  local start=$EPOCHREALTIME
  kill -TERM "$e2e_pid"
  if e2e_wait 20 gone "$e2e_pid"; then
    e2e_keyring_took "SIGTERM to exit" "$start"
    local status=0
    wait "$e2e_pid" || status=$?
    [[ $status == 0 ]]
    return
  fi
  kill -KILL "$e2e_pid" 2>/dev/null; wait "$e2e_pid" 2>/dev/null
  return 1
}

# The process that owns the Secret Service's name on the test's bus.
keyring_pid() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null \
    | sed -n 's/.*uint32 \([0-9]*\).*/\1/p'
}
keyring_gone() {
  ! dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}

waiting="waiting for your desktop's keyring"
not_answering="the keyring is not answering"

# Fails the script, with pelk's standard error, when a check failed.
e2e_keyring_checks_end() {
  if ((${#failures[@]})); then
    echo "--- pelk's standard error"; cat "$e2e_err"
    exit 1
  fi
  echo "passed: $1"
}
