#!/usr/bin/env bash
# Cross-builds the core, glitchmill-cli, the window and their tests for Windows (preset
# windows-cross). Expects what `install-deps.sh --windows` installs. The window is built against
# the Qt cross-built for MinGW-w64 in ../shared/qt, unpacked into the build folder; without it the
# window is left out, except under CI (CI=true), where that fails.
set -euo pipefail
cd "$(dirname "$0")/.."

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
