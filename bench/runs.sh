#!/usr/bin/env bash
# Builds the release preset and prints what waiting for a test program costs a run, against a
# bare spawn-and-wait loop (RUNS a round, default 1000; ROUNDS, default 5).
#   bash bench/runs.sh [RUNS] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target glitchmill-run-bench >/dev/null
./build/release/bench/glitchmill-run-bench "${1:-1000}" "${2:-5}"
