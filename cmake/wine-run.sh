#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs a Windows program under Wine with its own prefix, quietly:
#   wine-run.sh PREFIX PROGRAM.exe [ARG...]
#   wine-run.sh PREFIX --start   makes the prefix (with a drive T: of its own)
#                                and keeps one wineserver up for it
#   wine-run.sh PREFIX --stop    lets that wineserver go
# ctest uses it as the emulator for the cross-built tests.
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if command -v wine64 >/dev/null 2>&1; then
  wine=wine64
else
  wine=/usr/lib/wine/wine64
fi
server=$(dirname "$(readlink -f "$(command -v $wine || echo $wine)")")/wineserver
[ -x "$server" ] || server=wineserver
case "$1" in
  --start)
    mkdir -p "$prefix"
    # One wineserver for the whole run, up before the first program and
    # staying 5 minutes past the last one, so that the gaps of a build do not
    # end it. Left to itself, Wine starts a server that ends with its last
    # program, and programs started side by side while it comes and goes now
    # and then fail to start, or to start a child.
    "$server" -k >/dev/null 2>&1
    "$server" -w >/dev/null 2>&1
    "$server" -p300 >/dev/null 2>&1
    "$wine" wineboot --init >/dev/null 2>&1
    # A drive of the tests' own, T:, for what must lie at a drive's root.
    mkdir -p "$prefix/drive_t"
    ln -sfn ../drive_t "$prefix/dosdevices/t:"
    exit 0 ;;
  --stop)
    "$server" -k >/dev/null 2>&1
    exit 0 ;;
esac
# Wine's loader must have a few fixed addresses free, and with the address
# space laid out at random one start in a few thousand finds one of them taken
# ("failed to map the shared user data") and ends before the program runs.
# Without the randomness (its children inherit that) it was not seen once in
# thirty whole test runs.
if setarch "$(uname -m)" -R true 2>/dev/null; then
  exec setarch "$(uname -m)" -R "$wine" "$@"
fi
exec "$wine" "$@"
