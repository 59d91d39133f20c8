#!/usr/bin/env bash
# scripts/check-e2e-waits against samples: each wait whose condition the
# shell fixes before the wait starts is named with its line, and waits that
# read their condition again pass; then the project's own scripts, which
# must all pass. The harness's e2e_wait refuses a comparison handed over as
# words at run time too.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Each of these waits tests one value a hundred times.
cat >"$work/fixed.sh" <<'SH'
e2e_wait 100 test "$(lines)" -ge 1 || e2e_fail "not opened"
e2e_wait 100 test `lines` -ge 2
e2e_wait 50 focus_on "$(e2e_window "pelk HUD")" || e2e_fail "no keyboard"
e2e_check "opened" e2e_wait 10 [ "$count" -gt 0 ]
e2e_wait 100 test "$state" = done
e2e_wait 30 \
  test "$(wc -l <"$file")" -ge 3
if e2e_wait 20 [[ -s $file ]]; then :; fi
SH
expected="$work/fixed.sh:1 $work/fixed.sh:2 $work/fixed.sh:3 $work/fixed.sh:4 $work/fixed.sh:5 $work/fixed.sh:6 $work/fixed.sh:8"
status=0
"$repo/scripts/check-e2e-waits" "$work/fixed.sh" >"$work/fixed.out" 2>&1 || status=$?
found=$(grep -o "^$work/fixed.sh:[0-9]*" "$work/fixed.out" | tr '\n' ' ' | sed 's/ $//')
[[ $status != 0 ]] || fail "the check passed waits on values read once"
[[ $found == "$expected" ]] || { fail "the check named: $found, not: $expected"; cat "$work/fixed.out"; }

# These read their condition again on each try.
cat >"$work/rereads.sh" <<'SH'
# e2e_wait 100 test "$(lines)" -ge 1 in a comment is no wait
opened_at_least() { [[ $(wc -l <"$opened") -ge $1 ]]; }
e2e_wait() { local tenths=$1; shift; "$@"; }
e2e_wait 100 opened_at_least 1 || e2e_fail "not opened: $(cat "$opened")"
e2e_wait 100 test -f "$drawer/vault.sqlite" || e2e_fail "no drawer at $(pwd)"
e2e_wait 50 e2e_window_shown "$2 — pelk" && echo "$(date)"
e2e_wait $((tenths * 2)) e2e_logged "ready"
e2e_wait 100 bash -c "[[ \$(xdotool getwindowfocus) == $hud ]]"
e2e_wait_exit "$pid"; echo "$(e2e_status)"
e2e_check "the drop is refused" e2e_wait 200 refused "its text did not arrive"
SH
status=0
"$repo/scripts/check-e2e-waits" "$work/rereads.sh" >"$work/rereads.out" 2>&1 || status=$?
[[ $status == 0 ]] || { fail "the check refused waits that read again"; cat "$work/rereads.out"; }

status=0
"$repo/scripts/check-e2e-waits" >"$work/project.out" 2>&1 || status=$?
[[ $status == 0 ]] || { fail "the project's scripts hold waits on values read once"; cat "$work/project.out"; }

# At run time: e2e_wait refuses a comparison, and still waits on a command.
status=0
out=$(bash -c 'source "$1"; n=0; e2e_wait 3 test "$n" -ge 1' _ "$repo/tests/e2e/harness.bash" 2>&1) || status=$?
[[ $status != 0 && $out == *"values read once"* ]] || fail "e2e_wait took a comparison of fixed values ($status: $out)"
status=0
bash -c 'source "$1"; f=$(mktemp); (sleep 0.3; echo x >"$f") & e2e_wait 50 test -s "$f"; s=$?; rm -f "$f"; exit $s' \
  _ "$repo/tests/e2e/harness.bash" || status=$?
[[ $status == 0 ]] || fail "e2e_wait did not wait for a file written while it waited"

if ((failures)); then exit 1; fi
echo "passed"
