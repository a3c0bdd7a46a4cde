#!/usr/bin/env bash
# Builds the release preset and prints the patch benchmark's figures (median of RUNS, default 5).
#   bash bench/patches.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target glitchmill-patch-bench >/dev/null
folder=$(mktemp -d "${TMPDIR:-/var/tmp}/glitchmill-patch-bench.XXXXXX")
trap 'rm -rf "$folder"' EXIT
./build/release/bench/glitchmill-patch-bench "$folder" "${1:-5}"
