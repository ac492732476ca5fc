#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks the release archives make dist wrote: the exact names in each, the
# Linux programs of the four processors built for theirs, statically linked
# and running after their strip (each --version showing the version), the
# pages, README and licence as in the sources, the Windows README and INSTALL
# texts as in their sources with CR LF ends, the .exe files built for their
# processor and needing no DLL beside them, the source archive holding what
# git tracks.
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

# ---- Linux tarballs ------------------------------------------------------------

# The ELF header's class (1: 32-bit, 2: 64-bit) and machine (e_machine, hex)
# of a Linux program for each processor, and what runs it here.
elf_of() {  # machine
  case "$1" in
    x86_64) echo "2 3e" ;;
    aarch64) echo "2 b7" ;;
    armhf) echo "1 28" ;;
    i386) echo "1 3" ;;
  esac
}
emulator_of() {  # machine
  case "$1" in
    aarch64) echo qemu-aarch64-static ;;
    armhf) echo qemu-arm-static ;;
  esac
}

# A little-endian number of $3 bytes (2, 4 or 8) at offset $2 of the file $1.
le() {
  od -An -tx1 -j "$2" -N "$3" "$1" | awk '{ for (i = NF; i >= 1; i--) h = h $i } END { print h }' |
    sed 's/^0*//; s/^$/0/'
}

# Statically linked: no program header asks for a loader (PT_INTERP, 3) or
# for shared libraries (PT_DYNAMIC, 2).
check_static() {  # file
  if [ "$(od -An -tu1 -j 4 -N 1 "$1" | tr -d ' ')" = 2 ]; then phoff=$((0x$(le "$1" 32 8))) entsize=$((0x$(le "$1" 54 2))) count=$((0x$(le "$1" 56 2)))
  else phoff=$((0x$(le "$1" 28 4))) entsize=$((0x$(le "$1" 42 2))) count=$((0x$(le "$1" 44 2))); fi
  [ "$count" -gt 0 ] || { fail "${1#"$work/x/"} has no program headers"; return; }
  i=0
  while [ "$i" -lt "$count" ]; do
    type=$((0x$(le "$1" $((phoff + i * entsize)) 4)))
    if [ "$type" = 2 ] || [ "$type" = 3 ]; then
      fail "${1#"$work/x/"} is not statically linked (program header of type $type)"
      return
    fi
    i=$((i + 1))
  done
}

for machine in x86_64 aarch64 armhf i386; do
  name=wpservice-$version-linux-$machine
  tarball=$dist/$name.tar.gz
  if [ ! -f "$tarball" ]; then
    fail "no $tarball"
    continue
  fi
  check_names "$tarball" "$name/README.md" "$name/COPYING" \
    "$name/bin/ndxbuild" "$name/bin/dirserv" "$name/bin/wpdump" "$name/bin/wp-reindex" \
    "$name/share/man/man1/ndxbuild.1" "$name/share/man/man1/dirserv.1" "$name/share/man/man1/wpdump.1" \
    "$name/share/man/man1/wp-reindex.1"
  unpack "$tarball"
  root=$work/x/$name
  cmp -s "$root/README.md" "$source_dir/README.md" || fail "$name/README.md differs from the README"
  cmp -s "$root/COPYING" "$source_dir/COPYING" || fail "$name/COPYING differs from the licence's text"
  for page in ndxbuild dirserv wpdump wp-reindex; do
    cmp -s "$root/share/man/man1/$page.1" "$source_dir/man/$page.1" ||
      fail "$name/share/man/man1/$page.1 differs from man/$page.1"
  done
  set -- $(elf_of "$machine")
  class=$1 emachine=$2
  for program in ndxbuild dirserv wpdump wp-reindex; do
    file=$root/bin/$program
    [ -x "$file" ] || { fail "$name/bin/$program is not executable"; continue; }
    if [ "$(od -An -c -N 4 "$file" | tr -d ' ')" != '177ELF' ]; then
      fail "$name/bin/$program is not an ELF program"
      continue
    fi
    got="$(od -An -tu1 -j 4 -N 1 "$file" | tr -d ' ') $(le "$file" 18 2)"
    [ "$got" = "$class $emachine" ] ||
      fail "$name/bin/$program is not built for $machine (ELF class and machine $got, not $class $emachine)"
    check_static "$file"
  done
  # Stripped, they still run (under qemu-user for ARM): the banner and the
  # usage text, each with its status.
  emulator=$(emulator_of "$machine")
  if [ -n "$emulator" ] && ! command -v "$emulator" >/dev/null 2>&1; then
    fail "$name: no $emulator to run its programs (sh tools/ensure_deps.sh qemu)"
    continue
  fi
  status=0
  $emulator "$root/bin/dirserv" >"$work/out" 2>&1 || status=$?
  { [ "$status" -eq 0 ] && head -n 1 "$work/out" | grep -q '^DIRSERV 1\.7'; } ||
    fail "$name/bin/dirserv without an argument: status $status, $(head -n 1 "$work/out")"
  status=0
  $emulator "$root/bin/ndxbuild" >"$work/out" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || [ ! -s "$work/out" ]; then
    fail "$name/bin/ndxbuild without an argument: status $status"
  fi
  status=0
  $emulator "$root/bin/wp-reindex" --help >/dev/null 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$name/bin/wp-reindex --help: status $status"
  for program in ndxbuild dirserv wpdump wp-reindex; do
    shown=$($emulator "$root/bin/$program" --version 2>&1 | head -n 1)
    [ "$shown" = "$program (wpservice) $version" ] || fail "$name/bin/$program --version shows '$shown'"
  done
