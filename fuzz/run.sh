#!/usr/bin/env bash
# Builds every fuzz target with clang and libFuzzer (and AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for RUNS inputs (default 10 million), starting from a
# copy of its committed corpus. Prints each target's time, rate and what it found.
#   fuzz/run.sh [RUNS [TARGET...]]    targets: hex_text combination_file parameter_text cli_arguments
# FUZZ_PROCESSES=N spreads each target's RUNS over N processes (libFuzzer's fork mode); its
# coverage figure then counts libFuzzer's features and is not comparable with a single process's.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10000000}
shift || true
targets=("$@")
processes=${FUZZ_PROCESSES:-1}
forkOption=()
[ "$processes" -gt 1 ] && forkOption=(-fork="$processes")
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi

bash scripts/install-deps.sh --fuzz
cmake --preset fuzz
cmake --build --preset fuzz

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for name in "${targets[@]}"; do
  corpus=fuzz/corpus/$name
  mkdir -p "$scratch/$name" "$scratch/$name-artifacts"
  cp "$corpus"/* "$scratch/$name/"
  # A command line needs no more than a few hundred bytes; longer inputs only slow CLI11 down.
  maxLength=4096
  [ "$name" = cli_arguments ] && maxLength=256
  start=$(date +%s.%N)
  if build/fuzz/fuzz/glitchmill_fuzz_"$name" -runs="$runs" "${forkOption[@]}" -max_len="$maxLength" \
      -artifact_prefix="$scratch/$name-artifacts/" "$scratch/$name" \
      >"$scratch/$name.log" 2>&1; then
    result=clean
  else
    result="FAILED (see below)"
    status=1
  fi
  seconds=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
  coverage=$(grep -o 'cov: [0-9]*' "$scratch/$name.log" | tail -1)
  # Fork mode stops after the job that crosses RUNS, so count what libFuzzer says it ran.
  inputs=$(grep -oE 'Done [0-9]+ runs|fuzzed for [0-9]+ iterations' "$scratch/$name.log" \
    | grep -oE '[0-9]+' | tail -1 || true)
  inputs=${inputs:-$runs}
  corpusSize=$(ls "$scratch/$name" | wc -l)
  printf '%-18s %s inputs in %.0f s (%.0f/s, %s), %s, corpus %s files: %s\n' "$name" \
    "$inputs" "$seconds" "$(awk -v r="$inputs" -v s="$seconds" 'BEGIN { print r / s }')" \
    "$([ "$processes" -gt 1 ] && echo "$processes processes" || echo "1 process")" "$coverage" "$corpusSize" "$result"
  if [ "$result" != clean ]; then
    tail -40 "$scratch/$name.log"
    ls "$scratch/$name-artifacts"
  fi
done
exit $status
