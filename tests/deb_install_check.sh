#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package on this machine (needs root): installed, installed again
# over itself (the upgrade path of its scripts), removed, installed and
# purged, the BBS's files are the same bytes, modes and times after each step;
# purging leaves nothing the package brought, systemd's state included. While
# installed: the server's link in the BBS's server folder runs, the install
# note names the server line once, each program's --version shows the
# package's version, and the timer's files pass systemd-analyze verify where
# it is present. Then the first index: installed beside a BBS tree of the
# test's own (FBBCONF names its fbb.conf) whose WP folder holds wp.sys and no
# index, the package makes the index, owned as wp.sys is.
#
#   sh tests/deb_install_check.sh <wpservice_*.deb>
#
# The BBS's files are those under /etc/ax25/fbb, its data folder (that of
# its fbb.conf, and the default /var/ax25/fbb) and /usr/lib/<triplet>/fbb.
# When the machine has no /var/ax25/fbb, one is made for the run with WP
# files, an import file and its lock, and removed at the end. No fbb.conf is
# made: other programs on the machine would read it.
set -u

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: sh tests/deb_install_check.sh <wpservice_*.deb>" >&2
  exit 2
fi
deb=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")
[ "$(id -u)" = 0 ] || { echo "deb_install_check: needs root (dpkg -i)" >&2; exit 2; }
if dpkg-query -W -f '${Status}' wpservice 2>/dev/null | grep -q 'installed\|config-files'; then
  echo "deb_install_check: wpservice is installed already; purge it first (dpkg -P wpservice)" >&2
  exit 2
fi
unset FBBCONF

