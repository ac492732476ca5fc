#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The server's query mode on the 1,000,000-station database: one run answering
# 50 exact keys and one answering 50 prefix keys, each timed against starting
# a trivial program in the same run. run_bench.sh calls it last.
#
#   sh bench/query_bench.sh <build dir>
#
# Each figure is runstat's best wall time (fork, exec, wait) over
# $QUERY_REPEAT runs (200 unless set), taken in $QUERY_PASSES passes (3) that
# take turns between the programs, so that a slow spell of the machine falls
# on all of them; the best pass counts. The server deletes its message file
# at the end of each run, so each of its runs is handed a fresh copy of the
# message (runstat --copy), made before the timed span; the baselines run as
# they always did. Target: a 50-exact-key reply costs under 3 x a /bin/true
# start.
#
# Then the same 50 exact keys meeting a stale index: a copy of the database's
# folder, its wp.sys written after the index (as the BBS changes it during
# the day; its time is set ahead, so that each run meets an older index, the
# last run's own included), best of $STALE_REPEAT runs (5). The server makes a
# fresh index inside itself and answers from it; target: within ndxbuild's
# own time on the database plus the 50-key answer above.
#
# Exit status: as run_bench.sh: 0 target met, 1 target missed, 2 cannot run.
set -eu
here=$(cd "$(dirname "$0")" && pwd -P)
if [ $# -ne 1 ]; then
  printf 'usage: sh bench/query_bench.sh <build dir>\n' >&2
  exit 2
fi
. "$here/bench_data.sh"
bench_setup "$1" || exit 2
repeat=${QUERY_REPEAT:-200}
passes=${QUERY_PASSES:-3}
if [ ! -x "$bin/dirserv" ]; then
  printf 'bench: %s is missing; build first (make build)\n' "$bin/dirserv" >&2
  exit 2
fi

wpdir=$(bench_prepare 1000000) || exit 2
index=$(bench_index "$wpdir")

# A BBS tree whose SYSTEM\WP is the database's folder.
bbs=$data/query-bbs
rm -rf "$bbs"
mkdir -p "$bbs/system"
ln -s "$wpdir" "$bbs/system/wp"
printf 'Q0BNCH.BENCH\r\n2\r\n3\r\n4\r\n%s\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n%s\r\n' \
  "$bbs/system" "$bbs/mail.in" >"$bbs/init.srv"

# 50 keys from the index, spread over it: callsigns of capitals and digits, at
# least four long. The prefix keys are their first four characters and "*".
entries=$(($(wc -c <"$index") / 10))
: >"$bbs/keys"
i=1
while [ "$(wc -l <"$bbs/keys")" -lt 50 ] && [ $i -lt 5000 ]; do
  key=$(dd if="$index" bs=10 skip=$((i * 19997 % entries)) count=1 2>/dev/null | head -c 6 | tr -d '\000')
  case "$key" in
    *[!A-Z0-9]* | "" | ? | ?? | ???) ;;
    *) grep -qx "$key" "$bbs/keys" || printf '%s\n' "$key" >>"$bbs/keys" ;;
  esac
  i=$((i + 1))
done
head='SP WP < Q0USER\r\nquery\r\nR:260101/0000Z @:Q0BBS.BENCH\r\n'
# The messages are kept as .txt; the server is handed copies of them as .msg.
{ printf "$head"; sed 's/$/\r/' "$bbs/keys"; } >"$bbs/exact.txt"
{ printf "$head"; cut -c1-4 "$bbs/keys" | sed 's/$/*\r/'; } >"$bbs/prefix.txt"

cd "$bbs"
for m in exact prefix; do
  rm -f mail.in
  cp $m.txt $m.msg
  "$bin/dirserv" $m.msg || { printf 'bench: dirserv failed on %s\n' "$bbs/$m.msg" >&2; exit 2; }
  lines=$(($(wc -l <mail.in) - 6))
  eval "lines_$m=\$lines"
done

# A trivial C++ program linked as the server is, for a second baseline.
trivial=$data/trivial-static
if [ ! -x "$trivial" ]; then
  printf '#include <string>\nint main(int c, char**) { return int(std::string(c, 0).size()) - c; }\n' |
    ${CXX:-c++} -O2 -static -x c++ - -o "$trivial" 2>/dev/null || trivial=""
fi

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
  run true - /bin/true
  [ -n "$trivial" ] && run trivial - "$trivial"
  run exact exact "$bin/dirserv" exact.msg
  run prefix prefix "$bin/dirserv" prefix.msg
  p=$((p + 1))