done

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
  check_names "$zip" "$name/INSTALL.TXT" "$name/README.TXT" "$name/COPYING.TXT" \
    "$name/ndxbuild.exe" "$name/dirserv.exe" "$name/wpdump.exe" "$name/wp-reindex.exe"
  unpack "$zip"
  root=$work/x/$name

  # The Windows README of its own, not the project's.
  check_crlf "$root/README.TXT"
  sed "s/@VERSION@/$version/g" "$source_dir/packaging/windows/README.TXT" >"$work/readme"
  tr -d '\r' 2>/dev/null <"$root/README.TXT" | cmp -s - "$work/readme" ||
    fail "$name/README.TXT is not packaging/windows/README.TXT with CR LF ends"
  grep -qF "WP service $version for Windows" "$root/README.TXT" || fail "$name/README.TXT does not name version $version"
  if grep -q '@[A-Z]*@' "$root/README.TXT"; then fail "$name/README.TXT keeps a placeholder"; fi
  check_crlf "$root/COPYING.TXT"
  tr -d '\r' 2>/dev/null <"$root/COPYING.TXT" | cmp -s - "$source_dir/COPYING" ||
    fail "$name/COPYING.TXT is not the licence's text with CR LF ends"
  check_crlf "$root/INSTALL.TXT"
  grep -qxF "  WP DIRSERV.EXE$(printf '\r')" "$root/INSTALL.TXT" ||
    fail "$name/INSTALL.TXT lacks the line \"  WP DIRSERV.EXE\" for INIT.SRV"
  grep -q "NDXBUILD.EXE C:" "$root/INSTALL.TXT" || fail "$name/INSTALL.TXT does not show how to run the builder"
  grep -q "schtasks /Create .*/SC DAILY" "$root/INSTALL.TXT" || fail "$name/INSTALL.TXT gives no nightly task"
  grep -qF "WP service $version for Windows" "$root/INSTALL.TXT" || fail "$name/INSTALL.TXT does not name version $version"
  if grep -q '@[A-Z]*@' "$root/INSTALL.TXT"; then fail "$name/INSTALL.TXT keeps a placeholder"; fi

  case "$arch" in x64) machine=8664 ;; x86) machine=14c ;; esac
  objdump=$(objdump_for "$arch")
  for program in ndxbuild dirserv wpdump wp-reindex; do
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

# ---- The sources ----------------------------------------------------------------

# The source archive holds what git tracks, each file as the work tree holds it.
src=$dist/wpservice-$version.tar.gz
if [ ! -f "$src" ]; then
  fail "no $src"
elif git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  unpack "$src"
  git -C "$source_dir" ls-files | while IFS= read -r f; do
    [ -f "$source_dir/$f" ] || continue
    cmp -s "$source_dir/$f" "$work/x/wpservice-$version/$f" || echo "$f"
  done >"$work/srcdiff"
  [ -s "$work/srcdiff" ] && fail "wpservice-$version.tar.gz lacks or differs in: $(head -5 "$work/srcdiff" | tr '\n' ' ')"
  grep -q 'SPDX-License-Identifier' "$work/x/wpservice-$version/CMakeLists.txt" 2>/dev/null ||
    fail "wpservice-$version.tar.gz: CMakeLists.txt without its licence line"
fi

if [ "$failures" -ne 0 ]; then
  printf '%s checks of the release archives failed\n' "$failures"
  exit 1
fi
echo "release archives checked: $dist, version $version"
