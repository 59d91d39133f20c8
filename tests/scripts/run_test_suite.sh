#!/usr/bin/env bash
# The suites CTest runs: cmake/ListTestSuites.cmake over a fake program's
# listing (plain, parameterised and typed suites, comments with a semicolon)
# makes one test per suite, and scripts/run-test-suite counts a suite as
# skipped only when every test it ran was, never when one failed.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { # CASE EXPECTED GOT
  if [[ $2 == "$3" ]]; then echo "ok   $1"; else echo "FAIL $1: expected '$2', got '$3'"; failures=$((failures + 1)); fi
}

cat >"$work/program" <<'PROGRAM'
#!/usr/bin/env bash
if [[ $1 == --gtest_list_tests ]]; then
  cat <<'LIST'
Running main() from gtest_main.cc
PlainTest.
  First
  Second
Seeds/RoundTest.
  Converges/0  # GetParam() = (1; 2)
  Converges/1  # GetParam() = (3; 4)
Codecs/0.  # TypeParam = int
  RoundTrips
LIST
  exit 0
fi
printf '%s\n' "$OUTPUT"
exit "${STATUS:-0}"
PROGRAM
chmod +x "$work/program"
cmake -D PROGRAM="$work/program" -D OUT="$work/suites.cmake" -D WRAPPER=wrap -D WORKING_DIR="$work" \
  -D "ENVIRONMENT=A=1|B=2" -P "$repo/cmake/ListTestSuites.cmake"
check "one test per suite" "PlainTest Seeds/RoundTest Codecs/0" \
  "$(sed -n 's/^add_test(\[==\[\([^]]*\)\]==\].*/\1/p' "$work/suites.cmake" | xargs)"
check "each runs its suite" 3 "$(grep -cE 'gtest_filter=(PlainTest|Seeds/RoundTest|Codecs/0)\.\*' "$work/suites.cmake")"
check "the environment as a list" 3 "$(grep -c 'ENVIRONMENT \[==\[A=1;B=2\]==\]' "$work/suites.cmake")"

# run CASE STATUS OUTPUT: run-test-suite's status over the fake's output.
run() {
  : >"$work/skipped"
  OUTPUT=$3 STATUS=$2 PELK_SKIPPED_LOG="$work/skipped" "$repo/scripts/run-test-suite" "$work/program" >/dev/null
  echo $?
}
check "all skipped" 77 "$(run all 0 $'[  SKIPPED ] T.A\n[  PASSED  ] 0 tests.\n[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] T.A')"
check "which were skipped" "T.A" "$(cat "$work/skipped")"
check "some skipped" 0 "$(run some 0 $'[  SKIPPED ] T.A\n[  PASSED  ] 1 test.\n[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] T.A')"
check "one failed beside a skip" 1 "$(run failed 1 $'[  SKIPPED ] T.A\n[  PASSED  ] 0 tests.\n[  FAILED  ] 1 test')"
check "passed" 0 "$(run passed 0 $'[  PASSED  ] 2 tests.')"
exit $((failures > 0))
