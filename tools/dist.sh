#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# make dist: the release archives, from a Linux build, the two Windows builds
# and any Linux cross builds.
#
#   sh tools/dist.sh <out dir> <linux build> <windows x64 build> <windows x86 build> [<linux build>...]
#
# Writes into <out dir>:
#   wpservice-<version>-linux-<machine>.tar.gz  bin/, share/man/man1/ (the
#       install tree, stripped, wp-reindex included), README.md and COPYING
#       (the licence), under
#       wpservice-<version>-linux-<machine>/, one for each Linux build;
#       <machine> is x86_64, aarch64, armhf or i386, the processor the build
#       was made for
#   wpservice-<version>-windows-x64.zip, -windows-x86.zip  the .exe programs
#       (wp-reindex.exe included), the Windows README.TXT and INSTALL.TXT, and
#       COPYING.TXT (all with CR LF ends), under wpservice-<version>-windows-<arch>/
#   wpservice-<version>.tar.gz  the sources the programs were built from (every
#       file git tracks, as the work tree holds it), under wpservice-<version>/,
#       so that the licence's offer of the source goes with the programs
# The version is the CMake project version, read from each build's cache; the
# three builds must agree on it. Archives are written by cmake itself
# (cmake -E tar), so nothing beyond the build's own tools is needed.
set -eu

say() {
  printf '%s\n' "$*"
}

if [ $# -lt 4 ]; then
  say "usage: sh tools/dist.sh <out dir> <linux build> <windows x64 build> <windows x86 build> [<linux build>...]" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd -P)
mkdir -p "$1"
out=$(cd "$1" && pwd -P)
linux_build=$2
win64_build=$3
win32_build=$4
shift 4
cross_builds="$*"

version_of() {  # build dir
  if [ ! -f "$1/CMakeCache.txt" ]; then
    say "dist: $1 is not a configured build folder" >&2
    exit 1
  fi
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

version=$(version_of "$linux_build")
if [ -z "$version" ]; then
  say "dist: $linux_build/CMakeCache.txt names no project version" >&2
  exit 1
fi
for build in "$win64_build" "$win32_build" $cross_builds; do
  v=$(version_of "$build")
  if [ "$v" != "$version" ]; then
    say "dist: $build was configured for version '$v', $linux_build for $version; reconfigure it" >&2
    exit 1
  fi
done

# Every entry gets the time of the last commit, so that the same sources give
# the same archives; outside a git checkout, the time of the run.
mtime=$(TZ=UTC git -C "$source_dir" log -1 --date='format-local:%Y-%m-%d %H:%M:%S' --format=%cd 2>/dev/null || true)
[ -n "$mtime" ] || mtime=$(date -u '+%Y-%m-%d %H:%M:%S')
mtime="$mtime UTC"

stage=$(mktemp -d "${TMPDIR:-/tmp}/wpservice-dist.XXXXXX")
trap 'rm -rf "$stage"' EXIT INT TERM

# LF or CR LF ends in, CR LF ends out: text as a Windows editor expects it.
to_crlf() {  # from to
  tr -d '\r' <"$1" | sed 's/$/\r/' >"$2"
}

# Archives of one folder of the stage, entries sorted by name.
archive() {  # archive file, folder name, cmake -E tar mode, its options...
  file=$1 folder=$2 mode=$3
  shift 3
  rm -f "$file"
  (cd "$stage" && find "$folder" -type f | LC_ALL=C sort >"$stage/$folder.list" &&
    cmake -E tar "$mode" "$file" "$@" --mtime="$mtime" --files-from="$stage/$folder.list") || {
    rm -f "$file"
    say "dist: could not write $file" >&2
    exit 1
  }
  rm -f "$stage/$folder.list"
  say "dist: $file"
}

# ---- Linux: the install tree and the README ----------------------------------

# The processor a program was built for, from its ELF header (e_machine),
# named as sysops know it: Debian's armhf and i386 for the 32-bit ones.
machine_of() {  # program
  case "$(od -An -tx1 -j 18 -N 2 "$1" | tr -d ' ')" in
    3e00) say x86_64 ;;
    b700) say aarch64 ;;
    2800) say armhf ;;
    0300) say i386 ;;
    *) say "dist: $1 is no Linux program for x86_64, aarch64, armhf or i386" >&2; exit 1 ;;
  esac
}

linux_tarball() {  # build dir
  cmake --install "$1" --prefix "$stage/linux.install" --strip >/dev/null
  machine=$(machine_of "$stage/linux.install/bin/ndxbuild") || exit 1
  name=wpservice-$version-linux-$machine
  if [ -e "$stage/$name" ]; then
    say "dist: two of the Linux builds are for $machine" >&2
    exit 1
  fi
  mv "$stage/linux.install" "$stage/$name"
  cp "$source_dir/README.md" "$stage/$name/README.md"
  cp "$source_dir/COPYING" "$stage/$name/COPYING"
  chmod -R u=rwX,go=rX "$stage/$name"
  archive "$out/$name.tar.gz" "$name" cfz
}

for build in "$linux_build" $cross_builds; do
  linux_tarball "$build"
done

# ---- Windows: the programs beside the two texts -------------------------------

windows_zip() {  # build dir, arch
  name=wpservice-$version-windows-$2
  # The cross build's install rules (and its toolchain's strip) give the
  # programs; the .exe files go to the top of the folder, where a sysop copies
  # them from.
  cmake --install "$1" --prefix "$stage/$name.install" --strip >/dev/null
  mkdir -p "$stage/$name"
  for program in ndxbuild dirserv wpdump wp-reindex; do
    exe=$stage/$name.install/bin/$program.exe
    if [ ! -f "$exe" ]; then
      say "dist: $1 installs no bin/$program.exe; is it a Windows build?" >&2
      exit 1
    fi
    cp "$exe" "$stage/$name/$program.exe"
  done
  rm -rf "$stage/$name.install"
  for text in README.TXT INSTALL.TXT; do
    sed "s/@VERSION@/$version/g" "$source_dir/packaging/windows/$text" >"$stage/text.tmp"
    to_crlf "$stage/text.tmp" "$stage/$name/$text"
  done
  rm -f "$stage/text.tmp"
  to_crlf "$source_dir/COPYING" "$stage/$name/COPYING.TXT"
  archive "$out/$name.zip" "$name" cf --format=zip
}

windows_zip "$win64_build" x64
windows_zip "$win32_build" x86

# ---- The sources ---------------------------------------------------------------

# The programs are passed on under the GPL, so their source goes beside them:
# what git tracks, as built; outside a checkout (an unpacked source archive),
# every file but the build and release folders.
source_tarball() {
  name=wpservice-$version
  mkdir -p "$stage/$name"
  if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source_dir" ls-files -z >"$stage/sources.list"
  else
    (cd "$source_dir" && find . \( -path './build*' -o -path './dist' -o -path './.git' \) -prune -o -type f -print0 |
      sed -z 's|^\./||') >"$stage/sources.list"
  fi
  # A file git still tracks but the work tree has lost is no source of the build.
  (cd "$source_dir" && tr '\0' '\n' <"$stage/sources.list" | while IFS= read -r f; do
    [ -f "$f" ] && printf '%s\0' "$f"
  done | xargs -0 -r cp --parents -t "$stage/$name/") || {
    say "dist: could not copy the sources" >&2
    exit 1
  }
  rm -f "$stage/sources.list"
  chmod -R u=rwX,go=rX "$stage/$name"
  archive "$out/$name.tar.gz" "$name" cfz
}

source_tarball
