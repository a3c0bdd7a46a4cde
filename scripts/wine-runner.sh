#!/bin/sh
# Runs one Windows program under Wine for CTest. Root's rights would carry into Wine and make
# read-only files writable, so when root runs the tests the prefix belongs to an unprivileged
# user (see test-windows.sh) and the program runs as that user.
#
# The program writes into files that are passed on once it has ended: a Wine process may start
# helpers that outlive it (the desktop process, restarted whenever the last window's process
# has gone), and a helper holding CTest's pipe would make CTest wait for it until the timeout.
set -eu
wine=/usr/lib/wine/wine64
prefix=${WINEPREFIX:-$HOME/.wine}
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
status=0
if [ "$(id -u)" = 0 ] && [ -d "$prefix" ] && [ "$(stat -c %u "$prefix")" != 0 ]; then
  setpriv --reuid="$(stat -c %u "$prefix")" --regid="$(stat -c %g "$prefix")" \
    --clear-groups -- env HOME="$prefix" "$wine" "$@" >"$out" 2>"$err" || status=$?
else
  "$wine" "$@" >"$out" 2>"$err" || status=$?
fi
cat "$out"
cat "$err" >&2
exit "$status"
