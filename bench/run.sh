#!/usr/bin/env bash
# Builds the release preset and prints the engine's benchmark figures (about 3 minutes).
#   bash bench/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target glitchmill-bench >/dev/null
folder=$(mktemp -d "${TMPDIR:-/var/tmp}/glitchmill-bench.XXXXXX")
trap 'rm -rf "$folder"' EXIT
./build/release/bench/glitchmill-bench "$folder" "${1:-5}"
