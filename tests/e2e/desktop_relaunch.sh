#!/usr/bin/env bash
# Every launch over an existing drawer opens it: pelk started once to make
# its drawer, then twenty times in a row over it, each as at login and each
# ended by SIGTERM. A launch that does not open the drawer (one that says its
# key is missing from the keyring, as the launch's threads racing in libsecret
# once made one in five do) fails the test, named. PELK_RELAUNCHES sets
# another count (200 for a soak beside a busy machine).
set -uo pipefail
pelk=$1
source "$(dirname "$0")/harness.bash"
e2e_desktop_test "$pelk"

e2e_launch_pelk "$pelk" || e2e_fail "the first launch did not make its drawer: $e2e_launch_failure"
kill -TERM "$e2e_pid"; e2e_wait_exit "$e2e_pid"
e2e_check "the first launch ended on SIGTERM" [ "$e2e_status" = 0 ]
e2e_check "the drawer is there" test -f "$XDG_DATA_HOME/pelk/pelk/vault.sqlite"
e2e_check "one root key in the keyring" e2e_one_root_key

launches=${PELK_RELAUNCHES:-20}
for run in $(seq 1 "$launches"); do
  e2e_launch_pelk "$pelk" || e2e_fail "launch $run of $launches did not open the drawer: $e2e_launch_failure"
  kill -TERM "$e2e_pid"; e2e_wait_exit "$e2e_pid"
  [[ $e2e_status == 0 ]] || e2e_fail "launch $run of $launches did not end on SIGTERM ($e2e_status)"
done
e2e_check "still one root key in the keyring" e2e_one_root_key
echo "passed: $launches launches over the drawer, each opened it"
