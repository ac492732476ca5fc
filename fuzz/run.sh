#!/bin/sh
# Runs every fuzz_* harness of a build folder for the given time each:
#   sh fuzz/run.sh <build folder> [seconds, default 60] [workers, default 1]
# With more than one worker, each harness runs in libFuzzer's fork mode, that
# many processes side by side sharing one corpus (make fuzz-long: all cores).
# Each starts from its committed seeds (fuzz/corpus/<harness>/) and a working
# corpus of its own in <build folder>/fuzz-corpus/<harness>/, which later runs
# go on from. A finding (a failed check, a sanitizer report, a crash, a leak,
# a hang of 10 s, or more than 2 GB of memory) is kept in
# <build folder>/fuzz-findings/<harness>/ and makes the script fail; the
# harness's whole output is in <build folder>/fuzz-logs/<harness>.log.
# Reproduce a finding with: <build folder>/fuzz_<what> <finding file>
set -u
if [ $# -lt 1 ]; then
  echo "usage: sh fuzz/run.sh <build folder> [seconds] [workers]" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
seconds=${2:-60}
workers=${3:-1}
parallel=""
[ "$workers" -gt 1 ] && parallel="-fork=$workers"
here=$(cd "$(dirname "$0")" && pwd)

harnesses=$(ls "$build"/fuzz_* 2>/dev/null)
if [ -z "$harnesses" ]; then
  echo "no fuzz_* harness in $build: configure it with CC=clang CXX=clang++ cmake -DWP_FUZZ=ON" >&2
  exit 2
fi

# The harnesses make their work folders under TMPDIR: keep them in the build.
TMPDIR="$build/fuzz-tmp"
export TMPDIR
mkdir -p "$TMPDIR" "$build/fuzz-logs"

failed=0
passed=0
printf '%-18s %12s %14s %8s  %s\n' harness executions 'exec/s/worker' corpus outcome
for exe in $harnesses; do
  name=$(basename "$exe")
  corpus="$build/fuzz-corpus/$name"
  findings="$build/fuzz-findings/$name"
  log="$build/fuzz-logs/$name.log"
  mkdir -p "$corpus" "$findings"
  case "$name" in
    fuzz_ndxbuild) maxLen=16384 ;;
    fuzz_wp_files) maxLen=8192 ;;
    *) maxLen=4096 ;;
  esac
  dict=""
  [ -f "$here/dicts/$name.dict" ] && dict="-dict=$here/dicts/$name.dict"
  # Standard output is closed: the index builder's progress lines would fill
  # the log. The server's failure reports and every finding go to stderr.
  started=$(date +%s)
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$maxLen" \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/" $parallel $dict \
    "$corpus" "$here/corpus/$name" >"$log" 2>&1
  status=$?
  took=$(( $(date +%s) - started ))
  [ "$took" -gt 0 ] || took=1
  if [ -n "$parallel" ]; then
    # Fork mode reports the executions of all its workers as "#<n>: ...".
    runs=$(sed -n 's/^#\([0-9]*\):.*/\1/p' "$log" | tail -n 1)
  else
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  fi
  rate="?"
  [ -n "$runs" ] && rate=$(( runs / took / workers ))
  size=$(ls "$corpus" | wc -l | tr -d ' ')
  found=$(ls "$findings" | wc -l | tr -d ' ')
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=$((failed + 1))
    printf '%-18s %12s %14s %8s  FINDING (exit %s): %s\n' "$name" "${runs:-?}" "$rate" "$size" "$status" "$findings"
    grep -E 'wpfuzz:|ERROR|SUMMARY|runtime error|==[0-9]+==' "$log" | head -n 20
  else
    passed=$((passed + 1))
    printf '%-18s %12s %14s %8s  nothing found\n' "$name" "${runs:-?}" "$rate" "$size"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
