#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The server's searches by field on the 1,000,000-station database, against
# the time the machine takes just to read wp.sys (`cat wp.sys > /dev/null`).
# run_bench.sh calls it after the query benchmark.
#
#   sh bench/search_bench.sh <build dir>
#
# Each figure is runstat's best wall time (fork, exec, wait) over
# $SEARCH_REPEAT runs (20 unless set), taken in $SEARCH_PASSES passes (3) that
# take turns between the programs; the best pass counts. The server's runs
# include all it does for the message (its start, init.srv, the layout
# choice, the one pass over wp.sys in 256 KiB reads, the reply); each is
# handed a fresh copy of its message. The pass reads the file in parts at
# once, one for each processor up to four: the figures depend on how many
# this machine has (shown). Measured:
#   - one search (NAME);
#   - one search of each form (NAME, QTH, ZIP, @, AREA) in one message;
#   - 50 searches in one message, the most a message may hold (no target);
#   - beside cat, dd reading the file in the server's 256 KiB transfers, and
#     in 16,384-byte ones (no target): what reading alone costs the server.
# Target: the message of one search of each form within 1.5 x the cat time.
#
# Exit status: as run_bench.sh: 0 target met, 1 target missed, 2 cannot run.
set -eu
here=$(cd "$(dirname "$0")" && pwd -P)
if [ $# -ne 1 ]; then
  printf 'usage: sh bench/search_bench.sh <build dir>\n' >&2
  exit 2
fi
. "$here/bench_data.sh"
bench_setup "$1" || exit 2
repeat=${SEARCH_REPEAT:-20}
passes=${SEARCH_PASSES:-3}
if [ ! -x "$bin/dirserv" ]; then
  printf 'bench: %s is missing; build first (make build)\n' "$bin/dirserv" >&2
  exit 2
fi

wpdir=$(bench_prepare 1000000) || exit 2
bbs=$data/search-bbs
rm -rf "$bbs"
mkdir -p "$bbs/system"
ln -s "$wpdir" "$bbs/system/wp"
printf 'Q0BNCH.BENCH\r\n2\r\n3\r\n4\r\n%s\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n%s\r\n' \
  "$bbs/system" "$bbs/mail.in" >"$bbs/init.srv"

# The searches take their texts from the database: the first record's home
# BBS and its country, so that each finds stations whatever wpgen makes.
home=$(dd if="$wpdir/wp.sys" bs=1 skip=32 count=41 2>/dev/null | tr '\000' '\n' | head -n 1)
call=${home%%.*}
country=$(printf '%s\n' "$home" | cut -d. -f3)
head='SP WP < Q0USER\r\nquery\r\nR:260101/0000Z @:Q0BBS.BENCH\r\n'
{ printf "$head"; printf 'NAME jean\r\n'; } >"$bbs/one.txt"
{ printf "$head"; printf 'NAME jean\r\nQTH spring\r\nZIP 9081*\r\n@%s\r\nAREA %s\r\n' "$call" "$country"; } >"$bbs/forms.txt"
{
  printf "$head"
  i=0
  while [ $i -lt 10 ]; do
    printf 'NAME jean\r\nQTH spring\r\nZIP 9081*\r\n@%s\r\nAREA %s\r\n' "$call" "$country"
    i=$((i + 1))
  done
} >"$bbs/fifty.txt"

cd "$bbs"
for m in one forms fifty; do
  rm -f mail.in
  cp $m.txt $m.msg
  "$bin/dirserv" $m.msg || { printf 'bench: dirserv failed on %s\n' "$bbs/$m.msg" >&2; exit 2; }
  lines=$(($(wc -l <mail.in) - 6))
  eval "lines_$m=\$lines"
done

best() {  # best NAME SECONDS: keeps the smaller in best_NAME
  eval "old=\${best_$1:-}"
  if [ -z "$old" ] || awk -v a="$2" -v b="$old" 'BEGIN { exit !(a < b) }'; then eval "best_$1=\$2"; fi
}
run() {  # run NAME MESSAGE PROGRAM ARGS...: MESSAGE.msg made afresh from MESSAGE.txt before each run ("-": none)
  name=$1
  copy=""
  [ "$2" = - ] || copy="--copy $2.txt $2.msg"
  shift 2
  rm -f mail.in
  line=$("$bin/runstat" --repeat "$repeat" $copy -- "$@") || { printf 'bench: %s failed\n' "$*" >&2; exit 2; }
  best "$name" "$(printf '%s\n' "$line" | tr ' ' '\n' | sed -n 's/^best=//p')"
}
p=0
while [ $p -lt "$passes" ]; do
  run cat - cat "$wpdir/wp.sys"
  run dd - dd if="$wpdir/wp.sys" of=/dev/null bs=262144 status=none
  run dd16 - dd if="$wpdir/wp.sys" of=/dev/null bs=16384 status=none
  run one one "$bin/dirserv" one.msg
  run forms forms "$bin/dirserv" forms.msg
  run fifty fifty "$bin/dirserv" fifty.msg
  p=$((p + 1))
done
rm -f mail.in one.msg forms.msg fifty.msg

ms() { awk -v s="$1" 'BEGIN { printf "%8.1f ms", s * 1e3 }'; }
x() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%6.2f x", a / b }'; }
printf '\nSearches by field on 1,000,000 stations (%s bytes, %s processors): best of %s runs, wall time of fork, exec and wait\n' \
  "$(wc -c <"$wpdir/wp.sys" | tr -d ' ')" "$(nproc 2>/dev/null || echo '?')" "$((repeat * passes))"
printf '  %-44s %s\n' "cat wp.sys > /dev/null" "$(ms "$best_cat")"
printf '  %-44s %s  %s cat\n' "dd in the server's 256 KiB reads" "$(ms "$best_dd")" "$(x "$best_dd" "$best_cat")"
printf '  %-44s %s  %s cat\n' "dd in 16,384-byte reads" "$(ms "$best_dd16")" "$(x "$best_dd16" "$best_cat")"
printf '  %-44s %s  %s cat\n' "1 search, NAME ($lines_one lines)" "$(ms "$best_one")" "$(x "$best_one" "$best_cat")"
printf '  %-44s %s  %s cat\n' "5 searches, one of each form ($lines_forms lines)" "$(ms "$best_forms")" \
  "$(x "$best_forms" "$best_cat")"
printf '  %-44s %s  %s cat\n' "50 searches ($lines_fifty lines)" "$(ms "$best_fifty")" "$(x "$best_fifty" "$best_cat")"
if awk -v a="$best_forms" -v b="$best_cat" 'BEGIN { exit !(a <= 1.5 * b) }'; then
  printf '  %-44s PASS\n' "5 searches at most 1.5 x cat"
  exit 0
fi
printf '  %-44s FAIL\n' "5 searches at most 1.5 x cat"
exit 1
