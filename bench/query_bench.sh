#!/bin/sh
# The server's query benchmark: not written yet. run_bench.sh calls it last.
#
#   sh bench/query_bench.sh <build dir>
#
# What it gets to work with: bench_prepare 1000000 (bench/bench_data.sh) gives
# <build>/bench-data/wp-1000000 holding wp.sys and its index, already made by
# run_bench.sh (or made here when missing), and $bin/runstat measures a run
# (best wall time, peak memory). A query run also needs an init.srv and a
# message file laid out around that folder, as tools/demo.sh does.
#
# Exit status: as run_bench.sh: 0 targets met, 1 a target missed, 2 cannot run.
set -eu
here=$(cd "$(dirname "$0")" && pwd -P)
if [ $# -ne 1 ]; then
  printf 'usage: sh bench/query_bench.sh <build dir>\n' >&2
  exit 2
fi
. "$here/bench_data.sh"
bench_setup "$1" || exit 2

printf '\nServer queries: no benchmark yet (bench/query_bench.sh).\n'
