#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the Glitchmill window.
# Without a display (a headless machine), the window starts inside a virtual X server (Xvfb),
# installed on demand.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release

window=build/release/src/ui/glitchmill
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$window"
fi
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "No display: installing Xvfb to start the window in a virtual one."
  sudo_if_needed=()
  [ "$(id -u)" -ne 0 ] && sudo_if_needed=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_if_needed[@]}" apt-get install -y --no-install-recommends xvfb xauth
fi
echo "No display: starting the window under Xvfb (xvfb-run -a $window)."
exec xvfb-run -a -s "-screen 0 1024x768x24" "$window"
