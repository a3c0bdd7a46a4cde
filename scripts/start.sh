#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts Glitchmill.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release

echo "Glitchmill's engine and build/release/src/cli/glitchmill-cli are built."
echo "The window does not exist yet, so there is nothing to start; try:"
echo "  build/release/src/cli/glitchmill-cli corrupt --help"
