#!/usr/bin/env bash
# scripts/check-build-cpu against fake build folders: a ninja log of steps
# that all compiled, one whose multi-output edge must count once, and ones
# whose compiles the cache served, which the check prices by compiling a
# sample of each kind again (here a fake compiler that keeps a core busy for
# as long as the test says).
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fake compiler is a C program: its CPU time is the seconds asked for
# and next to nothing more. An interpreter's own start, scaled with the
# sample by eight, once came to more than the figures under test on a busy
# machine.
cc=${CC:-cc}
command -v "$cc" >/dev/null || { echo "check_build_cpu: no C compiler ($cc)"; exit 77; }
cat >"$work/busy.c" <<'SOURCE'
#include <stdlib.h>
#include <time.h>
int main(int argc, char **argv) {
  const double seconds = argc > 1 ? atof(argv[1]) : 0;
  while ((double)clock() / CLOCKS_PER_SEC < seconds) {
  }
  return 0;
}
SOURCE
"$cc" -O1 -o "$work/busy" "$work/busy.c"

# fake_build DIR LINES...: a build folder whose .ninja_log holds LINES, each
# "START END OUTPUT [HASH]" in milliseconds.
fake_build() {
  local dir=$1; shift
  mkdir -p "$dir"
  printf '# ninja log v5\n' >"$dir/.ninja_log"
  local line start end output hash
  for line in "$@"; do
    read -r start end output hash <<<"$line"
    printf '%s\t%s\t0\t%s\t%s\n' "$start" "$end" "$output" "${hash:-h$output}" >>"$dir/.ninja_log"
  done
}

# cached_compiles DIR SECONDS N [PREFIX]: N more compile steps, objects
# PREFIX<i>.o, logged at 10 ms each and all served by the cache, whose fake
# compiler spends SECONDS of CPU each when run again.
cached_compiles() {
  local dir=$1 seconds=$2 n=$3 prefix=${4:-obj/s} i
  mkdir -p "$dir"
  printf '#!/bin/sh\nexec %s %s\n' "$work/busy" "$seconds" >"$dir/fakecc-$seconds"
  chmod +x "$dir/fakecc-$seconds"
  [[ -f $dir/.ninja_log ]] || printf '# ninja log v5\n' >"$dir/.ninja_log"
  [[ -f $dir/entries ]] || : >"$dir/entries"
  for i in $(seq "$n"); do
    local object=$prefix$i.o source=${prefix//\//_}$i.cpp
    printf '%s\t%s\t0\t%s\th%s\n' "$((i * 10))" "$((i * 10 + 10))" "$object" "$object" >>"$dir/.ninja_log"
    printf '{"directory": "%s", "command": "%s -c %s -MF %s.d -o %s", "file": "%s"},\n' \
      "$dir" "$dir/fakecc-$seconds" "$source" "$object" "$object" "$source" >>"$dir/entries"
    printf '# %s\ndirect_cache_hit\nlocal_storage_hit\n' "$source" >>"$dir/ccache-stats.log"
  done
  { echo "["; sed '$ s/,$//' "$dir/entries"; echo "]"; } >"$dir/compile_commands.json"
}

failures=0
# expect CASE DIR BUDGET EXPECTED-STATUS PATTERN: the check exits with success
# ("pass") or not ("fail"), and its output matches PATTERN.
expect() {
  local case=$1 dir=$2 budget=$3 expected=$4 pattern=$5 status=0
  PELK_BUILD_CPU_SAMPLE_EVERY=${every:-8} "$repo/scripts/check-build-cpu" "$dir" "$budget" >"$work/$case.out" 2>&1 || status=$?
  local got=pass
  ((status == 0)) || got=fail
  if [[ $got != "$expected" ]] || ! grep -qE "$pattern" "$work/$case.out"; then
    echo "FAIL $case: expected $expected and output matching '$pattern', got $got (status $status)"
    sed 's/^/  | /' "$work/$case.out"
    failures=$((failures + 1))
  else
    echo "ok   $case"
  fi
}

# Three minutes of steps: two of a minute each and a link of one.
fake_build "$work/cold" "0 60000 a.o" "0 60000 b.o" "60000 120000 app"
expect cold_within "$work/cold" 3.5 pass "3\.0 CPU-minutes over 3 steps"
# Past the budget: warned with the figure, never failed, since a slower
# machine's steps take longer for the same sound build.
expect cold_past "$work/cold" 2.5 pass "costs 3\.0 CPU-minutes, past its budget of 2\.5"
# Past the target but within the budget: said, and passed.
PELK_BUILD_CPU_TARGET=2.5 expect cold_past_target "$work/cold" 3.5 pass "past the 2\.5 that fit 60 minutes"

# An edge with two outputs (a moc step, a precompiled header) is one step;
# a step built again counts its last run only.
fake_build "$work/edges" "0 60000 a.gch e1" "0 60000 a.pch e1" "0 30000 b.o" "100 60100 b.o"
expect multi_output_once "$work/edges" 1.9 pass "costs 2\.0 CPU-minutes"

# Twenty cached compiles of 0.3 s each are 6 s (0.1 minutes), though the log
# says 0.2 s in all; one in four compiled again, scaled by four.
cached_compiles "$work/warm" 0.3 20
every=4 expect warm_priced "$work/warm" 0.09 pass "20 compiles came from the cache, priced at 0\.1 from 5 compiled again"
every=4 expect warm_within "$work/warm" 0.2 pass "0\.1 CPU-minutes over 20 steps"
# Each kind is sampled on its own: two test program units of 1.5 s among
# sixteen sources of 0.05 s are 3.8 s, which one in eight taken across them
# all would miss (1.1 s); a unit is compiled again and scaled by two.
cached_compiles "$work/kinds" 0.05 16 obj/s
cached_compiles "$work/kinds" 1.5 2 tests/CMakeFiles/T.dir/Unity/unity_
every=8 expect kinds_sampled "$work/kinds" 0.05 pass "18 compiles came from the cache, priced at 0\.1 from 3 compiled again"
# A compiler that fails when run again leaves the estimate unmade, said,
# and the logged figure stands.
cached_compiles "$work/broken" 0.01 4
printf '#!/bin/sh\nexit 1\n' >"$work/broken/fakecc-0.01"
every=2 expect unpriced "$work/broken" 0.01 pass "4 compiles came from the cache and could not be priced"
# Without the cache's log every step counts as logged.
rm "$work/warm/ccache-stats.log"
expect no_stats_log "$work/warm" 0.09 pass "0\.0 CPU-minutes over 20 steps"
((failures == 0))
