#!/usr/bin/env bash
# Runs each fuzz target of a build for a while on its seed corpus
# (tests/data/fuzz/<name>) and prints libFuzzer's last status line for each:
#   tests/fuzz/run-corpus.sh BUILD_DIR SECONDS [PARALLEL [NAME...]]
# New inputs go to a scratch folder, never into the tree; a crashing input
# and the target's log are kept in BUILD_DIR/fuzz/. Fails when any target
# found something.
set -uo pipefail
cd "$(dirname "$0")/../.."

build=${1:?build folder}
seconds=${2:?seconds per target}
parallel=${3:-1}
shift $(( $# < 3 ? $# : 3 ))
if (($#)); then
  names=("$@")
else
  names=()
  for binary in "$build"/tests/fuzz/pelk_fuzz_*; do
    name=${binary##*/pelk_fuzz_}
    [[ $name == seeds ]] || names+=("$name")
  done
fi

out=$build/fuzz
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run() {
  local name=$1 work=$scratch/$1 seeds=()
  mkdir -p "$work"
  [[ -d tests/data/fuzz/$name ]] && seeds=("tests/data/fuzz/$name")
  "$build/tests/fuzz/pelk_fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$out/$name-" "$work" "${seeds[@]}" \
    >"$out/$name.log" 2>&1
}

status=0
pids=()
for name in "${names[@]}"; do
  run "$name" &
  pids+=("$!:$name")
  if ((${#pids[@]} >= parallel)); then
    entry=${pids[0]}
    pids=("${pids[@]:1}")
    wait "${entry%%:*}" || { echo "pelk_fuzz_${entry#*:}: FAILED, see $out/${entry#*:}.log"; status=1; }
  fi
done
for entry in "${pids[@]}"; do
  wait "${entry%%:*}" || { echo "pelk_fuzz_${entry#*:}: FAILED, see $out/${entry#*:}.log"; status=1; }
done
for name in "${names[@]}"; do
  echo "pelk_fuzz_$name: $(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE|INITED)' "$out/$name.log" | tail -1)"
done
exit $status
