#!/bin/sh
# Runs one Windows program under Wine for CTest. Root's rights would carry into Wine and make
# read-only files writable, so when root runs the tests the prefix belongs to an unprivileged
# user (see test-windows.sh) and the program runs as that user.
set -eu
wine=/usr/lib/wine/wine64
prefix=${WINEPREFIX:-$HOME/.wine}
if [ "$(id -u)" = 0 ] && [ -d "$prefix" ] && [ "$(stat -c %u "$prefix")" != 0 ]; then
  exec setpriv --reuid="$(stat -c %u "$prefix")" --regid="$(stat -c %g "$prefix")" \
    --clear-groups -- env HOME="$prefix" "$wine" "$@"
fi
exec "$wine" "$@"
