#!/usr/bin/env bash
# The unlock with its root key read from a real gnome-keyring: a private
# session bus with an unlocked keyring, started as the end-to-end tests start
# them, then the session benchmark's keyring case. Never touches the user's
# own keyring.
set -euo pipefail
bench=${1:-build/bench/pelk_bench_SessionBench}
command -v gnome-keyring-daemon >/dev/null || { echo "gnome-keyring-daemon is missing"; exit 0; }
source "$(dirname "$0")/../../tests/e2e/harness.bash"
trap e2e_cleanup EXIT
e2e_work=$(mktemp -d); e2e_folders+=("$e2e_work")
for v in XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR; do
  d=$(mktemp -d); chmod 700 "$d"; e2e_folders+=("$d"); export "$v=$d"
done
export HOME="$e2e_work/home"; mkdir -p "$HOME"
export DBUS_SESSION_BUS_ADDRESS; DBUS_SESSION_BUS_ADDRESS=$(e2e_bus)
keyring=$(printf "pelk-test\n" | gnome-keyring-daemon --unlock --components=secrets)
eval "$keyring"
[[ -n ${GNOME_KEYRING_PID:-} ]] && e2e_pids+=("$GNOME_KEYRING_PID")
e2e_wait 200 e2e_default_collection || { echo "the private keyring has no default collection"; exit 1; }
PELK_TEST_KEYRING=1 QT_QPA_PLATFORM=offscreen "$bench" --benchmark_filter=SessionUnlockKeyring
