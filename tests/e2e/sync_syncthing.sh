#!/usr/bin/env bash
# Two drawers sync through two real Syncthing instances on this machine, each
# with a private home, its GUI and protocol on 127.0.0.1 only, discovery,
# relays, NAT and usage reporting off, the devices introduced by ID at
# tcp://127.0.0.1:PORT and one shared folder watched with a 1 s delay:
# joining, an edit each way, an attachment of 4 MiB, the same field edited
# on both sides, a sequential edit, a snapshot cut in half beside a joiner,
# and group.json cut in half on one replica, after which the members write
# it back and a computer joins with the password and gets every card
# (pelk_sync_e2e). Prints how long each step took.
# Skips (77) without syncthing: scripts/setup --sync-e2e installs it.
set -uo pipefail
pelk=$1
command -v syncthing >/dev/null || { echo "skipped: no syncthing"; exit 77; }
probe=$(dirname "$pelk")/../tests/bin/pelk_sync_e2e
[[ -x $probe ]] || { echo "failed: no $probe"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# A port nothing listens on yet.
taken=()
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    [[ " ${taken[*]} " == *" $port "* ]] && continue
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      taken+=("$port")
      echo "$port"
      return
    fi
  done
}

declare -A id listen gui
for side in a b; do
  syncthing generate --home="$work/$side/home" --no-default-folder >"$work/$side.generate" 2>&1 ||
    { cat "$work/$side.generate"; echo "failed: syncthing generate"; exit 1; }
  id[$side]=$(syncthing serve --home="$work/$side/home" --device-id)
  listen[$side]=$(free_port)
  gui[$side]=$(free_port)
  mkdir -p "$work/$side/folder/.stfolder"
done

for side in a b; do
  cat >"$work/$side/home/config.xml" <<EOF
<configuration version="36">
    <folder id="pelk-e2e" label="pelk-e2e" path="$work/$side/folder" type="sendreceive" rescanIntervalS="10" fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="false" autoNormalize="true">
        <device id="${id[a]}"></device>
        <device id="${id[b]}"></device>
    </folder>
    <device id="${id[a]}" name="a" compression="metadata" introducer="false">
        <address>tcp://127.0.0.1:${listen[a]}</address>
    </device>
    <device id="${id[b]}" name="b" compression="metadata" introducer="false">
        <address>tcp://127.0.0.1:${listen[b]}</address>
    </device>
    <gui enabled="true" tls="false" debugging="false">
        <address>127.0.0.1:${gui[$side]}</address>
    </gui>
    <options>
        <listenAddress>tcp://127.0.0.1:${listen[$side]}</listenAddress>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <urAccepted>-1</urAccepted>
        <urSeen>3</urSeen>
        <startBrowser>false</startBrowser>
        <crashReportingEnabled>false</crashReportingEnabled>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <reconnectionIntervalS>1</reconnectionIntervalS>
    </options>
</configuration>
EOF
  STNODEFAULTFOLDER=1 syncthing serve --home="$work/$side/home" --no-browser --no-restart --no-upgrade \
    >"$work/$side.log" 2>&1 &
  pids+=($!)
done

started=$SECONDS
if ! "$probe" "$work/a/folder" "$work/b/folder"; then
  echo "--- syncthing a"; tail -n 30 "$work/a.log"
  echo "--- syncthing b"; tail -n 30 "$work/b.log"
  echo "failed: after $((SECONDS - started)) s"
  exit 1
fi
echo "whole run: $((SECONDS - started)) s"
