#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The licence line of every source and script file, which the test spdx_check
# runs:
#
#   sh tools/spdx.sh [<source dir>]         lists the files without it; status 1 when there are any
#   sh tools/spdx.sh --add [<source dir>]   adds it to them
#
# A source or script file is one named *.cpp, *.h, *.sh, *.cmake,
# CMakeLists.txt, Makefile or debian/rules, or one whose first line begins
# with "#!". Its first line, or its second after a "#!" line, is
#   // SPDX-License-Identifier: GPL-2.0-or-later     (C++)
#   # SPDX-License-Identifier: GPL-2.0-or-later      (the others)
# The files are those git knows of in a work tree, and new ones it does not
# ignore; outside one (a source package) every file but those of build
# folders (any holding a CMakeCache.txt) and of debhelper's work in debian/.
set -u

add=""
if [ "${1:-}" = --add ]; then
  add=1
  shift
fi
if [ $# -gt 1 ]; then
  echo "usage: sh tools/spdx.sh [--add] [<source dir>]" >&2
  exit 2
fi
cd "${1:-$(dirname "$0")/..}" || exit 2
identifier="SPDX-License-Identifier: GPL-2.0-or-later"

# Build folders are left out wherever they lie (a package build's obj-<triplet>
# is one), and so is what debhelper makes in debian/.
files() {
  builds=$(find . -name .git -prune -o -name CMakeCache.txt -print | sed 's|^\./||; s|/CMakeCache.txt$|/|')
  if command -v git >/dev/null 2>&1 && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard
  else
    find . -name .git -prune -o -type f -print | sed 's|^\./||'
  fi | awk -v builds="$builds" '
    BEGIN { n = split(builds, b, "\n") }
    /^debian\/(\.debhelper|tmp|wpservice[^.\/]*)\// { next }
    { for (i = 1; i <= n; i++) if (b[i] != "" && index($0, b[i]) == 1) next; print }' | LC_ALL=C sort -u
}

is_source() {  # path
  case "$1" in
    *.cpp | *.h | *.sh | *.cmake | CMakeLists.txt | */CMakeLists.txt | Makefile | debian/rules) return 0 ;;
  esac
  [ "$(head -c 2 "$1" 2>/dev/null)" = "#!" ]
}

comment_of() {  # path
  case "$1" in
    *.cpp | *.h) printf '// %s' "$identifier" ;;
    *) printf '# %s' "$identifier" ;;
  esac
}

# Whether the line stands where it should: first, or second after "#!".
has_line() {  # path
  if [ "$(head -c 2 "$1")" = "#!" ]; then
    line=$(sed -n 2p "$1")
  else
    line=$(sed -n 1p "$1")
  fi
  [ "$line" = "$(comment_of "$1")" ]
}

report=$(files | while IFS= read -r path; do
  [ -f "$path" ] && [ ! -L "$path" ] || continue
  is_source "$path" || continue
  has_line "$path" && continue
  if [ -n "$add" ]; then
    if [ "$(head -c 2 "$path")" = "#!" ]; then
      sed -i "1a $(comment_of "$path")" "$path"
    else
      sed -i "1i $(comment_of "$path")" "$path"
    fi
    echo "spdx: added to $path"
  else
    echo "spdx: no \"$(comment_of "$path")\" at the top of $path"
  fi
done)
[ -z "$report" ] || printf '%s\n' "$report"
[ -n "$add" ] || [ -z "$report" ]
