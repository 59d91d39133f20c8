#!/usr/bin/env bash
# pelk's start-up time: from exec until the event loop is about to run, which
# is when pelk has installed its quit handler (the last step before the loop).
# The handler shows in /proc/<pid>/status as SIGTERM caught. Runs under its
# own Xvfb, like the end-to-end tests; prints the median of several starts.
set -euo pipefail
pelk=${1:-build/app/pelk}
runs=${2:-15}
source "$(dirname "$0")/../../tests/e2e/harness.bash"
e2e_start_x
trap e2e_cleanup EXIT

caught() { # true once pelk itself (not the shell forking it) catches SIGTERM
  local key value name=""
  while read -r key value; do
    [[ $key == Name: ]] && name=$value
    if [[ $key == SigCgt: ]]; then [[ $name == pelk ]] && (( (16#$value >> 14) & 1 )); return; fi
  done < "/proc/$1/status"
  return 1
}

times=()
for _ in $(seq "$runs"); do
  start=$EPOCHREALTIME
  "$pelk" &
  pid=$!
  until caught "$pid" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || { echo "pelk exited during start-up"; exit 1; }
  done
  end=$EPOCHREALTIME
  kill -TERM "$pid"; wait "$pid"
  times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", (b - a) * 1000 }')")
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
echo "pelk start-up: median ${median} ms over $runs runs (min $(echo "$sorted" | head -1), max $(echo "$sorted" | tail -1))"
