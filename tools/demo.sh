#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# make demo: lays out a sample BBS in <build dir>/demo-bbs, builds its callsign
# index and hands the server a copy of each of three sample messages (the server
# deletes the file it is handed), showing what a sysop would look at.
#
#   sh tools/demo.sh <build dir> [<bin dir>]
#
# The programs are taken from <bin dir>, by default <build dir>/bin, so the demo
# can also run in a scratch folder against binaries built elsewhere.
set -eu

# Plain lines out; echo would take the backslashes of DOS paths for escapes.
say() {
  printf '%s\n' "$*"
}

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  say "usage: sh tools/demo.sh <build dir> [<bin dir>]" >&2
  exit 2
fi
mkdir -p "$1"
build=$(cd "$1" && pwd -P)
bin=${2:-$build/bin}
if [ ! -d "$bin" ]; then
  say "demo: no folder $bin; build first (make build)" >&2
  exit 1
fi
bin=$(cd "$bin" && pwd -P)
for program in wpgen ndxbuild dirserv; do
  if [ ! -x "$bin/$program" ]; then
    say "demo: $bin/$program is missing; build first (make build)" >&2
    exit 1
  fi
done

bbs=$build/demo-bbs
stations=3000
seed=515

# The BBS speaks DOS: the POSIX host layer drops the drive letter and reads "\"
# as "/". DEMO_DRIVE=Z: gives the paths the Windows programs see under Wine,
# which maps Z: to / (tools/demo_windows.sh).
dos_path() {
  # shellcheck disable=SC1003 # one backslash for tr
  printf '%s%s\n' "${DEMO_DRIVE:-C:}" "$1" | tr '/' '\\'
}

crlf() {
  for line in "$@"; do printf '%s\r\n' "$line"; done
}

heading() {
  printf '\n==== %s\n\n' "$1"
}

# Shows a text file written with CR LF ends as plain lines.
show_text() {
  tr -d '\r' <"$1" | sed 's/^./    &/'
}

# Shows console output the way a terminal leaves it: "\r" returns to the start
# of the line and the later text covers the earlier.
show_console() {
  awk 'BEGIN { FS = "\r" }
       { for (i = NF; i > 1 && $i == ""; i--) ;
         print ($i == "" ? "" : "    " $i) }' "$1"
}

# The number of days from 1970-01-01 to the given date.
days_since_1970() {
  y=$1 m=$2 d=$3
  if [ "$m" -le 2 ]; then y=$((y - 1)); fi
  era=$((y / 400))
  yoe=$((y - era * 400))
  doy=$(((153 * ((m + 9) % 12) + 2) / 5 + d - 1))
  echo $((era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468))
}

# Four bytes, least significant first.
le32() {
  v=$1 i=0
  while [ $i -lt 4 ]; do
    # shellcheck disable=SC2059 # the octal escape is the point
    printf "\\$(printf '%03o' $((v % 256)))"
    v=$((v / 256)) i=$((i + 1))
  done
}

put_field() {  # file offset text
  printf '%s' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null
}

