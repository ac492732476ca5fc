#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The real BBS of each cross build's processor with the programs built for it
# (tests/linux_bbs/run.sh <bin> <processor>), side by side: each run spends
# most of its two minutes waiting for the BBS's intake at the full minute.
# Their libraries are brought in first, one apt-get at a time.
#
# Usage: sh tests/linux_bbs/cross.sh <processor>...   (builds in build-linux-<processor>/)
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -gt 0 ] || { echo "usage: sh tests/linux_bbs/cross.sh <processor>..." >&2; exit 2; }
for arch in "$@"; do
  sh "$ROOT/tools/ensure_deps.sh" "bbs-$arch" qemu || exit 1
done
pids=""
for arch in "$@"; do
  sh "$ROOT/tests/linux_bbs/run.sh" "$ROOT/build-linux-$arch/bin" "$arch" >"$ROOT/build-linux-$arch/linux_bbs.log" 2>&1 &
  pids="$pids $!"
done
all="$*"
failed=""
for pid in $pids; do
  arch=$1
  shift
  wait "$pid" || failed="$failed $arch"
  sed "s/^/[$arch] /" "$ROOT/build-linux-$arch/linux_bbs.log"
done
if [ -n "$failed" ]; then
  echo "linux_bbs: the BBS failed on:$failed"
  exit 1
fi
echo "linux_bbs: OK on $all"
