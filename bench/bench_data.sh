# SPDX-License-Identifier: GPL-2.0-or-later
# Shared by the benchmark scripts (sourced, not run): where the programs and
# the benchmark databases are, and making a database and its index once.
#
#   . bench/bench_data.sh
#   bench_setup <build dir>        sets $build, $bin and $data; 2 when a program is missing
#   dir=$(bench_prepare 1000000)   <build>/bench-data/wp-1000000 with wp.sys and its index
#   bench_index "$dir"             the index's path, in whichever spelling it has
#
# The databases are made by wpgen with a fixed seed and kept in
# <build>/bench-data, so later benchmarks (the server's queries) reuse them; one
# is made again only when it is missing or older than wpgen.

bench_seed=1995

bench_setup() {
  if [ ! -d "$1" ]; then
    printf 'bench: no build folder %s; build first (make build)\n' "$1" >&2
    return 2
  fi
  build=$(cd "$1" && pwd -P)
  bin=$build/bin
  data=$build/bench-data
  for program in wpgen ndxbuild runstat storestat; do
    if [ ! -x "$bin/$program" ]; then
      printf 'bench: %s is missing; build first (make build)\n' "$bin/$program" >&2
      return 2
    fi
  done
  mkdir -p "$data"
}

# newer A B: A was changed after B (test's -nt is not POSIX).
newer() {
  [ -n "$(find "$1" -prune -newer "$2")" ]
}

bench_index() {
  find "$1" -maxdepth 1 -type f -iname wp_sys.ndx | head -n 1
}

bench_prepare() {
  dir=$data/wp-$1
  mkdir -p "$dir"
  if [ ! -f "$dir/wp.sys" ] || newer "$bin/wpgen" "$dir/wp.sys"; then
    rm -f "$dir"/*
    "$bin/wpgen" --count "$1" --seed "$bench_seed" "$dir/wp.sys" >&2 || return 2
  fi
  index=$(bench_index "$dir")
  if [ -z "$index" ] || newer "$dir/wp.sys" "$index" || newer "$bin/ndxbuild" "$index"; then
    # A complete run exits with status 1.
    status=0
    "$bin/ndxbuild" "$dir" >/dev/null || status=$?
    if [ "$status" -ne 1 ]; then
      printf 'bench: ndxbuild failed on %s (status %s)\n' "$dir" "$status" >&2
      return 2
    fi
  fi
  printf '%s\n' "$dir"
}
