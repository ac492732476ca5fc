#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# make demo-windows: the demo of tools/demo.sh with the Windows programs, the
# .exe files of a cross build run under Wine, on the sample BBS laid out with
# the DOS paths they see there (Wine maps Z: to /, so init.srv names
# Z:\...\demo-bbs\system).
#
#   sh tools/demo_windows.sh <build dir> [<bin dir>]
#
# <bin dir>, by default <build dir>/bin, holds wpgen.exe, ndxbuild.exe,
# dirserv.exe and wpdump.exe. Wine runs with WINEPREFIX when it is set (its
# Wine server then the caller's), else with a prefix in <build dir>/wineprefix.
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

# Wine is started through the cross build's launcher (cmake/wine-run.sh).
wine_run=$(cd "$tools/../cmake" && pwd -P)/wine-run.sh
if ! command -v wine64 >/dev/null 2>&1 && [ ! -x /usr/lib/wine/wine64 ]; then
  say "demo-windows: wine64 is missing (Debian's package wine64)" >&2
  exit 1
fi
if [ -n "${WINEPREFIX:-}" ]; then
  # The caller's prefix, with its Wine server, set up and stopped by the caller.
  prefix=$(cd "$WINEPREFIX" && pwd -P)
else
  prefix=$build/wineprefix
  sh "$wine_run" "$prefix" --start
  trap 'sh "$wine_run" "$prefix" --stop' EXIT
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
exec sh '$wine_run' '$prefix' '$exe' "\$@"
SHIM
  chmod +x "$shims/$program"
done

DEMO_DRIVE=Z: sh "$tools/demo.sh" "$build" "$shims"
