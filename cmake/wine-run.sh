#!/bin/sh
# Runs a Windows program under Wine with its own prefix, quietly:
#   wine-run.sh PREFIX PROGRAM.exe [ARG...]
#   wine-run.sh PREFIX --start   makes the prefix and keeps its wineserver up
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
    "$wine" wineboot --init >/dev/null 2>&1
    # A wineserver that stays up (until 30 s after its last program) spares
    # every test program its start.
    "$server" -p30 >/dev/null 2>&1
    exit 0 ;;
  --stop)
    "$server" -k >/dev/null 2>&1
    exit 0 ;;
esac
exec "$wine" "$@"
