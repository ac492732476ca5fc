#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# make bench: how fast ndxbuild indexes a large wp.sys, against the time the
# machine takes just to read the file.
#
#   sh bench/run_bench.sh <build dir>
#
# For 100,000 and 1,000,000 generated stations (kept in <build>/bench-data for
# the later benchmarks, see bench_data.sh) it measures, best of $BENCH_REPEAT
# runs (5 unless set): ndxbuild's wall time and peak resident memory, the time
# of `cat wp.sys > /dev/null`, and wpgen's time to make the file. Then it checks
# the targets on 1,000,000 stations:
#   - ndxbuild under 4 x the cat time,
#   - peak memory under 64 MB,
#   - time(1,000,000) / time(100,000) at most 12 (no worse than about linear).
# It also prints, from one run on 1,000,000 stations (bench/storestat.cpp),
# the block store's blocks in each medium and the run's time by stage.
# Last it runs the server's benchmarks: callsign queries (bench/query_bench.sh)
# and searches by field against the time of reading wp.sys (bench/search_bench.sh).
#
# Exit status: 0 when every target is met, 1 when one is missed, 2 when the
# benchmark cannot run (no build, a program failing).
set -eu
here=$(cd "$(dirname "$0")" && pwd -P)
if [ $# -ne 1 ]; then
  printf 'usage: sh bench/run_bench.sh <build dir>\n' >&2
  exit 2
fi
. "$here/bench_data.sh"
bench_setup "$1" || exit 2
repeat=${BENCH_REPEAT:-5}

# field NAME "best=... maxrss_kb=..." -> the value
field() {
  printf '%s\n' "$2" | tr ' ' '\n' | sed -n "s/^$1=//p"
}

# measure EXPECTED-STATUS PROGRAM ARGS... -> runstat's line; fails when a run does
measure() {
  expect=$1
  shift
  "$bin/runstat" --repeat "$repeat" --expect "$expect" -- "$@" || {
    printf 'bench: %s failed\n' "$*" >&2
    return 2
  }
}

# bench_size N: prints the row for N stations; sets ndx_s, cat_s and peak_kb.
bench_size() {
  dir=$(bench_prepare "$1") || exit 2
  bytes=$(wc -c <"$dir/wp.sys" | tr -d ' ')
  gen=$(measure 0 "$bin/wpgen" --count "$1" --seed "$bench_seed" "$data/wpgen-scratch.sys") || exit 2
  rm -f "$data/wpgen-scratch.sys"
  cat_run=$(measure 0 cat "$dir/wp.sys") || exit 2
  ndx_run=$(measure 1 "$bin/ndxbuild" "$dir") || exit 2
  ndx_s=$(field best "$ndx_run")
  cat_s=$(field best "$cat_run")
  peak_kb=$(field maxrss_kb "$ndx_run")
  awk -v n="$1" -v bytes="$bytes" -v gen="$(field best "$gen")" -v ndx="$ndx_s" -v peak="$peak_kb" -v cat="$cat_s" \
    'BEGIN { printf "%10d %10.1f %10.3f %12.4f %9.1f %10.4f %10.2f\n",
             n, bytes / 1e6, gen, ndx, peak / 1024, cat, ndx / cat }'
}

printf 'ndxbuild benchmark: best of %s runs each, wall time; peak is the resident memory of the process\n\n' "$repeat"
printf '%10s %10s %10s %12s %9s %10s %10s\n' stations "wp.sys MB" "wpgen s" "ndxbuild s" "peak MB" "cat s" "ndx/cat"
bench_size 100000
ndx_small=$ndx_s
bench_size 1000000
ndx_large=$ndx_s cat_large=$cat_s peak_large=$peak_kb

# One more run on 1,000,000 stations, in storestat's process: where the block
# store held its blocks, and how the run's time splits between its stages.
store=$("$bin/storestat" "$dir") || {
  printf 'bench: storestat failed on %s\n' "$dir" >&2
  exit 2
}
printf '\nBlock store on 1,000,000 stations: %s blocks: %s in the working space, %s in extended memory (%s MB), %s on disk\n' \
  "$(field blocks "$store")" "$(field working "$store")" "$(field extended "$store")" \
  "$(field extended_mb "$store")" "$(field disk "$store")"
printf 'One run by stage: reading %s ms, sorting and writing %s ms, closing and ending %s ms\n' \
  "$(field reading_ms "$store")" "$(field sorting_ms "$store")" "$(field closing_ms "$store")"

# check LABEL VALUE-TEXT OK(0/1)
failed=0
check() {
  if [ "$3" -eq 1 ]; then verdict=PASS; else verdict=FAIL failed=1; fi
  printf '  %-38s %-14s %s\n' "$1" "$2" "$verdict"
}
# holds AWK-CONDITION -> 1 or 0
holds() {
  awk "BEGIN { print (($1) ? 1 : 0) }"
}

printf '\nTargets on 1,000,000 stations:\n'
ratio=$(awk -v a="$ndx_large" -v b="$cat_large" 'BEGIN { printf "%.2f", a / b }')
check "ndxbuild under 4 x cat time" "$ratio x" "$(holds "$ndx_large < 4 * $cat_large")"
peak_mb=$(awk -v k="$peak_large" 'BEGIN { printf "%.1f", k / 1024 }')
check "peak memory under 64 MB" "$peak_mb MB" "$(holds "$peak_large < 64 * 1024")"
scaling=$(awk -v a="$ndx_large" -v b="$ndx_small" 'BEGIN { printf "%.2f", a / b }')
check "time(1M) / time(100k) at most 12" "$scaling" "$(holds "$ndx_large <= 12 * $ndx_small")"

printf '\nThe databases and their indexes stay in %s for the next benchmarks.\n' "$data"

for server_bench in query_bench.sh search_bench.sh; do
  server_status=0
  sh "$here/$server_bench" "$build" || server_status=$?
  if [ "$server_status" -eq 2 ]; then exit 2; fi
  if [ "$server_status" -ne 0 ]; then failed=1; fi
done
exit "$failed"
