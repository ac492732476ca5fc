#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The programs beside the real Linux BBS (Debian's fbb, daemon xfbbd), which
# is run as a black box in a tree of its own in a temporary folder:
#  1. the BBS takes in a WP Update message itself and writes its wp.sys (by
#     way of its own fbb.wp, which it writes when it stops);
#  2. ndxbuild indexes that wp.sys;
#  3. a WP query, one written as the old WP guides teach (CALL QTH?, an SSID,
#     a DE line) and a forwarded WP UPDATE go in through the import file; the
#     BBS starts dirserv for each; the replies must stand in its message
#     files, addressed to the sender and to the DE line's callsign, with the
#     stations' listing lines;
#  4. the BBS applies the fbb.wp that dirserv wrote (after its own WP writes,
#     or at its next start): after a restart the station's record in wp.sys
#     holds the update and fbb.wp is gone.
# The BBS takes the import file in at each full minute, so a run takes two to
# three minutes. It needs root (apt-get) when the BBS is not installed yet.
#
# With a processor named, the BBS built for it runs instead of the installed
# one, with the programs built for it: i386 natively, armhf and arm64 under
# qemu-user. Its package and the one library package that is not
# multiarch-ready (libax25) are unpacked into the test's own tree, so the
# installed BBS stays as it is; its other libraries come through multiarch
# (dpkg --add-architecture, which needs root the first time). The BBS's
# records then show its own layout: 194 bytes on the 32-bit ones, 202 on the
# 64-bit ones.
#
# Usage: sh tests/linux_bbs/run.sh <folder holding ndxbuild and dirserv> [i386|armhf|arm64]
#        sh tests/linux_bbs/run.sh --installed
# --installed takes the programs of the installed Debian package instead: the
# server from the BBS's server folder it is linked into, the index from
# wp-reindex.
set -u

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
[ $# -eq 1 ] || [ $# -eq 2 ] || { echo "usage: sh tests/linux_bbs/run.sh <bin folder> [i386|armhf|arm64] | --installed" >&2; exit 2; }
INSTALLED=""
SDIR=""
if [ "$1" = --installed ]; then
  INSTALLED=1
  SDIR=$(dpkg -L wpservice 2>/dev/null | sed -n 's|/dirserv$||p' | grep '/fbb/server$')
  [ -n "$SDIR" ] || { echo "linux_bbs: the package wpservice is not installed" >&2; exit 2; }
  set -- /usr/bin
fi
BIN=$(cd "$1" && pwd) || exit 2
ARCH=${2:-}
for p in ndxbuild dirserv; do
  [ -x "$BIN/$p" ] || { echo "linux_bbs: no $BIN/$p; build first" >&2; exit 2; }
done
case "$ARCH" in
  "") ;;
  i386 | armhf | arm64) ;;
  *) echo "linux_bbs: no BBS for the processor '$ARCH' here (i386, armhf or arm64)" >&2; exit 2 ;;
esac

# Callsigns of at most six characters: this BBS drops longer ones.
BBS=QX0BBS
SYSOP=QX0SYS
OLD=$(date -u -d '3 days ago' +%y%m%d)
NEW=$(date -u +%y%m%d)

T=$(mktemp -d "${TMPDIR:-/tmp}/linux_bbs.XXXXXX") || exit 1
DATA=$T/data
WP=$DATA/wp
IMPORT=$DATA/mail/mail.in
PID=""
[ -n "$SDIR" ] || SDIR=$T/server

stopBbs() {
  [ -n "$PID" ] || return 0
  kill "$PID" 2>/dev/null
  i=0
  while kill -0 "$PID" 2>/dev/null && [ $i -lt 20 ]; do sleep 0.5; i=$((i + 1)); done
  kill -9 "$PID" 2>/dev/null
  wait "$PID" 2>/dev/null
  PID=""
}
cleanup() {
  stopBbs
  [ -n "${KEEP:-}" ] && { echo "linux_bbs: tree kept in $T" >&2; return; }
  rm -rf "$T"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
  echo "linux_bbs: FAIL: $*" >&2
  for f in "$T"/daemon*.log "$T"/ERROR.SYS; do
    [ -f "$f" ] && { echo "--- end of $f" >&2; tail -n 15 "$f" >&2; }
  done
  exit 1
}

