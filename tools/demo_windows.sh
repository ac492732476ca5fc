#!/bin/sh
# make demo-windows: the demo of tools/demo.sh with the Windows programs, the
# .exe files of a cross build run under Wine, on the sample BBS laid out with
# the DOS paths they see there (Wine maps Z: to /, so init.srv names
# Z:\...\demo-bbs\system).
#
#   sh tools/demo_windows.sh <build dir> [<bin dir>]
#
# <bin dir>, by default <build dir>/bin, holds wpgen.exe, ndxbuild.exe,
# dirserv.exe and wpdump.exe. Wine runs with WINEPREFIX when it is set, else
# with a prefix in <build dir>/wineprefix, made on the first run.
set -eu

say() {
  printf '%s\n' "$*"
}

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  say "usage: sh tools/demo_windows.sh <build dir> [<bin dir>]" >&2
  exit 2
fi
tools=$(cd "$(dirname "$0")" && pwd -P)
mkdir -p "$1"
build=$(cd "$1" && pwd -P)
bin=${2:-$build/bin}
if [ ! -d "$bin" ]; then
  say "demo-windows: no folder $bin; build first (make windows)" >&2
  exit 1
fi
bin=$(cd "$bin" && pwd -P)

wine=$(command -v wine64 || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
if [ -z "$wine" ]; then
  say "demo-windows: wine64 is missing (Debian's package wine64)" >&2
  exit 1
fi
prefix=${WINEPREFIX:-$build/wineprefix}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd -P)
export WINEPREFIX="$prefix" WINEDEBUG=-all
# A new prefix is set up by the first program Wine starts, with a report on
# standard error; set it up here, where that report goes to a log.
if [ ! -f "$prefix/system.reg" ]; then
  "$wine" wineboot --init >"$build/wineboot.log" 2>&1 || {
    cat "$build/wineboot.log" >&2
    say "demo-windows: Wine could not set up its prefix $prefix" >&2
    exit 1
  }
fi

# demo.sh runs <bin>/<program> with Linux paths; each of these stand-ins runs
# the .exe under Wine and hands it every absolute path as Z:\... .
shims=$build/demo-windows-bin
rm -rf "$shims"
mkdir -p "$shims"
for program in wpgen ndxbuild dirserv wpdump; do
  exe=$bin/$program.exe
  if [ ! -f "$exe" ]; then
    [ "$program" = wpdump ] && continue
    say "demo-windows: $exe is missing; build first (make windows)" >&2
    exit 1
  fi
  cat >"$shims/$program" <<SHIM
#!/bin/sh
# $program.exe under Wine; an absolute Linux path goes to it as a Z: path.
n=\$#
while [ "\$n" -gt 0 ]; do
  arg=\$1
  shift
  case \$arg in
    /*) arg=Z:\$(printf '%s' "\$arg" | tr '/' '\\\\') ;;
  esac
  set -- "\$@" "\$arg"
  n=\$((n - 1))
done
WINEPREFIX='$prefix' WINEDEBUG=-all exec '$wine' '$exe' "\$@"
SHIM
  chmod +x "$shims/$program"
done

# One Wine server for all the runs, rather than one started for each; kept
# for the caller when the prefix is the caller's (WINEPREFIX given).
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || true)
if [ -n "$wineserver" ] && [ "$prefix" = "$build/wineprefix" ]; then
  "$wineserver" -p 2>/dev/null || true
  trap '"$wineserver" -k 2>/dev/null || true' EXIT
fi

DEMO_DRIVE=Z: sh "$tools/demo.sh" "$build" "$shims"
