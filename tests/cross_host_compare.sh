#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The Linux and the Windows build on the same generated BBS: each runs in a
# copy of its own (init.srv naming the copy's folders in DOS fashion), and
# every file they write (index, reply in the import file, fbb.wp), their
# consoles and their exit statuses must be the same, byte for byte.
#
#   sh cross_host_compare.sh LINUX_BIN WINDOWS_BIN WINE_RUN WINE_PREFIX SCRATCH
set -eu
linux=$(cd "$1" && pwd -P)
windows=$(cd "$2" && pwd -P)
wine_run=$(cd "$(dirname "$3")" && pwd -P)/$(basename "$3")
prefix=$4 work=$5
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd -P)
"$linux/wpgen" --count 6000 --seed 11 "$work/wp.sys" >/dev/null

crlf() {
  for line in "$@"; do printf '%s\r\n' "$line"; done
}

# A BBS tree in $1 whose init.srv spells its folders with drive $2.
layout() {
  mkdir -p "$1/fbb/system/wp" "$1/fbb/mail"
  cp "$work/wp.sys" "$1/fbb/system/wp/wp.sys"
  dos=$(printf '%s%s' "$2" "$1" | tr '/' '\\')
  {
    crlf "# init.srv of a test BBS" "QX0BBS.#NCA.CA.USA.NOAM" "line 2" "line 3" "line 4"
    crlf "$dos\\fbb\\system" "line 6" "line 7" "line 8" "line 9" "line 10" "line 11" "line 12" "line 13"
    crlf "$dos\\FBB\\MAIL\\MAIL.IN"
  } >"$1/init.srv"
  { crlf "SP WP < QX1ABC \$1_QX1ABC" "query" "R:261224/0600Z @:QX1BBS.#NCA.CA.USA.NOAM"
    crlf "Q8NGP" "qp9ggr" "Q8*" "Q9DEC<" "Q9>" "QX9ZZZ" "/EX"; } >"$1/query.txt"
  { crlf "SP WP < QX1ABC \$2_QX1ABC" "WP UPDATE"
    crlf "On 950315 QX1ABC/U @ Q8NGP zip 94000 Jean Springfield" "On 950316 QX2DEF/U @ QX2BBS.ABC zip ? Anne Lake"; } >"$1/update.txt"
  { crlf "SP WP < QX1ABC \$3_QX1ABC" "WP AUTO-UPDATE"
    crlf "QX1ABC QTH QP9GGR On 950315 Expires 960315 Name Jean Zip 94000"; } >"$1/auto.txt"
}

# run HOST NAME PROGRAM ARG: runs a program of one build in its tree, keeping
# its console (without the CR of Windows' text mode before each LF) and status.
run() {
  host=$1 name=$2 program=$3 arg=$4
  dir=$work/$host
  set +e
  if [ "$host" = linux ]; then
    (cd "$dir" && "$linux/$program" "$arg") >"$work/$host.$name.out" 2>&1
  else
    (cd "$dir" && sh "$wine_run" "$prefix" "$windows/$program.exe" "$arg") >"$work/$host.$name.raw" 2>&1
  fi
  echo $? >"$work/$host.$name.status"
  set -e
  if [ "$host" = windows ]; then
    sed 's/\r$//' "$work/$host.$name.raw" >"$work/$host.$name.out"
  fi
}

same() {
  if ! cmp -s "$work/linux/$1" "$work/windows/$1"; then
    echo "cross_host_compare: $1 differs between the builds ($2)" >&2
    exit 1
  fi
}

layout "$work/linux" "C:"
layout "$work/windows" "Z:"
step=0
for host in linux windows; do
  dir=$work/$host
  if [ "$host" = linux ]; then wpdir=$dir/fbb/system/wp; else wpdir=$(printf 'Z:%s' "$dir/fbb/system/wp" | tr '/' '\\'); fi
  run "$host" ndxbuild ndxbuild "$wpdir"
  run "$host" query dirserv query.txt
  run "$host" update dirserv update.txt
  run "$host" auto dirserv auto.txt
  # A failure by the rule: the database gone, the index left.
  mv "$dir/fbb/system/wp/wp.sys" "$dir/wp.sys.away"
  run "$host" missing dirserv query.txt
  mv "$dir/wp.sys.away" "$dir/fbb/system/wp/wp.sys"
done
for name in ndxbuild query update auto missing; do
  if ! cmp -s "$work/linux.$name.status" "$work/windows.$name.status"; then
    echo "cross_host_compare: exit status of $name: linux $(cat "$work/linux.$name.status")," \
      "windows $(cat "$work/windows.$name.status")" >&2
    exit 1
  fi
  step=$((step + 1))
done
# The builder prints its paths, which differ; the rest of its console must not.
for host in linux windows; do
  sed 's/^\(Reading\|Writing\)  .*/\1  <path>/' "$work/$host.ndxbuild.out" >"$work/$host/ndxbuild.console"
  # The failure report names the file by the host's path.
  sed 's/: .*//' "$work/$host.missing.out" >"$work/$host/missing.console"
done
same ndxbuild.console "the builder's console"
same missing.console "the failure report"
# The Linux builder names a new index as that system spells it, the Windows
# one as DOS does.
for host in linux windows; do
  cp "$(find "$work/$host/fbb/system/wp" -iname wp_sys.ndx)" "$work/$host/index.ndx"
done
same index.ndx "the index"
same fbb/mail/MAIL.IN "the replies"
same fbb/system/wp/fbb.wp "the update records"
[ -s "$work/linux/fbb/mail/MAIL.IN" ] && [ -s "$work/linux/fbb/system/wp/fbb.wp" ] || {
  echo "cross_host_compare: the runs wrote no reply or no update" >&2
  exit 1
}
grep -q '^1$' "$work/linux.ndxbuild.status" && grep -q '^2$' "$work/linux.missing.status" || {
  echo "cross_host_compare: unexpected statuses" >&2
  exit 1
}
echo "cross_host_compare: $step runs of each build alike"
rm -rf "$work"
