#!/usr/bin/env bash
# Cross-builds the core, glitchmill-cli, the window and their tests for Windows (build-windows.sh)
# and runs the tests under Wine in a fresh prefix, headless. Expects what
# `install-deps.sh --windows` installs.
set -euo pipefail
cd "$(dirname "$0")/.."

# Everything runs inside one virtual X server, so that Wine's desktop, which the first program
# with a window starts and every later one shares, can show windows (the ZIP's test opens one);
# access control is off since Wine may run as another user. The tests themselves draw off-screen.
if [ -z "${GLITCHMILL_WINE_DISPLAY:-}" ]; then
  export GLITCHMILL_WINE_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1024x768x24 -ac -nolisten tcp" bash "$0" "$@"
fi

# Builds what is not built yet: nothing when test.sh built it while the Linux tests ran.
bash scripts/build-windows.sh

scratch=$(mktemp -d /tmp/glitchmill-wine.XXXXXX)
export WINEPREFIX=$scratch/prefix
export WINEDEBUG=-all
# Never offer to install Mono or Gecko.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes the ANSI code page from the locale: C.UTF-8 gives Windows-1252.
export LC_ALL=C.UTF-8

mkdir "$WINEPREFIX"
as_owner=()
# By its full path: from the current folder alone, a folder above that only root may enter
# (mktemp -d makes such) would pass unseen, and Wine would then fail to open every program.
probe=$PWD/build/windows-cross/tests/hex/glitchmill_hex_tests.exe
if [ "$(id -u)" -eq 0 ]; then
  if setpriv --reuid=nobody --regid=nogroup --clear-groups -- test -x "$probe"; then
    chown -R nobody:nogroup "$scratch"
    as_owner=(setpriv --reuid=nobody --regid=nogroup --clear-groups -- env HOME="$WINEPREFIX")
  else
    echo "Other users cannot reach $(pwd)/build/windows-cross: Wine runs as root, and the tests of" \
      "read-only files are skipped." >&2
  fi
fi

cleanup() {
  "${as_owner[@]}" /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# One server for the whole run: by default it exits a moment after its last program, and a test
# that starts just then loses its connection.
"${as_owner[@]}" /usr/lib/wine/wineserver64 --persistent
scripts/wine-runner.sh wineboot --init >/dev/null 2>&1
ctest --preset windows-cross
