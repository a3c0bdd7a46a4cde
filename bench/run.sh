#!/usr/bin/env bash
# Builds the release preset and prints the engine's and the list's benchmark figures, with the
# ratio to the careful reference in ../shared/perf-reference where it is (about 20 minutes with
# 5 runs; it needs 6 GiB of free disk).
#   bash bench/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target glitchmill-bench glitchmill-list-bench >/dev/null
folder=$(mktemp -d "${TMPDIR:-/var/tmp}/glitchmill-bench.XXXXXX")
trap 'rm -rf "$folder"' EXIT
# The careful reference, built from its sources where they are, is timed side by side.
careful=""
if [ -f ../shared/perf-reference/fast.cpp ]; then
  careful=build/release/bench/careful-reference
  g++ -std=c++20 -O2 -o "$careful" ../shared/perf-reference/fast.cpp
fi
./build/release/bench/glitchmill-bench "$folder" "${1:-5}" $careful
echo
echo "The combination list at a million rows (window offscreen):"
QT_QPA_PLATFORM=offscreen ./build/release/bench/glitchmill-list-bench "$folder" "${1:-5}" 2>/dev/null
