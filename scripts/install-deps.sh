#!/usr/bin/env bash
# Installs every system package Glitchmill needs to build and test on Debian or Ubuntu; with
# --windows also what cross-builds the Windows code and runs its tests under Wine, with --fuzz
# what builds the fuzz targets for libFuzzer, with --bench what the benchmarks compare against.
# Does nothing when all of them are present.
set -euo pipefail

packages=(
  cmake
  ninja-build
  # Compiles each translation unit once across builds and clones (see cmake/compiler_cache.cmake).
  ccache
  g++
  libgtest-dev
  libgmock-dev
  libcli11-dev
  # Reads where a hunt's crashes happened: libunwind's remote unwinding over ptrace, elfutils'
  # libelf for the programs' symbols, found through pkg-config. (Debian's libunwind-dev conflicts
  # with LLVM's libunwind-14-dev, which nothing here needs: --fuzz's clang does without it.)
  libunwind-dev
  libelf-dev
  pkg-config
  # Header-only: a hunt's records (JSON) and its source's hash.
  nlohmann-json3-dev
  libxxhash-dev
  # AFL++'s compilers: the tests build a small program with them to hunt by its coverage.
  afl++
  qt6-base-dev
  # More formats the variants' thumbnails can show (TIFF, WebP, TGA...).
  qt6-image-formats-plugins
  fonts-dejavu-core
  fonts-liberation2
  # A free Tahoma with Tahoma's metrics: the window's font.
  fonts-wine
)
if [ "${1:-}" = "--windows" ]; then
  # The posix-threads compilers by name: the default win32-threads ones have no std::thread.
  packages+=(
    g++-mingw-w64-x86-64-posix
    googletest
    wine64
    wine64-preloader
    # The Windows ZIP's test starts the window in a virtual X server and closes it.
    xvfb
    xauth
    xdotool
    unzip
  )
fi
if [ "${1:-}" = "--bench" ]; then
  # bench/hunt.sh measures a hunt against zzuf's own loop.
  packages+=(zzuf bc)
fi
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_if_needed=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_if_needed=(sudo)
fi
"${sudo_if_needed[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_if_needed[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
