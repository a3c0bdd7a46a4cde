#!/usr/bin/env bash
# The Windows ZIP holds the two programs, the DLLs and plugins they need and nothing else, and
# both start from a fresh folder where it is unpacked: the CLI corrupts a file, the window opens
# with the `windows` platform plugin and closes on Alt+F4. Runs under Wine through RUNNER, on the
# X display that scripts/test-windows.sh provides.
#   windows_zip_test.sh BINARY_DIR RUNNER
set -euo pipefail
binary_dir=$1
runner=$2
if [ -z "${DISPLAY:-}" ]; then
  echo "No X display: run the Windows tests with scripts/test-windows.sh."
  exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/glitchmill-zip.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Wine may run as an unprivileged user (see test-windows.sh): it must be able to write here.
chmod a+rwx "$scratch"

cpack --config "$binary_dir/CPackConfig.cmake" -B "$scratch/package" >/dev/null
zip=$(ls "$scratch"/package/Glitchmill-*-windows-x86_64.zip)
stem=$(basename "$zip" .zip)

listing=$(unzip -Z1 "$zip" | grep -v '/$' | sed "s|^$stem/||" | sort)
expected=$(printf '%s\n' bin/glitchmill.exe bin/glitchmill-cli.exe bin/glitchmill-decoder.exe bin/Qt6Core.dll bin/Qt6Gui.dll \
  bin/Qt6Widgets.dll bin/libstdc++-6.dll bin/libgcc_s_seh-1.dll bin/libwinpthread-1.dll \
  bin/platforms/qwindows.dll bin/styles/qwindowsvistastyle.dll | sort)
if [ "$listing" != "$expected" ]; then
  echo "The ZIP holds:"; echo "$listing"; echo "expected:"; echo "$expected"
  exit 1
fi

unzip -q "$zip" -d "$scratch/unpacked"
chmod -R a+rwX "$scratch/unpacked"
bin=$scratch/unpacked/$stem/bin
cd "$bin"

head -c 4096 /dev/zero >source.bin
chmod a+rw source.bin
"$runner" ./glitchmill-cli.exe corrupt source.bin --count 100 --value set:AA --seed 7 \
  --target corrupted.bin >/dev/null
if [ "$(tr -d '\000' <corrupted.bin | wc -c)" -eq 0 ]; then
  echo "glitchmill-cli.exe from the ZIP changed no byte"
  exit 1
fi

unset QT_QPA_PLATFORM
# Its output goes to a file: the runner must not hold CTest's pipe if the window outlives us.
"$runner" ./glitchmill.exe >"$scratch/window.log" 2>&1 &
window_process=$!
end_window() {
  pkill -KILL -P "$window_process" 2>/dev/null || true
  kill "$window_process" 2>/dev/null || true
}
running() { kill -0 "$window_process" 2>/dev/null; }

window_id=
for _ in $(seq 1 120); do
  # Only once it can be seen: before that it takes no focus.
  window_id=$(xdotool search --onlyvisible --name "Glitchmill32" 2>/dev/null | head -n 1 || true)
  [ -n "$window_id" ] && break
  running || break
  sleep 0.5
done
if [ -z "$window_id" ]; then
  echo "glitchmill.exe from the ZIP showed no window within a minute"
  cat "$scratch/window.log"
  end_window
  exit 1
fi
# Alt+F4 as a user would press it, again until the window has gone: the first may come before
# the program listens.
for _ in $(seq 1 15); do
  xdotool windowfocus --sync "$window_id" key alt+F4 2>/dev/null || true
  for _ in $(seq 1 4); do
    running || break 2
    sleep 0.5
  done
done
if running; then
  echo "glitchmill.exe from the ZIP did not close on Alt+F4"
  end_window
  exit 1
fi
if ! wait "$window_process"; then
  echo "glitchmill.exe from the ZIP ended with a failure:"
  cat "$scratch/window.log"
  exit 1
fi
echo "The ZIP holds what it should; both programs start from it."
