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
  glitchmill-bench-planted-faults >/dev/null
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

# What reading crashes' sites costs: the planted faults without their hang on a source of 60 zero
# bytes, one changed byte a run, so that 6 runs in 60 crash (a null write, a wild read, a division
# by zero, a stack overflow, a crash 5,000 calls deep, an abort); a hunt whose runs are traced for
# their sites against the same hunt with --no-sites, taken in turn, ROUNDS rounds, medians.
head -c 60 /dev/zero > "$work/faults.bin"
planted="$PWD/build/release/bench/glitchmill-bench-planted-faults"
site_runs=1000
sited_times=() plain_times=()
for ((round = 0; round < rounds; round++)); do
  for mode in sited plain; do
    rm -rf "$work/out-$mode"
    flag=()
    [ "$mode" = plain ] && flag=(--no-sites)
    time=$(seconds "$cli" hunt "$work/faults.bin" --program "$planted" --after " no-hang" \
      --runs "$site_runs" --seed 1 --jobs 2 --when crash "${flag[@]}" --out "$work/out-$mode")
    if [ "$mode" = sited ]; then sited_times+=("$time"); else plain_times+=("$time"); fi
  done
done
sited=$(printf '%s\n' "${sited_times[@]}" | median)
plain=$(printf '%s\n' "${plain_times[@]}" | median)
crashes=$(grep -c . "$work/out-sited/findings.jsonl" || true)
with_site=$(grep -vc '"site":null' "$work/out-sited/findings.jsonl" || true)
buckets=$(grep -o '"bucket":[0-9]*' "$work/out-sited/findings.jsonl" | sort -u | wc -l)
printf '%-22s %10s %10s\n' "$site_runs runs, 2 jobs" seconds "runs/s"
printf '%-22s %10.2f %10.0f\n' "sites read" "$sited" "$(echo "$site_runs / $sited" | bc -l)"
printf '%-22s %10.2f %10.0f\n' "--no-sites" "$plain" "$(echo "$site_runs / $plain" | bc -l)"
printf 'sites / no sites: %.2f (goal <= 1.3); %s crashes, %s with a site, %s buckets\n' \
  "$(echo "$sited / $plain" | bc -l)" "$crashes" "$with_site" "$buckets"
