#!/usr/bin/env bash
# Builds the release preset and prints the engine's and the list's benchmark figures
# (about 12 minutes with 5 runs).
#   bash bench/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target glitchmill-bench glitchmill-list-bench >/dev/null
folder=$(mktemp -d "${TMPDIR:-/var/tmp}/glitchmill-bench.XXXXXX")
trap 'rm -rf "$folder"' EXIT
./build/release/bench/glitchmill-bench "$folder" "${1:-5}"
echo
echo "The combination list at a million rows (window offscreen):"
QT_QPA_PLATFORM=offscreen ./build/release/bench/glitchmill-list-bench "$folder" "${1:-5}" 2>/dev/null