done
rm -f mail.in exact.msg prefix.msg

# The stale index: the database copied once into a tree of its own (the
# fresh index of the shared folder stays), its time ahead of any index, and
# ndxbuild's own time on the copy, whose index the first run meets.
stale_repeat=${STALE_REPEAT:-5}
stale=$data/stale-bbs
mkdir -p "$stale/system/wp"
if [ ! -f "$stale/system/wp/wp.sys" ] || ! cmp -s "$wpdir/wp.sys" "$stale/system/wp/wp.sys"; then
  cp "$wpdir/wp.sys" "$stale/system/wp/wp.sys"
fi
touch -d '2100-01-01' "$stale/system/wp/wp.sys"
sed "s|$bbs/system|$stale/system|; s|$bbs/mail.in|$stale/mail.in|" "$bbs/init.srv" >"$stale/init.srv"
cp "$bbs/exact.txt" "$stale/exact.txt"
cd "$stale"
rm -f mail.in system/wp/wp_sys.ndx
line=$("$bin/runstat" --repeat "$stale_repeat" --expect 1 -- "$bin/ndxbuild" "$stale/system/wp") ||
  { printf 'bench: ndxbuild failed on %s\n' "$stale/system/wp" >&2; exit 2; }
best_ndxbuild=$(printf '%s\n' "$line" | tr ' ' '\n' | sed -n 's/^best=//p')
rm -f mail.in
touch built
line=$("$bin/runstat" --repeat "$stale_repeat" --copy exact.txt exact.msg -- "$bin/dirserv" exact.msg) ||
  { printf 'bench: dirserv failed on a stale index\n' >&2; exit 2; }
best_stale=$(printf '%s\n' "$line" | tr ' ' '\n' | sed -n 's/^best=//p')
stale_lines=$(($(wc -l <mail.in) / stale_repeat - 6))
made=$(find system/wp -maxdepth 1 -iname wp_sys.ndx -newer built)
if [ -z "$made" ] || ! cmp -s "$made" "$index"; then
  printf 'bench: the server made no fresh index, or another than ndxbuild makes\n' >&2
  exit 2
fi
rm -f mail.in exact.msg built system/wp/wp_sys.ndx
cd "$bbs"

us() { awk -v s="$1" 'BEGIN { printf "%8.0f us", s * 1e6 }'; }
x() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%6.2f x", a / b }'; }
printf '\nServer queries on %s index entries: best of %s runs, wall time of fork, exec and wait\n' "$entries" \
  "$((repeat * passes))"
printf '  %-36s %s\n' "/bin/true" "$(us "$best_true")"
[ -n "$trivial" ] && printf '  %-36s %s  %s /bin/true\n' "trivial C++ program, linked static" \
  "$(us "$best_trivial")" "$(x "$best_trivial" "$best_true")"
printf '  %-36s %s  %s /bin/true\n' "50 exact keys ($lines_exact lines)" "$(us "$best_exact")" \
  "$(x "$best_exact" "$best_true")"
printf '  %-36s %s  %s /bin/true\n' "50 prefix keys ($lines_prefix lines)" "$(us "$best_prefix")" \
  "$(x "$best_prefix" "$best_true")"
ms() { awk -v s="$1" 'BEGIN { printf "%8.1f ms", s * 1e3 }'; }
printf '\nA stale index on %s stations: best of %s runs\n' "$entries" "$stale_repeat"
printf '  %-36s %s\n' "ndxbuild on the database" "$(ms "$best_ndxbuild")"
printf '  %-36s %s\n' "50 exact keys, fresh index" "$(ms "$best_exact")"
printf '  %-36s %s  (%s lines)\n' "50 exact keys, stale index" "$(ms "$best_stale")" "$stale_lines"
failed=0
if awk -v a="$best_exact" -v b="$best_true" 'BEGIN { exit !(a < 3 * b) }'; then
  printf '  %-36s PASS\n' "50 exact keys under 3 x /bin/true"
else
  printf '  %-36s FAIL\n' "50 exact keys under 3 x /bin/true"
  failed=1
fi
if awk -v s="$best_stale" -v n="$best_ndxbuild" -v e="$best_exact" 'BEGIN { exit !(s <= n + e) }'; then
  printf '  %-36s PASS\n' "stale index within ndxbuild + answer"
else
  printf '  %-36s FAIL\n' "stale index within ndxbuild + answer"
  failed=1
fi
exit "$failed"