work=$(mktemp -d "${TMPDIR:-/tmp}/deb_check.XXXXXX") || exit 1
conf=/etc/ax25/fbb/fbb.conf
sample=/var/ax25/fbb
made_sample=""
made_var=""
[ -d /var/ax25 ] || made_var=1
cleanup() {
  dpkg -P wpservice >/dev/null 2>&1
  [ -z "$made_sample" ] || rm -rf "$sample"
  [ -z "$made_var" ] || rmdir /var/ax25 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
failures=0
fail() {
  echo "deb_install_check: FAIL: $*"
  failures=$((failures + 1))
}

if [ ! -e "$sample" ]; then
  made_sample=1
  mkdir -p "$sample/wp" "$sample/mail"
  printf 'wp.sys bytes\n' >"$sample/wp/wp.sys"
  printf 'index bytes\n' >"$sample/wp/wp_sys.ndx"
  printf 'update bytes\n' >"$sample/wp/fbb.wp"
  printf 'SP WP < QX1ABC\r\n\032' >"$sample/mail/mail.in"
  : >"$sample/mail/mail.lck"
fi
data=""
[ -f "$conf" ] && data=$(sed -n 's/^[[:space:]]*[Dd][Aa][Tt][Aa][[:space:]]*=[[:space:]]*//p' "$conf" | tail -n 1 | sed 's/[[:space:]]*$//')
arch=$(dpkg-deb -f "$deb" Architecture)
sdir=$(dpkg-deb -c "$deb" | sed -n 's|.* \./\(usr/lib/[^/]*/fbb/server\)/dirserv -> .*|/\1|p')
[ -n "$sdir" ] || { fail "the package has no link dirserv in a server folder"; exit 1; }
bbs_lib=$(dirname "$sdir")

# What the package holds (its own paths are left out of the BBS's files).
dpkg-deb -c "$deb" | sed -n 's|^.* \./\([^ ]*\).*|/\1|p' | sed 's|/$||' | LC_ALL=C sort >"$work/package.list"

# Every file and link under the BBS's folders with its bytes, mode, owner and
# time; folders with their mode and owner (a folder's time changes when the
# package's link comes and goes in it).
bbs_files() {
  for top in /etc/ax25/fbb "$sample" ${data:+"$data"} "$bbs_lib"; do
    [ -e "$top" ] || continue
    find "$top" \( -type d -printf 'd %p %m %U %G\n' \) -o \( -type l -printf 'l %p %l %U %G %T@\n' \) -o \
      \( -type f -printf 'f %p %m %U %G %s %T@ ' -exec sh -c 'md5sum <"$1" | cut -d" " -f1' sh {} \; \)
  done | LC_ALL=C sort | while read -r kind path rest; do
    grep -qxF "$path" "$work/package.list" || printf '%s %s %s\n' "$kind" "$path" "$rest"
  done
}
# systemd's enabled and masked units, as links and state files.
systemd_state() {
  for top in /etc/systemd/system /var/lib/systemd/deb-systemd-helper-enabled /var/lib/systemd/deb-systemd-helper-masked; do
    [ -d "$top" ] && find "$top" ! -type d -printf '%p %l\n'
  done | LC_ALL=C sort
}
same_bbs() {  # step
  bbs_files >"$work/bbs.now"
  cmp -s "$work/bbs.before" "$work/bbs.now" || {
    fail "the BBS's files changed at $1:"
    diff "$work/bbs.before" "$work/bbs.now" | sed 's/^/    /'
  }
}
dpkg_step() {  # step, dpkg arguments...
  step=$1
  shift
  dpkg "$@" >"$work/dpkg.out" 2>&1 || { fail "dpkg $* failed:"; sed 's/^/    /' "$work/dpkg.out"; exit 1; }
  same_bbs "$step"
}

bbs_files >"$work/bbs.before"
systemd_state >"$work/systemd.before"
[ -s "$work/bbs.before" ] || fail "no BBS file to watch"

dpkg_step "install" -i "$deb"
grep -qxF "  server = WP dirserv Directory" "$work/dpkg.out" || fail "the first install does not name the server line"
[ "$(readlink -f "$sdir/dirserv")" = /usr/bin/dirserv ] || fail "$sdir/dirserv is not a link to /usr/bin/dirserv"
(cd "$work" && "$sdir/dirserv" >"$work/banner" 2>&1) || fail "$sdir/dirserv without an argument: status $?"
version=$(dpkg-deb -f "$deb" Version)
for program in ndxbuild dirserv wpdump wp-reindex; do
  [ -x "/usr/bin/$program" ] || fail "no /usr/bin/$program"
  man -w "$program" >/dev/null 2>&1 || [ ! -x /usr/bin/man ] || fail "no manual page for $program"
  # One version for the package and its programs.
  shown=$("/usr/bin/$program" --version | head -n 1) || fail "$program --version: status $?"
  [ "$shown" = "$program (wpservice) $version" ] || fail "$program --version shows '$shown', the package is $version"
done
wp-reindex --help >/dev/null || fail "wp-reindex --help: status $?"
if command -v systemd-analyze >/dev/null 2>&1; then
  systemd-analyze verify /lib/systemd/system/wp-reindex.timer /lib/systemd/system/wp-reindex.service \
    >"$work/verify" 2>&1 || { fail "systemd-analyze verify:"; sed 's/^/    /' "$work/verify"; }
  [ ! -s "$work/verify" ] || { fail "systemd-analyze verify warns:"; sed 's/^/    /' "$work/verify"; }
  systemd-analyze calendar "$(sed -n 's/^OnCalendar=//p' /lib/systemd/system/wp-reindex.timer)" >/dev/null ||
    fail "the timer's OnCalendar does not parse"
fi
[ -L /etc/systemd/system/timers.target.wants/wp-reindex.timer ] || fail "the timer is not enabled after the install"

dpkg_step "the second install" -i "$deb"
if grep -q "server = WP dirserv" "$work/dpkg.out"; then fail "the note on the server line comes again at an upgrade"; fi

dpkg_step "remove" -r wpservice
while read -r path; do
  [ -d "$path" ] && continue
  [ ! -e "$path" ] && [ ! -L "$path" ] || fail "$path is left after dpkg -r"
done <"$work/package.list"

dpkg_step "the install after remove" -i "$deb"
dpkg_step "purge" -P wpservice
while read -r path; do
  [ -d "$path" ] && continue
  [ ! -e "$path" ] && [ ! -L "$path" ] || fail "$path is left after dpkg -P"
done <"$work/package.list"
systemd_state >"$work/systemd.after"
cmp -s "$work/systemd.before" "$work/systemd.after" || {
  fail "systemd's state after the purge differs from before the install:"
  diff "$work/systemd.before" "$work/systemd.after" | sed 's/^/    /'
}
if dpkg-query -W -f '${Status}' wpservice 2>/dev/null | grep -q 'installed\|config-files'; then
  fail "dpkg still knows wpservice after the purge"
fi

# The first index at install, as the owner of wp.sys (nobody here).
chmod 0755 "$work"
tree=$work/bbs
mkdir -p "$tree/wp"
printf 'callsign = QX0BBS\ndata = %s\n' "$tree" >"$work/fbb.conf"
{ printf 'QX1ABC'; head -c 188 /dev/zero; printf 'QX2DEF'; head -c 188 /dev/zero; } >"$tree/wp/wp.sys"
chown -R 65534:65534 "$tree"
chmod 0640 "$tree/wp/wp.sys"
FBBCONF=$work/fbb.conf dpkg -i "$deb" >"$work/dpkg.out" 2>&1 || { fail "dpkg -i beside a tree failed:"; sed 's/^/    /' "$work/dpkg.out"; }
index=$tree/wp/wp_sys.ndx
if [ ! -f "$index" ]; then
  fail "the install made no first index in $tree/wp:"
  sed 's/^/    /' "$work/dpkg.out"
elif [ "$(stat -c '%u %g %a %s' "$index")" != "65534 65534 640 20" ]; then
  fail "the first index is not owned as wp.sys, or not of its two entries: $(stat -c '%u %g %a %s' "$index")"
fi
grep -q "^wp-reindex: $tree/wp: 2 records written in " "$work/dpkg.out" || fail "the install does not say it made the index"
FBBCONF=$work/fbb.conf dpkg -P wpservice >"$work/dpkg.out" 2>&1 || fail "dpkg -P after the tree's install failed"

[ "$failures" -eq 0 ] || exit 1
echo "deb_install_check: OK ($arch)"