# Appends one 194-byte station record to wp.sys: callsign at 0, name at 7,
# record time at 24, home BBS at 32, zip at 114, QTH at 132; zero elsewhere,
# so every shorter text ends in NUL.
#   add_station FILE CALL NAME YYYY-MM-DD HOMEBBS ZIP QTH
add_station() {
  record=$bbs/record.tmp
  dd if=/dev/zero of="$record" bs=194 count=1 2>/dev/null
  put_field "$record" 0 "$2"
  put_field "$record" 7 "$3"
  ymd=$4
  y=${ymd%%-*} md=${ymd#*-}
  m=${md%%-*} d=${md#*-}
  le32 $(($(days_since_1970 "$y" "${m#0}" "${d#0}") * 86400 + 43200)) |
    dd of="$record" bs=1 seek=24 conv=notrunc 2>/dev/null
  put_field "$record" 32 "$5"
  put_field "$record" 114 "$6"
  put_field "$record" 132 "$7"
  cat "$record" >>"$1"
  rm -f "$record"
}

# ---- the sample BBS -------------------------------------------------------

rm -rf "$bbs"
mkdir -p "$bbs/system/wp" "$bbs/mail" "$bbs/temp" "$bbs/samples"
sysdir=$(dos_path "$bbs/system")
importfile=$(dos_path "$bbs/mail/mail.in")

crlf \
  "# init.srv of the sample BBS QX0BBS. Lines starting with # are comments;" \
  "# empty lines and comments are skipped when the settings are counted." \
  "#" \
  "# 1. Callsign of this BBS, with its hierarchical address" \
  "QX0BBS.#NCA.CA.USA.NOAM" \
  "# 2. Callsign of the sysop" \
  "QX0SYS" \
  "# 3. First name of the sysop" \
  "Sam" \
  "# 4. Location of the BBS" \
  "Springfield, CA" \
  "" \
  "# 5. System folder: holds the WP folder with wp.sys, wp_sys.ndx and fbb.wp" \
  "$sysdir" \
  "# 6. Message folder" \
  "$(dos_path "$bbs/mail")" \
  "# 7. Work folder for messages handed to servers" \
  "$(dos_path "$bbs/temp")" \
  "# 8. Most messages a user may list at once" \
  "200" \
  "# 9. Days a private message is kept" \
  "60" \
  "# 10. Days a bulletin is kept" \
  "30" \
  "# 11. Hours from local time to UTC" \
  "8" \
  "# 12. Locator of the BBS" \
  "CM87XX" \
  "# 13. Number of radio ports" \
  "2" \
  "# 14. Import file: messages written here are taken in by the BBS" \
  "$importfile" >"$bbs/init.srv"

wpsys=$bbs/system/wp/wp.sys
"$bin/wpgen" --count "$stations" --seed "$seed" "$wpsys"
# The stations the sample messages name, Q calls that no country holds.
add_station "$wpsys" QX0BBS Sam 2025-11-03 QX0BBS.#NCA.CA.USA.NOAM 94100 "Springfield"
add_station "$wpsys" QX1BBS Lee 2025-10-14 QX1BBS.#NCA.CA.USA.NOAM 94510 "Hillcrest"
add_station "$wpsys" QX1ABC Jean 2025-09-21 QX1BBS.#NCA.CA.USA.NOAM 94000 "Springfield"
add_station "$wpsys" QX1ABD Marie 2024-05-02 QX1BBS.#NCA.CA.USA.NOAM 94011 "Lakeside"
add_station "$wpsys" QX1ACE Tom 2023-02-17 QX0BBS.#NCA.CA.USA.NOAM "" ""
add_station "$wpsys" QX2DEF Ana 2025-12-24 QX0BBS.#NCA.CA.USA.NOAM 94301 "Riverton Heights"

# The server's own settings beside the WP files: a small cap per search, so
# that the query's NAME search shows how a long answer ends.
crlf \
  "# dirserv.ini: how many listing lines the searches by field may write" \
  "search_lines = 5" \
  "reply_lines = 100" >"$bbs/system/wp/dirserv.ini"

# One earlier message waits in the import file, closed by the end-of-file mark.
mailin=$bbs/mail/mail.in
crlf \
  "SP QX0SYS @ QX0BBS < QX1ABD" \
  "Club meeting" \
  "The club meets on Friday at eight." \
  "73 de Marie" \
  "/EX" >"$mailin"
printf '\032' >>"$mailin"

crlf \
  "SP WP @ QX0BBS < QX2DEF" \
  "WP query" \
  "R:261201/1432Z @:QX1BBS.#NCA.CA.USA.NOAM #:4711 [Hillcrest] Z:94510" \
  "QX1ABC" \
  "qx1a* ?" \
  "QX1ABC<" \
  "QX1ABC>" \
  "@qx1bbs" \
  "NAME marie" \
  "AREA #NCA" \
  "QX2DEF QTH?" \
  "QX9ZZ" \
  "DE QX2DEF @ QX0BBS.#NCA.CA.USA.NOAM" \
  "/EX" >"$bbs/samples/query.msg"

crlf \
  "SP WP @ QX0BBS < QX1BBS" \
  "WP Update" \
  "R:261201/1500Z @:QX1BBS.#NCA.CA.USA.NOAM #:4712 [Hillcrest] Z:94510" \
  "On 261201 QX1ABC/U @ QX1BBS.#NCA.CA.USA.NOAM zip 94000 Jean Springfield Gardens" \
  "On 261202 QX3GHI/U @ QX1BBS zip 94512 Paul Hillcrest" \
  "On 261203 QX1ACE/U @ QX0BBS zip ? Tom ?" \
  "/EX" >"$bbs/samples/update.msg"

crlf \
  "SP WP @ QX0BBS < QX1BBS" \
  "WP Auto-Update" \
  "R:261201/1510Z @:QX1BBS.#NCA.CA.USA.NOAM #:4713 [Hillcrest] Z:94510" \
  "QX1ABC-2 QTH QX1BBS.#NCA.CA.USA.NOAM On 261201 Expires 271201 Name Jean Zip 94000" \
  "qx4jkl QTH QX1BBS On 261204 Expires 271204 Name Kim Zip 94513-2201" \
  "QX1 QTH QX1BBS On 261205 Expires 271205 Name Short Zip 94514" \
  "/EX" >"$bbs/samples/autoupd.msg"

heading "The sample BBS in $bbs"
say "    init.srv               14 settings; the server reads 1 (callsign), 5 (system folder), 14 (import file)"
say "    system/wp/wp.sys       $stations generated stations and 6 of the sample's own ($(wc -c <"$wpsys" | tr -d ' ') bytes)"
say "    system/wp/dirserv.ini  the server's own caps: 5 lines a search, 100 a reply"
say "    mail/mail.in           one earlier message and the end-of-file mark"
say "    samples/*.msg          three messages to WP; the server gets a copy of each in temp/"
say
say "    The settings the server reads:"
grep -v '^#' "$bbs/init.srv" | tr -d '\r' | grep -v '^$' | sed -n '1p;5p;14p' | sed 's/^/      /'

# ---- the index --------------------------------------------------------------

heading "Building the index: ndxbuild SYSTEM\\WP (run in the BBS folder)"
status=0
(cd "$bbs" && "$bin/ndxbuild" 'SYSTEM\WP') >"$bbs/ndxbuild.log" || status=$?
show_console "$bbs/ndxbuild.log"
say
say "    exit status $status (1 is a complete run)"
if [ "$status" -ne 1 ]; then
  say "demo: ndxbuild did not complete" >&2
  exit 1
fi
# ndxbuild spells the new file in capitals; the server finds it in any case.
index=$(find "$bbs/system/wp" -type f -iname wp_sys.ndx | head -n 1)
if [ -x "$bin/wpdump" ]; then
  say
  say "    Checked against its database (wpdump --summary --db wp.sys ${index#"$bbs"/}):"
  status=0
  "$bin/wpdump" --summary --db "$wpsys" "$index" >"$bbs/check.log" 2>&1 || status=$?
  grep -E '^entries:|past the end|differ from' "$bbs/check.log" | sed "s|$bbs/||; s/^/      /"
  say "      exit status $status (0: nothing wrong found)"
  rm -f "$bbs/check.log"
fi

# ---- the three messages -----------------------------------------------------

# Hands the server a copy of a sample message, as the BBS hands it a file of
# its own: the server deletes that file when it is done with the message.
serve() {  # sample name
  cp "$bbs/samples/$1" "$bbs/temp/$1"
  status=0
  (cd "$bbs" && "$bin/dirserv" "temp\\$1") || status=$?
  say "    dirserv temp\\$1: exit status $status"
  if [ "$status" -ne 0 ]; then
    say "demo: dirserv stopped on temp\\$1" >&2
    exit 1
  fi
  if [ -e "$bbs/temp/$1" ]; then
    say "    temp/$1 is still there"
  else
    say "    temp/$1 deleted by the server, as the BBS expects"
  fi
  # The import file's lock (mail.lck) stands only while the server writes.
  if [ -e "$bbs/mail/mail.lck" ]; then say "    mail/mail.lck was left behind"; fi
}

fbbwp=$bbs/system/wp/fbb.wp
update_records() {
  if [ -f "$fbbwp" ]; then echo $(($(wc -c <"$fbbwp") / 108)); else echo 0; fi
}

heading "A query: samples/query.msg"
show_text "$bbs/samples/query.msg"
say
before=$(wc -c <"$mailin" | tr -d ' ')
serve query.msg

heading "The reply, as it now stands at the end of mail/mail.in"
# The reply took the place of the end-of-file mark, the last of the old bytes.
tail -c +"$before" "$mailin" >"$bbs/reply.tmp"
show_text "$bbs/reply.tmp"
rm -f "$bbs/reply.tmp"
say
say "    mail/mail.in: $((before - 1)) bytes of the earlier message, then the reply;" \
  "now $(wc -c <"$mailin" | tr -d ' ') bytes"

heading "A WP UPDATE: samples/update.msg"
show_text "$bbs/samples/update.msg"
say
serve update.msg
say "    system/wp/fbb.wp: $(update_records) records (108 bytes each)"

heading "A WP AUTO-UPDATE: samples/autoupd.msg"
show_text "$bbs/samples/autoupd.msg"
say
serve autoupd.msg
say "    system/wp/fbb.wp: $(update_records) records; the line of QX1 was passed over (a callsign needs 4 to 7 characters)"

heading "The new records of system/wp/fbb.wp, for the BBS to apply"
if [ ! -f "$fbbwp" ]; then
  say "    (no fbb.wp was written)"
elif [ -x "$bin/wpdump" ]; then
  "$bin/wpdump" "$fbbwp" | sed 's/^./    &/'
else
  say "    ($bin/wpdump is not built; the raw bytes:)"
  od -A d -c "$fbbwp" | sed 's/^/    /'
fi

heading "Try it yourself"
say "    cd $bbs"
say "    cp samples/query.msg temp/     # the server deletes the message it is handed"
say "    $bin/dirserv 'temp\\query.msg'     # appends one more reply to mail/mail.in"
if [ -x "$bin/wpdump" ]; then
  say "    $bin/wpdump --db system/wp/wp.sys ${index#"$bbs"/}     # the whole index, checked"
fi
