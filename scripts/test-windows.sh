#!/usr/bin/env bash
# Cross-builds the core, glitchmill-cli, the window and their tests for Windows and runs the tests
# under Wine in a fresh prefix, headless. Expects what `install-deps.sh --windows` installs. The
# window is built against the Qt cross-built for MinGW-w64 in ../shared/qt, unpacked into the
# build folder; without it the window is left out, except under CI (CI=true), where that fails.
set -euo pipefail
cd "$(dirname "$0")/.."

# Everything runs inside one virtual X server, so that Wine's desktop, which the first program
# with a window starts and every later one shares, can show windows (the ZIP's test opens one);
# access control is off since Wine may run as another user. The tests themselves draw off-screen.
if [ -z "${GLITCHMILL_WINE_DISPLAY:-}" ]; then
  export GLITCHMILL_WINE_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1024x768x24 -ac -nolisten tcp" bash "$0" "$@"
fi

qt_archive=$(ls ../shared/qt/qt6*-mingw-w64-x86_64.tar.xz 2>/dev/null | head -n 1 || true)
qt_root=$PWD/build/windows-cross-qt
qt_prefix=$qt_root/qt6-mingw
window=(-DGLITCHMILL_BUILD_WINDOW=OFF -UGLITCHMILL_WINDOWS_QT)
if [ -n "$qt_archive" ]; then
  # Unpacked again only when the archive changed.
  stamp=$(stat -c '%s %Y' "$qt_archive")
  if [ "$(cat "$qt_root/.unpacked" 2>/dev/null || true)" != "$stamp" ]; then
    rm -rf "$qt_root"
    mkdir -p "$qt_root"
    tar -xJf "$qt_archive" -C "$qt_root" && echo "$stamp" >"$qt_root/.unpacked" || true
  fi
fi
if [ -f "$qt_prefix/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  window=(-DGLITCHMILL_BUILD_WINDOW=ON -DGLITCHMILL_WINDOWS_QT="$qt_prefix")
elif [ "${CI:-}" = true ]; then
  echo "No usable Qt for Windows in ../shared/qt: the Windows window cannot be built or tested." >&2
  exit 1
else
  echo "No usable Qt for Windows in ../shared/qt: the Windows build leaves the window out."
fi

cmake --preset windows-cross "${window[@]}"
cmake --build --preset windows-cross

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
