#!/usr/bin/env bash
# Builds the release preset and prints the figures of the search for the rows that matter:
# 10,000 rows, k = 1, 2, 4, 8 rows that matter, one and two runs at once (about 2 minutes).
#   bash bench/narrow.sh [REPEATS]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target glitchmill-narrow-bench >/dev/null
folder=$(mktemp -d "${TMPDIR:-/var/tmp}/glitchmill-narrow-bench.XXXXXX")
trap 'rm -rf "$folder"' EXIT
./build/release/bench/glitchmill-narrow-bench "$folder" "${1:-3}"
