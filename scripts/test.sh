#!/usr/bin/env bash
# Installs what is missing, builds the debug preset (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test, then the Windows build's tests under Wine.
# The Windows build is made while the Linux tests run (they mostly wait for the programs they
# start), at a lower priority so that the tests keep their time; its output follows theirs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --windows
cmake --preset debug
cmake --build --preset debug

mkdir -p build
windows_log=build/windows-cross-build.log
# In a process group of its own, so that all it started can be ended with it.
setsid nice -n 10 bash scripts/build-windows.sh >"$windows_log" 2>&1 &
windows_build=$!
trap 'kill -- -"$windows_build" 2>/dev/null || true' EXIT

linux_status=0
ctest --preset debug || linux_status=$?
if [ "$linux_status" -ne 0 ]; then
  exit "$linux_status"
fi

windows_status=0
wait "$windows_build" || windows_status=$?
trap - EXIT
echo "The Windows build (made while the Linux tests ran):"
cat "$windows_log"
if [ "$windows_status" -ne 0 ]; then
  exit "$windows_status"
fi
bash scripts/test-windows.sh
