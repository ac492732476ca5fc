#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# make deb and make deb-cross: the Debian package for one processor, built
# from the source package (debian/) by dpkg-buildpackage, then checked by
# lintian.
#
#   sh tools/deb.sh <out dir> <debian arch>
#
# <debian arch> is amd64, arm64, armhf or i386. This machine's own is built
# with its native compiler and the whole test suite (DEB_BUILD_OPTIONS=nocheck
# leaves the tests out); another is cross-built with Debian's cross compiler
# for it, without the tests (make test-linux-<arch> runs them). The build runs
# in a copy of the sources (the files git knows of, as they stand in the work
# tree, and new ones it does not ignore; all of them outside a git tree), so
# that the tree stays clean and nothing is written beside it. Writes
# <out dir>/wpservice_<version>_<arch>.deb and the build's log beside it
# (.build). The same sources give the same bytes.
set -eu

say() {
  printf '%s\n' "$*"
}

if [ $# -ne 2 ]; then
  say "usage: sh tools/deb.sh <out dir> <amd64|arm64|armhf|i386>" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd -P)
arch=$2
case "$arch" in
  amd64 | arm64 | armhf | i386) ;;
  *) say "deb: unknown architecture '$arch' (amd64, arm64, armhf or i386)" >&2; exit 2 ;;
esac
for tool in dpkg-buildpackage dh lintian; do
  command -v "$tool" >/dev/null 2>&1 || { say "deb: $tool is missing (sh tools/ensure_deps.sh deb)" >&2; exit 1; }
done
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
mkdir -p "$1"
out=$(cd "$1" && pwd -P)

stage=$(mktemp -d "${TMPDIR:-/tmp}/wpservice-deb.XXXXXX")
trap 'rm -rf "$stage"' EXIT INT TERM
tree=$stage/wpservice-$version
mkdir "$tree"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
    xargs -0 cp --parents -P -t "$tree")
else
  (cd "$source_dir" && find . -mindepth 1 -maxdepth 1 ! -name '.git' ! -name 'build*' ! -name 'dist' \
    ! -name 'obj-*' -exec cp -R -P -t "$tree" {} +)
fi

if [ "$arch" = "$(dpkg --print-architecture)" ]; then
  set -- -b
  case " ${DEB_BUILD_OPTIONS:-} " in
    *" nocheck "*) set -- -b -Pnocheck ;;  # nor GoogleTest among the build dependencies
  esac
else
  # Cross-built: the tests' GoogleTest and their runs belong to make test-linux-<arch>.
  set -- -b -a"$arch" -Pcross,nocheck
  export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck"
fi
log=$out/wpservice_${version}_$arch.build
say "deb: dpkg-buildpackage $* for $arch (its log: $log)"
(cd "$tree" && dpkg-buildpackage -us -uc -J"${JOBS:-$(nproc 2>/dev/null || echo 2)}" "$@") >"$log" 2>&1 || {
  tail -n 40 "$log" >&2
  say "deb: dpkg-buildpackage failed for $arch; the whole log is $log" >&2
  exit 1
}

deb=$out/wpservice_${version}_$arch.deb
cp "$stage/wpservice_${version}_$arch.deb" "$deb"
lintian --fail-on error,warning "$deb"
say "deb: $deb"
