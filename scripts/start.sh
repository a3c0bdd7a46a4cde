#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts Glitchmill.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release

echo "Glitchmill's engine is built (build/release). It has no front end yet to start."
