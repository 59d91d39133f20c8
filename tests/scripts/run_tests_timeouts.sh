#!/usr/bin/env bash
# scripts/run-tests against a folder of fake tests: one that times out on its
# first try only, one that times out every time, one that passes. Outside CI
# the slow one passes the run on its second try; in CI any time-out fails
# the run, and the failure names the test.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes a CTest folder in $1 holding the named fake tests.
fake_tests() {
  local dir=$1; shift
  mkdir -p "$dir"
  : >"$dir/CTestTestfile.cmake"
  for name in "$@"; do
    case $name in
      slow_once) command="if [ -e $dir/tried ]; then exit 0; fi; touch $dir/tried; sleep 30" ;;
      hangs) command="sleep 30" ;;
      passes) command="exit 0" ;;
    esac
    printf 'add_test(%s "/bin/sh" "-c" "%s")\nset_tests_properties(%s PROPERTIES TIMEOUT 1)\n' \
      "$name" "$command" "$name" >>"$dir/CTestTestfile.cmake"
  done
}

failures=0
# expect CASE CI TESTS EXPECTED-STATUS PATTERN: run-tests exits with success
# ("pass") or not ("fail"), and its standard error matches PATTERN.
expect() {
  local case=$1 ci=$2 tests=$3 expected=$4 pattern=$5
  local dir=$work/$case status=0
  # shellcheck disable=SC2086
  fake_tests "$dir" $tests
  CI=$ci PELK_CTEST_ARGS= "$repo/scripts/run-tests" "$dir" 2 >"$dir/out" 2>"$dir/err" || status=$?
  local got=pass
  ((status == 0)) || got=fail
  if [[ $got != "$expected" ]] || ! grep -qE "$pattern" "$dir/err"; then
    echo "FAIL $case: expected $expected and stderr matching '$pattern', got $got (status $status)"
    sed 's/^/  | /' "$dir/out" "$dir/err"
    failures=$((failures + 1))
  else
    echo "ok   $case"
  fi
}

expect slow_outside_ci false "slow_once passes" pass "^  slow_once$"
expect slow_in_ci true "slow_once passes" fail "fails the run in CI: slow_once$"
expect hung_outside_ci false "hangs passes" fail "^  hangs$"
expect two_in_ci true "slow_once hangs passes" fail "fails the run in CI: hangs slow_once$"
((failures == 0))
