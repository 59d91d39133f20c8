#!/usr/bin/env bash
# pelk starts under a real X server, stays up, and quits on SIGTERM with
# status 0 and nothing on standard error.
set -euo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
e2e_start_x

err=$(mktemp); trap 'rm -f "$err"; e2e_cleanup' EXIT
"$pelk" 2>"$err" &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
  echo "pelk exited early"; cat "$err"; exit 1
fi
kill -TERM "$pid"
status=0; wait "$pid" || status=$?
if [[ $status -ne 0 ]]; then echo "pelk exited with status $status"; cat "$err"; exit 1; fi
if [[ -s $err ]]; then echo "pelk wrote to standard error:"; cat "$err"; exit 1; fi

# SIGINT (Ctrl-C in a terminal) quits the same way.
"$pelk" 2>"$err" &
pid=$!
sleep 1
kill -INT "$pid"
status=0; wait "$pid" || status=$?
if [[ $status -ne 0 || -s $err ]]; then echo "SIGINT: status $status"; cat "$err"; exit 1; fi
echo "1 passed, 0 failed"
