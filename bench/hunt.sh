#!/usr/bin/env bash
# Builds the release preset and prints a hunt's runs a second against zzuf's own loop over the
# same small test program, the same number of runs and about as many changed bytes a run:
# RUNS runs (default 3000) on a 1.4 KiB file and on a 1 MiB file, ROUNDS rounds (default 3) taken
# in turn, medians. zzuf changes the bytes in memory as the program reads them; a hunt writes a
# copy of the source for each run.
#   bash bench/hunt.sh [RUNS] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3000}"
rounds="${2:-3}"

bash scripts/install-deps.sh --bench
cmake --preset release >/dev/null
cmake --build --preset release --target glitchmill-cli glitchmill-hunt-subject \
  glitchmill-bench-fault-parser >/dev/null
cli="$PWD/build/release/src/cli/glitchmill-cli"
subject="$PWD/build/release/bench/glitchmill-hunt-subject"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# zzuf flips this share of the bits; a hunt run changes as many bytes (at least one).
ratio=0.0001
seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; end=$(date +%s.%N); echo "$end - $start" | bc -l; }
median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

printf '%-8s %12s %12s %8s %12s %8s\n' file "zzuf runs/s" "1 job" ratio "2 jobs" ratio
for size in 1434 1048576; do
  file="$work/input-$size.bin"
  head -c "$size" /dev/urandom > "$file"
  count=$(echo "c = $size * 8 * $ratio + 0.5; scale = 0; c / 1" | bc -l)
  [ "$count" -ge 1 ] || count=1
  zzuf_times=() one_times=() two_times=()
  for ((round = 0; round < rounds; round++)); do
    zzuf_times+=("$(seconds zzuf -q -s "0:$runs" -r "$ratio" -c "$subject" "$file")")
    for jobs in 1 2; do
      rm -rf "$work/out"
      time=$(seconds "$cli" hunt "$file" --program "$subject" --runs "$runs" --seed 0 \
        --count "$count" --jobs "$jobs" --out "$work/out")
      if [ "$jobs" = 1 ]; then one_times+=("$time"); else two_times+=("$time"); fi
    done
  done
  zzuf_rate=$(printf '%s\n' "${zzuf_times[@]}" | median | awk -v r="$runs" '{printf "%.0f", r / $1}')
  one_rate=$(printf '%s\n' "${one_times[@]}" | median | awk -v r="$runs" '{printf "%.0f", r / $1}')
  two_rate=$(printf '%s\n' "${two_times[@]}" | median | awk -v r="$runs" '{printf "%.0f", r / $1}')
  printf '%-8s %12s %12s %8.2f %12s %8.2f\n' "$size" "$zzuf_rate" "$one_rate" \
    "$(echo "$one_rate / $zzuf_rate" | bc -l)" "$two_rate" "$(echo "$two_rate / $zzuf_rate" | bc -l)"
done
echo "(hunt: --count N changed bytes a run; zzuf: -r $ratio of the bits; $runs runs, median of $rounds; $(nproc) cores)"

# What reading crashes' sites costs, apart from the runs: a parser with planted crashes, 4 changed
# bytes of 32 a run, every crash re-run under a debugger (gdb here) until 20 in a row show no new
# site.
head -c 32 /dev/zero > "$work/faults.bin"
rm -rf "$work/out"
"$cli" hunt "$work/faults.bin" --program "$PWD/build/release/bench/glitchmill-bench-fault-parser" \
  --runs 300 --seed 1 --count 4 --timeout 2 --jobs 2 --when crash --out "$work/out" 2>&1 >/dev/null |
  grep -E "runs done|re-run|cannot be read" || true
