#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Smoke test of `make demo`: runs the demo twice in a scratch folder against
# the built programs and checks what a sysop would read in it: the reply in
# the import file, its closing lines on the console, the decoded fbb.wp, the
# handed-over messages deleted and no lock left; then follows its "try it
# yourself" lines, twice.
#
#   sh tests/demo_smoke.sh <tools/demo.sh> <bin dir> [crlf]
#
# crlf: the programs write CR LF for each line end, as the Windows console
# does; the lines they print must show so, and are then read without the CR.
set -u

demo=$1
bin=$2
crlf=${3:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/demo_smoke.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT INT TERM
failures=0

fail() {
  printf 'FAIL: %s\n' "$*"
  failures=$((failures + 1))
}

# Whether the file ends with exactly the bytes printf makes of the format.
ends_with() {
  # shellcheck disable=SC2059 # the format is the expected text
  printf "$2" >"$work/expected"
  n=$(wc -c <"$work/expected")
  tail -c "$n" "$1" | cmp -s - "$work/expected"
}

begins_with() {
  # shellcheck disable=SC2059
  printf "$2" >"$work/expected"
  n=$(wc -c <"$work/expected")
  dd if="$1" bs="$n" count=1 2>/dev/null | cmp -s - "$work/expected"
}

has_line() {  # output, exact line
  grep -qxF -- "$2" "$1" || fail "no line \"$2\" in the demo's output"
}

# Twice: the second run must lay the tree out afresh, not add to the first.
for run in 1 2; do
  if ! sh "$demo" "$work/build" "$bin" >"$work/out" 2>"$work/err"; then
    cat "$work/out" "$work/err"
    fail "demo run $run did not finish"
    exit 1
  fi
done
if [ -s "$work/err" ]; then
  cat "$work/err"
  fail "the demo wrote to standard error"
fi

mailin=$work/build/demo-bbs/mail/mail.in
if [ ! -f "$mailin" ]; then
  fail "no import file"
  exit 1
fi

# The import file: the earlier message, the reply where its end mark stood,
# the reply's closing lines last; one reply only.
earlier='SP QX0SYS @ QX0BBS < QX1ABD\r\nClub meeting\r\nThe club meets on Friday at eight.\r\n73 de Marie\r\n/EX\r\n'
# The DE line addresses the reply, with the whole hierarchical address.
begins_with "$mailin" "${earlier}SP QX2DEF @ QX0BBS.#NCA.CA.USA.NOAM < QX0BBS\r\nWP Reply\r\nDIRSERV 1.7" ||
  fail "mail.in does not hold the earlier message followed by the reply's first lines, addressed as its DE line says"
ends_with "$mailin" '\r\n*** QX9ZZ not found.\r\n[ From WP @ QX0BBS ]\r\n\r\n/EX\r\n' ||
  fail "mail.in does not end with the miss and the reply's closing lines, each ending in CR LF"
# shellcheck disable=SC2094 # both only read
tr -d '\032' <"$mailin" | cmp -s - "$mailin" || fail "mail.in still holds a byte 26"
replies=$(grep -c 'WP Reply' "$mailin")
[ "$replies" -eq 1 ] || fail "mail.in holds $replies replies after two runs, not 1"
grep -q 'On 250921 QX1ABC @ QX1BBS.#NCA.CA.USA.NOAM zip 94000 Jean Springfield' "$mailin" ||
  fail "the exact query for QX1ABC got no listing line"
# The old guides' form: the station's line, just before the miss.
ends_with "$mailin" '\r\nOn 251224 QX2DEF @ QX0BBS.#NCA.CA.USA.NOAM zip 94301 Ana Riverton Heights\r\n*** QX9ZZ not found.\r\n[ From WP @ QX0BBS ]\r\n\r\n/EX\r\n' ||
  fail "QX2DEF QTH? was not answered with QX2DEF's listing line"
# The searches by field: the NAME search cut at dirserv.ini's 5 lines.
grep -q '^\*\*\* NAME MARIE: 4 more stations not listed; give more of the name to narrow the search\.'"$(printf '\r')"'$' \
  "$mailin" || fail "the NAME search does not end with its \"more\" line"

out=$work/out
if [ "$crlf" = crlf ]; then
  # The decoded fbb.wp that wpdump printed, as it reached the demo.
  grep -q "^    records: 5$(printf '\r')\$" "$out" || fail "wpdump's lines do not end in CR LF"
  sed "s/$(printf '\r')\$//" "$out" >"$work/out.lf"
  out=$work/out.lf
fi
# The reply's closing lines on the console: signature, empty line, /EX, in a row.
awk '$0 == "    [ From WP @ QX0BBS ]" { s = 1; next }
     s == 1 && $0 == "" { s = 2; next }
     s == 2 && $0 == "    /EX" { found = 1 }
     { s = 0 }
     END { exit found ? 0 : 1 }' "$out" ||
  fail "the shown reply does not close with the signature, an empty line and /EX"
grep -q '^    Total records written [1-9][0-9]*$' "$out" || fail "the builder's console lacks its total"
has_line "$out" "    exit status 1 (1 is a complete run)"

# The decoded records: three from WP UPDATE, two from WP AUTO-UPDATE, the bare
# home BBSes expanded through the index, the three-character callsign passed over.
has_line "$out" '    #0 date=2026-12-01 flag=0 type="U" call="QX1ABC" home="QX1BBS.#NCA.CA.USA.NOAM" zip="94000" name="Jean" qth="Springfield Gardens"'
has_line "$out" '    #1 date=2026-12-02 flag=0 type="U" call="QX3GHI" home="QX1BBS.#NCA.CA.USA.NOAM" zip="94512" name="Paul" qth="Hillcrest"'
has_line "$out" '    #2 date=2026-12-03 flag=0 type="U" call="QX1ACE" home="QX0BBS.#NCA.CA.USA.NOAM" zip="" name="Tom" qth=""'
has_line "$out" '    #3 date=2026-12-01 flag=0 type="U" call="QX1ABC" home="QX1BBS.#NCA.CA.USA.NOAM" zip="94000" name="Jean" qth=""'
has_line "$out" '    #4 date=2026-12-04 flag=0 type="U" call="QX4JKL" home="QX1BBS.#NCA.CA.USA.NOAM" zip="94513" name="Kim" qth=""'
has_line "$out" '    records: 5'

# The server deleted each copy it was handed; the samples stay for the next run.
for m in query update autoupd; do
  [ -f "$work/build/demo-bbs/samples/$m.msg" ] || fail "samples/$m.msg is gone"
  [ ! -e "$work/build/demo-bbs/temp/$m.msg" ] || fail "temp/$m.msg was not deleted by the server"
  has_line "$out" "    temp/$m.msg deleted by the server, as the BBS expects"
done
[ ! -e "$work/build/demo-bbs/mail/mail.lck" ] || fail "the import file's lock was left behind"

# The closing lines, run as they stand (the cd line first), twice: each run
# appends one more reply.
sed -n '/^==== Try it yourself/,$p' "$out" | sed -n 's/^    //p' | sed 's/  *#.*$//' >"$work/try.sh"
grep -q '^cp samples/query.msg temp/$' "$work/try.sh" || fail "the try-it-yourself lines hand the server no copy"
for run in 1 2; do
  (set -e; . "$work/try.sh") >"$work/try.out" 2>&1 || fail "the try-it-yourself lines failed (run $run): $(cat "$work/try.out")"
done
replies=$(grep -c 'WP Reply' "$mailin")
[ "$replies" -eq 3 ] || fail "mail.in holds $replies replies after trying it twice, not 3"

if [ "$failures" -ne 0 ]; then
  printf '\n%s checks failed; the demo said:\n' "$failures"
  cat "$out"
  exit 1
fi
echo "demo smoke test passed"