# waitFor SECONDS WHAT COMMAND...: polls COMMAND every two seconds.
waitFor() {
  limit=$1; what=$2; shift 2
  start=$(date +%s)
  until "$@"; do
    [ $(($(date +%s) - start)) -lt "$limit" ] || fail "no $what after $limit s"
    [ -z "$PID" ] || kill -0 "$PID" 2>/dev/null || fail "the BBS ended while waiting for $what"
    sleep 2
  done
}

# --- The BBS: the installed one, or that of the processor named, unpacked here.
EMULATOR=""  # what runs the BBS's and our programs for that processor
BBSLIBS=""   # the folder of its unpacked library
case "$ARCH" in
  "")
    sh "$ROOT/tools/ensure_deps.sh" fbb || exit 1
    XFBBD=$(command -v xfbbd || echo /usr/sbin/xfbbd)
    BBSETC=/etc/ax25/fbb ;;
  *)
    case "$ARCH" in
      armhf) EMULATOR=qemu-arm-static ;;
      arm64) EMULATOR=qemu-aarch64-static ;;
    esac
    sh "$ROOT/tools/ensure_deps.sh" "bbs-$ARCH" ${EMULATOR:+qemu} || exit 1
    # In pkg/, which the search for the BBS's reports passes over.
    PKG=$T/pkg/root
    mkdir -p "$PKG"
    (cd "$T/pkg" && apt-get download -qq "fbb:$ARCH" "libax25:$ARCH" >/dev/null 2>&1) ||
      { echo "linux_bbs: apt-get could not download fbb:$ARCH and libax25:$ARCH" >&2; exit 1; }
    for deb in "$T"/pkg/*.deb; do dpkg-deb -x "$deb" "$PKG" || exit 1; done
    XFBBD=$PKG/usr/sbin/xfbbd
    BBSETC=$PKG/etc/ax25/fbb
    BBSLIBS=$PKG/usr/lib
    [ -x "$XFBBD" ] || { echo "linux_bbs: fbb:$ARCH brings no usr/sbin/xfbbd" >&2; exit 1; } ;;
esac
# xfbbd SECONDS ARG...: the BBS in place of the calling subshell, ended after
# SECONDS (0: never). EMULATOR is one word or none.
# shellcheck disable=SC2086
xfbbd() {
  limit=$1
  shift
  set -- env FBBCONF="$T/fbb.conf" ${BBSLIBS:+"LD_LIBRARY_PATH=$BBSLIBS"} $EMULATOR "$XFBBD" "$@"
  [ "$limit" -eq 0 ] || set -- timeout "$limit" "$@"
  exec "$@"
}

startBbs() {
  (cd "$T" && xfbbd 0 -n </dev/null >"$T/daemon$1.log" 2>&1) &
  PID=$!
  waitFor 30 "start of the BBS" grep -q "ready and running" "$T/daemon$1.log"
}

# Record $2 (from 0) of the file $1 of records of $3 bytes, its NUL-ended
# fields one a line.
fieldsOf() { dd if="$1" bs="$3" skip="$2" count=1 2>/dev/null | tr '\0' '\n' | grep -a -v '^$'; }

# The number of the record of file $1 (records of $2 bytes) whose fields
# include a line $3, or nothing.
recordWith() {
  n=$(($(stat -c %s "$1") / $2)); k=0
  while [ $k -lt $n ]; do
    fieldsOf "$1" $k "$2" | grep -a -q -x -F "$3" && { echo $k; return; }
    k=$((k + 1))
  done
}

# --- The BBS's tree: its own fbb.conf, system files, folders, no ports in use.
mkdir -p "$T/etc" "$T/server" "$T/pg" "$T/filter" "$T/tool" "$WP" "$DATA/docs" "$DATA/fbbdos/yapp" "$DATA/sat"
for i in 0 1 2 3 4 5 6 7 8 9; do mkdir -p "$DATA/mail/mail$i" "$DATA/binmail/mail$i"; done
cp -r "$BBSETC/." "$T/etc/" || fail "no $BBSETC to copy the BBS's system files from"
cat >"$T/etc/port.sys" <<'EOF'
# One AX.25 port that this machine does not have: the BBS runs without it.
  1      1
 1   9         0           115200
  0   0    0   0        0     0     0     0      00/01   ----  File-fwd.
  1   4    1   vhfdrop  250   2     2     10     15/15   XULWY VHF
EOF
cat >"$T/fbb.conf" <<EOF
# A BBS for the test only.
version = FBB7.0.11
callsign = $BBS.#TST.FRA.EU
ssid = 0
qraloc = JN03QL
city = Testville
name = Tester
sysop = $SYSOP
sysmail = $SYSOP
wpcalls = $SYSOP
server = WP dirserv Directory
data = $DATA
config = $T/etc
messages = $DATA/mail
compressed = $DATA/binmail
fbbdos = *,*,$DATA/fbbdos,*,*,*,*,*
yapp = $DATA/fbbdos/yapp
docs = $DATA/docs
pg = $T/pg
fdir = $T/filter
sdir = $SDIR
tdir = $T/tool
import = $IMPORT
logs = OK
test = OK
EOF
if [ -n "$INSTALLED" ]; then
  :
elif [ -z "$EMULATOR" ]; then
  cp "$BIN/dirserv" "$T/server/dirserv"
else
  # The BBS starts ./dirserv itself, which needs the emulator as much as the
  # BBS does: a stand-in starts it under it.
  mkdir -p "$T/emulated"
  cp "$BIN/dirserv" "$T/emulated/dirserv"
  printf '#!/bin/sh\nexec %s "%s" "$@"\n' "$EMULATOR" "$T/emulated/dirserv" >"$T/server/dirserv"
  chmod 755 "$T/server/dirserv"
fi

# The BBS asks on its input before it creates a missing file: let it create
# them all (yes to each), then check that a run with no input has nothing
# left to ask (status 2 there: the tree is complete).
(cd "$T" && yes Y | xfbbd 60 -i >"$T/init.log" 2>&1)
[ -s "$DATA/dirmes.sys" ] || fail "the BBS made no dirmes.sys"
# Its first record holds the number of the last message; the BBS leaves stray
# bytes there, which would give the messages strange numbers.
MESREC=$(stat -c %s "$DATA/dirmes.sys")
head -c "$MESREC" /dev/zero >"$DATA/dirmes.sys"
(cd "$T" && xfbbd 30 -i </dev/null >"$T/init2.log" 2>&1)
status=$?
[ $status -eq 2 ] || fail "xfbbd -i on the complete tree ended with $status (2 expected)"
rm -f "$T/ERROR.SYS"
: >"$WP/wp.sys"  # the BBS keeps no WP database until the file is there

# --- 1. The BBS's own WP intake writes wp.sys in its own layout.
startBbs 1
cat >>"$IMPORT" <<EOF
SP WP < $SYSOP
WP Update
On $OLD QX1ABC/U @ QX1BBS.#TST.FRA.EU zip 11111 Alice Alphaville
On $OLD QX2DEF/U @ QX2BBS.#TST.FRA.EU zip 22222 Bob Betatown
On $OLD QX3GHI/U @ QX1BBS.#TST.FRA.EU zip 33333 Carol Gammaburg
/EX
EOF
# The BBS takes the import file in (and removes it) at the next full minute;
# it keeps what it learnt in memory, writes it to fbb.wp when it stops and
# applies fbb.wp to wp.sys when it starts.
waitFor 90 "intake of the import file" test ! -e "$IMPORT"
sleep 3
stopBbs
allThree() { for c in QX1ABC QX2DEF QX3GHI; do grep -a -q "$c" "$1" 2>/dev/null || return 1; done; }
allThree "$WP/fbb.wp" || allThree "$WP/wp.sys" || fail "the BBS kept none of the stations of its WP Update"
[ -e "$WP/fbb.wp" ] && echo "linux_bbs: the BBS's own fbb.wp has $(stat -c %s "$WP/fbb.wp") bytes for three stations"
startBbs 1b
waitFor 30 "fbb.wp applied at the start" allThree "$WP/wp.sys"
waitFor 30 "fbb.wp removed after it was applied" test ! -e "$WP/fbb.wp"
WPSIZE=$(stat -c %s "$WP/wp.sys")
[ $((WPSIZE % 3)) -eq 0 ] || fail "wp.sys of three stations has $WPSIZE bytes"
WPREC=$((WPSIZE / 3))
echo "linux_bbs: the BBS wrote wp.sys with $WPREC-byte records; its dirmes.sys has $MESREC-byte records"
case "$(od -An -tx1 -j 4 -N 1 "$XFBBD" | tr -d ' ')" in  # the ELF class of the BBS's program
  01) OWNREC=194 ;;
  *) OWNREC=202 ;;
esac
[ "$WPREC" -eq "$OWNREC" ] || fail "a BBS of $(file -b "$XFBBD" | cut -d, -f1-2) wrote $WPREC-byte records, not $OWNREC"

# --- 2. The index, as the sysop builds it after the BBS's WP work.
if [ -n "$INSTALLED" ]; then
  FBBCONF="$T/fbb.conf" "$BIN/wp-reindex" >"$T/ndxbuild.log" 2>&1 || fail "wp-reindex ended with $?: $(cat "$T/ndxbuild.log")"
  grep -q "^wp-reindex: $WP: [0-9]* records written in " "$T/ndxbuild.log" ||
    fail "wp-reindex's summary: $(cat "$T/ndxbuild.log")"
else
  # shellcheck disable=SC2086
  $EMULATOR "$BIN/ndxbuild" "$WP" >"$T/ndxbuild.log" 2>&1
fi
# (ndxbuild spells it wp_sys.ndx; dirserv finds it without regard to case.)
[ "$(find "$WP" -iname wp_sys.ndx -size +0 | wc -l)" -eq 1 ] ||
  fail "ndxbuild wrote no index: $(tail -n 3 "$T/ndxbuild.log")"

# --- 3. Two queries and a forwarded update, in one pass of the import file.
# The second query is as the old guides write it, its reply sent where its DE
# line says. The BBS itself takes in a title that begins with "WP Update"; a
# forwarded one goes to the server.
cat >>"$IMPORT" <<EOF
SP WP < QX1ABC
WP query
QX2DEF
/EX
SP WP < QX3GHI
WP
QX1ABC QTH?
QX2DEF-5 QTH ?
DE QX2DEF @ $BBS.#TST.FRA.EU
/EX
SP WP < QX3GHI
Fwd: WP UPDATE
On $NEW QX3GHI/U @ QX3BBS.#TST.FRA.EU zip 39999 Caroline Newtown
/EX
EOF
LISTING="On $OLD QX2DEF @ QX2BBS.#TST.FRA.EU zip 22222 Bob Betatown"
GUIDES="On $OLD QX1ABC @ QX1BBS.#TST.FRA.EU zip 11111 Alice Alphaville"
# The old guides' reply: both stations' lines in one message.
guidesReply() { grep -r -l -a -F "$GUIDES" "$DATA/mail" 2>/dev/null | xargs -r grep -l -a -F "$LISTING" >/dev/null 2>&1; }
replyStands() { grep -r -l -a -F "$LISTING" "$DATA/mail" >/dev/null 2>&1 && guidesReply; }
waitFor 90 "intake of the import file" test ! -e "$IMPORT"
waitFor 30 "reply in the BBS's messages" replyStands
sleep 3
grep -r -a -q --exclude-dir=pkg "Error starting server" "$T" && fail "the BBS reports an error of the server"
REC=$(recordWith "$DATA/dirmes.sys" "$MESREC" "WP Reply")
[ -n "$REC" ] || fail "no message titled \"WP Reply\" in dirmes.sys"
fieldsOf "$DATA/dirmes.sys" "$REC" "$MESREC" | grep -a -q -x QX1ABC || fail "the reply is not addressed to QX1ABC"
# The reply to the old guides' message goes to the DE line's callsign.
n=$(($(stat -c %s "$DATA/dirmes.sys") / MESREC)); k=0; DEREPLY=""
while [ $k -lt $n ]; do
  f=$(fieldsOf "$DATA/dirmes.sys" $k "$MESREC")
  printf '%s\n' "$f" | grep -a -q -x "WP Reply" && printf '%s\n' "$f" | grep -a -q -x QX2DEF && DEREPLY=$k
  k=$((k + 1))
done
[ -n "$DEREPLY" ] || fail "no WP Reply addressed to QX2DEF, as the DE line asks"
# dirserv has appended the update to fbb.wp; the BBS applies it after its own
# WP writes or at its next start.
grep -a -q Caroline "$WP/fbb.wp" 2>/dev/null || grep -a -q Caroline "$WP/wp.sys" ||
  fail "the update is neither in fbb.wp nor in wp.sys"

# --- 4. The BBS applies fbb.wp at its next start.
stopBbs
startBbs 2
waitFor 60 "fbb.wp taken in" test ! -e "$WP/fbb.wp"
stopBbs
REC=$(recordWith "$WP/wp.sys" "$WPREC" QX3GHI)
[ -n "$REC" ] || fail "QX3GHI is gone from wp.sys"
FIELDS=$(fieldsOf "$WP/wp.sys" "$REC" "$WPREC")
for want in Caroline 39999 Newtown QX3BBS.#TST.FRA.EU; do
  printf '%s\n' "$FIELDS" | grep -a -q -x -F "$want" || fail "QX3GHI's record lacks $want: $FIELDS"
done
echo "linux_bbs: OK"
