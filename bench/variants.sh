#!/usr/bin/env bash
# Builds the release preset and prints what making COUNT variants (default 48) with 100 random
# bytes each costs the window, for a photo-like 4000x3000 JPEG and a 2000x2000 PNG: the time to
# the first thumbnail and to the last, the window process's peak memory, the longest time its
# event loop went without turning, how many variants the decoders showed (the rest were
# rejected by them, or crashed or hung them), and how long closing the gallery holds the window's
# thread (its variants are removed off it). ROUNDS rounds (default 3), medians; WIDTH: the
# thumbnails' width (default 160; 512 with COUNT 3000 shows the pixels kept near the view only).
#   bash bench/variants.sh [COUNT] [ROUNDS] [WIDTH]
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-48}"
rounds="${2:-3}"
width="${3:-160}"

cmake --preset release >/dev/null
cmake --build --preset release --target glitchmill-variants-bench glitchmill-decoder >/dev/null
bench="$PWD/build/release/bench/glitchmill-variants-bench"
decoder="$PWD/build/release/src/ui/glitchmill-decoder"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$bench" --make-pictures "$work"

median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
printf '%-22s %14s %12s %14s %15s %7s %11s\n' picture "first (ms)" "all (ms)" "peak (MiB)" \
  "longest gap (ms)" shown "close (ms)"
for picture in photo.jpg picture.png; do
  : >"$work/figures"
  for ((round = 0; round < rounds; round++)); do
    "$bench" "$work/$picture" "$count" "$decoder" 100 "$width" 2>/dev/null >>"$work/figures"
  done
  size=$(stat -c %s "$work/$picture")
  column() { awk "{print \$$1}" "$work/figures" | median; }
  printf '%-22s %14s %12s %14s %15s %7s %11s\n' "$picture ($((size / 1024)) KiB)" "$(column 1)" \
    "$(column 2)" "$(column 3)" "$(column 4)" "$(column 5)/$count" "$(column 6)"
done
