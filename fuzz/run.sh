#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs every fuzz_* harness of a build folder for the given time each:
#   sh fuzz/run.sh <build folder> [seconds, default 60] [workers, default 1] [executions]
# With more than one worker, each harness runs as that many libFuzzer
# processes side by side (its -jobs with as many -workers), sharing one
# corpus that each reloads; every process runs for the whole time, so no
# time goes to starting and seeding short-lived ones. With an execution
# count a harness also stops when its workers have made that many between
# them (make fuzz-long: ten million, every core).
# Each starts from its committed seeds (fuzz/corpus/<harness>/) and a working
# corpus of its own in <build folder>/fuzz-corpus/<harness>/, which later runs
# go on from. A finding (a failed check, a sanitizer report, a crash, a leak,
# a hang of 10 s, or more than 2 GB of memory) is kept in
# <build folder>/fuzz-findings/<harness>/ and makes the script fail; the
# harness's whole output is in <build folder>/fuzz-logs/<harness>.log (and,
# with workers, each worker's in <build folder>/fuzz-logs/<harness>/).
# Reproduce a finding with: <build folder>/fuzz_<what> <finding file>
set -u
if [ $# -lt 1 ]; then
  echo "usage: sh fuzz/run.sh <build folder> [seconds] [workers] [executions]" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
seconds=${2:-60}
workers=${3:-1}
target=${4:-}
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
printf '%-18s %12s %8s %14s %8s  %s\n' harness executions seconds 'exec/s/worker' corpus outcome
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
  if [ "$workers" -gt 1 ]; then
    # Each worker writes fuzz-<n>.log where it runs.
    jobLogs="$build/fuzz-logs/$name"
    rm -rf "$jobLogs"
    mkdir -p "$jobLogs"
    perWorker=""
    [ -n "$target" ] && perWorker="-runs=$(( (target + workers - 1) / workers ))"
    (cd "$jobLogs" && "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$maxLen" \
      -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/" \
      -jobs="$workers" -workers="$workers" $perWorker $dict \
      "$corpus" "$here/corpus/$name") >"$log" 2>&1
    status=$?
    cat "$jobLogs"/fuzz-*.log >>"$log" 2>/dev/null
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$jobLogs"/fuzz-*.log | awk '{ n += $1 } END { print n + 0 }')
  else
    perWorker=""
    [ -n "$target" ] && perWorker="-runs=$target"
    "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$maxLen" \
      -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/" $perWorker $dict \
      "$corpus" "$here/corpus/$name" >"$log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  fi
  took=$(( $(date +%s) - started ))
  [ "$took" -gt 0 ] || took=1
  rate="?"
  [ -n "$runs" ] && rate=$(( runs / took / workers ))
  size=$(ls "$corpus" | wc -l | tr -d ' ')
  found=$(ls "$findings" | wc -l | tr -d ' ')
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=$((failed + 1))
    printf '%-18s %12s %8s %14s %8s  FINDING (exit %s): %s\n' "$name" "${runs:-?}" "$took" "$rate" "$size" "$status" "$findings"
    grep -E 'wpfuzz:|ERROR|SUMMARY|runtime error|==[0-9]+==' "$log" | head -n 20
  else
    passed=$((passed + 1))
    printf '%-18s %12s %8s %14s %8s  nothing found\n' "$name" "${runs:-?}" "$took" "$rate" "$size"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
