#!/bin/sh
# Checks the release archives make dist wrote: the exact names in each, the
# Linux programs running after their strip, the pages and README as in the
# sources, the Windows texts with CR LF ends, the .exe files built for their
# processor and needing no DLL beside them.
#
#   sh tests/dist_check.sh <dist dir> <version>
set -u

if [ $# -ne 2 ]; then
  printf 'usage: sh tests/dist_check.sh <dist dir> <version>\n' >&2
  exit 2
fi
dist=$(cd "$1" 2>/dev/null && pwd -P) || { printf 'FAIL: no folder %s\n' "$1"; exit 1; }
version=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd -P)
work=$(mktemp -d "${TMPDIR:-/tmp}/dist_check.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT INT TERM
failures=0

fail() {
  printf 'FAIL: %s\n' "$*"
  failures=$((failures + 1))
}

# The archive's file names, sorted, against the expected ones.
check_names() {  # archive, expected names...
  archive=$1
  shift
  printf '%s\n' "$@" | LC_ALL=C sort >"$work/expected"
  cmake -E tar tf "$archive" | grep -v '/$' | LC_ALL=C sort >"$work/names"
  if ! cmp -s "$work/expected" "$work/names"; then
    fail "$archive does not hold exactly the expected files:"
    diff "$work/expected" "$work/names" | sed 's/^/    /'
  fi
}

unpack() {  # archive; into $work/x
  rm -rf "$work/x"
  mkdir "$work/x"
  (cd "$work/x" && cmake -E tar xf "$1") || fail "cannot unpack $1"
}

# Every line ends in CR LF, no CR stands elsewhere, the file ends with a line end.
check_crlf() {  # file
  [ -s "$1" ] || { fail "${1#"$work/x/"} is missing or empty"; return; }
  [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ] || fail "$1 does not end with a line end"
  awk '{ n = length($0)
         if (n == 0 || substr($0, n) != "\r" || index(substr($0, 1, n - 1), "\r")) { print NR; exit 1 } }' \
    "$1" >"$work/badline" || fail "${1#"$work/x/"}: line $(cat "$work/badline") does not end in CR LF alone"
}

# The processor a PE file is built for: 8664 (x64) or 14c (x86).
pe_machine() {  # file
  at=$(od -An -tu4 -j 60 -N 4 "$1" | tr -d ' ')
  [ "$(od -An -c -j "$at" -N 4 "$1" | tr -d ' ')" = 'PE\0\0' ] || return
  od -An -tx2 -j $((at + 4)) -N 2 "$1" | tr -d ' ' | sed 's/^0*//'
}

# ---- Linux tarball -------------------------------------------------------------

name=wpservice-$version-linux-$(uname -m)
tarball=$dist/$name.tar.gz
if [ ! -f "$tarball" ]; then
  fail "no $tarball"
else
  check_names "$tarball" "$name/README.md" \
    "$name/bin/ndxbuild" "$name/bin/dirserv" "$name/bin/wpdump" \
    "$name/share/man/man1/ndxbuild.1" "$name/share/man/man1/dirserv.1" "$name/share/man/man1/wpdump.1"
  unpack "$tarball"
  root=$work/x/$name
  cmp -s "$root/README.md" "$source_dir/README.md" || fail "$name/README.md differs from the README"
  for page in ndxbuild dirserv wpdump; do
    cmp -s "$root/share/man/man1/$page.1" "$source_dir/man/$page.1" ||
      fail "$name/share/man/man1/$page.1 differs from man/$page.1"
  done
  # Stripped, they still run: the banner and the usage text, each with its status.
  status=0
  "$root/bin/dirserv" >"$work/out" 2>&1 || status=$?
  { [ "$status" -eq 0 ] && head -n 1 "$work/out" | grep -q '^DIRSERV 1\.7'; } ||
    fail "$name/bin/dirserv without an argument: status $status, $(head -n 1 "$work/out")"
  status=0
  "$root/bin/ndxbuild" >"$work/out" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || [ ! -s "$work/out" ]; then
    fail "$name/bin/ndxbuild without an argument: status $status"
  fi
  [ -x "$root/bin/wpdump" ] || fail "$name/bin/wpdump is not executable"
fi

# ---- Windows zips ----------------------------------------------------------------

objdump_for() {  # arch
  case "$1" in
    x64) tool=x86_64-w64-mingw32-objdump ;;
    x86) tool=i686-w64-mingw32-objdump ;;
  esac
  command -v "$tool" || command -v objdump || true
}

for arch in x64 x86; do
  name=wpservice-$version-windows-$arch
  zip=$dist/$name.zip
  if [ ! -f "$zip" ]; then
    fail "no $zip"
    continue
  fi
  check_names "$zip" "$name/INSTALL.TXT" "$name/README.TXT" \
    "$name/ndxbuild.exe" "$name/dirserv.exe" "$name/wpdump.exe"
  unpack "$zip"
  root=$work/x/$name

  check_crlf "$root/README.TXT"
  tr -d '\r' 2>/dev/null <"$root/README.TXT" | cmp -s - "$source_dir/README.md" ||
    fail "$name/README.TXT is not the README with CR LF ends"
  check_crlf "$root/INSTALL.TXT"
  grep -qxF "  WP DIRSERV.EXE$(printf '\r')" "$root/INSTALL.TXT" ||
    fail "$name/INSTALL.TXT lacks the line \"  WP DIRSERV.EXE\" for INIT.SRV"
  grep -q "NDXBUILD.EXE C:" "$root/INSTALL.TXT" || fail "$name/INSTALL.TXT does not show how to run the builder"
  grep -qF "WP service $version for Windows" "$root/INSTALL.TXT" || fail "$name/INSTALL.TXT does not name version $version"
  if grep -q '@[A-Z]*@' "$root/INSTALL.TXT"; then fail "$name/INSTALL.TXT keeps a placeholder"; fi

  case "$arch" in x64) machine=8664 ;; x86) machine=14c ;; esac
  objdump=$(objdump_for "$arch")
  for program in ndxbuild dirserv wpdump; do
    exe=$root/$program.exe
    got=$(pe_machine "$exe")
    [ "$got" = "$machine" ] || fail "$name/$program.exe is not a PE program for machine $machine (got '${got:-no PE header}')"
    # Statically linked: only the DLLs every Windows has.
    [ -n "$objdump" ] || continue
    "$objdump" -p "$exe" 2>/dev/null | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r' >"$work/dlls"
    [ -s "$work/dlls" ] || fail "$name/$program.exe: $objdump lists no imported DLL"
    while read -r dll; do
      case $(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]') in
        kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | ntdll.dll | ucrtbase.dll | api-ms-win-*.dll) ;;
        *) fail "$name/$program.exe needs $dll, which Windows does not bring" ;;
      esac
    done <"$work/dlls"
  done
done

if [ "$failures" -ne 0 ]; then
  printf '%s checks of the release archives failed\n' "$failures"
  exit 1
fi
echo "release archives checked: $dist, version $version"
