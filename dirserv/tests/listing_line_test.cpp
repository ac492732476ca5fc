// SPDX-License-Identifier: GPL-2.0-or-later
// The listing line's forms, from records built field by field.
#include "dirserv/bbs/listing_line.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/endian.h"
#include "formats/record_layout.h"
#include "formats/wp_record.h"
#include "tests/wp_bytes.h"

namespace dirserv {
namespace {

using wpbytes::Station;

// A record as the server reads it from wp.sys.
formats::WpRecord recordOf(const Station& st, const formats::WpLayout& l) {
  return wpbytes::asWpRecord(wpbytes::wpSysRecord(st, l));
}

// Every case runs over both record layouts.
const formats::WpLayout* const kLayouts[] = {&formats::kLayout194.database, &formats::kLayout202.database};

struct LineCase {
  Station station;
  const char* line;
};

TEST(ListingLineTest, Forms) {
  const LineCase cases[] = {
      {{"QX1ABC", "QX1BBS.ABC.DEF", "Jean", "94000", "Springfield Gardens"},
       "On 950615 QX1ABC @ QX1BBS.ABC.DEF zip 94000 Jean Springfield Gardens"},
      {{"QX1ABC", "QX1BBS.ABC.DEF", "", "", ""}, "On 950615 QX1ABC @ QX1BBS.ABC.DEF zip ? ? ?"},
      {{"", "QX1BBS", "Jean", "94000", "Here"}, "On 950615  @ QX1BBS zip 94000 Jean Here"},
      {{"QX1ABC", "", "Jean", "94000", "Here"}, "*** Q1 not found."},
      {{"QX1ABCD", "B", "n", "z", "q"}, "On 950615 QX1ABCD @ B zip z n q"},  // all seven characters
      {{"qx1abc", " b b ", " Jean ", "9 4", " a  b "}, "On 950615 qx1abc @  b b  zip 9 4  Jean   a  b "},
      {{"Q1AB", "B", "n", "z", "q", 0}, "On 700101 Q1AB @ B zip z n q"},
      {{"Q1AB", "B", "n", "z", "q", 946684800}, "On 000101 Q1AB @ B zip z n q"},
  };
  for (const formats::WpLayout* l : kLayouts) {
    SCOPED_TRACE(l->recordSize);
    for (const LineCase& c : cases) EXPECT_EQ(listingLineText(*l, recordOf(c.station, *l), "Q1"), c.line);
  }
}

TEST(ListingLineTest, SixtyFourBitTimesAreReadWhole) {
  // 2040-01-01 00:00 lies past what 32 bits hold; its low half alone would be 1905.
  Station st{"Q1AB", "B", "n", "z", "q"};
  st.recordTime = 0;
  formats::WpRecord r = recordOf(st, formats::kLayout202.database);
  formats::encodeTime(r.bytes + formats::kLayout202.database.timeOffset, 8, int64_t{2208988800});
  EXPECT_EQ(listingLineText(formats::kLayout202.database, r, "Q1"), "On 400101 Q1AB @ B zip z n q");
}

TEST(ListingLineTest, FullWidthFieldsAndBytesBehindTheirEnd) {
  // Every field at full width has no NUL: the longest line, 121 characters.
  Station full{"Q1ABCDE", std::string(41, 'H'), std::string(13, 'N'), std::string(9, 'Z'), std::string(31, 'Q')};
  for (const formats::WpLayout* l : kLayouts) {
    SCOPED_TRACE(l->recordSize);
    std::string line = listingLineText(*l, recordOf(full, *l), "Q1");
    EXPECT_EQ(line.size(), 121u);
    EXPECT_EQ(line, "On 950615 Q1ABCDE @ " + full.homeBbs + " zip " + full.zip + " " + full.name + " " + full.qth);

    // A field's text ends at its first NUL, whatever follows it; the later
    // blocks of the same width in the record are never read.
    std::string bytes = wpbytes::wpSysRecord(Station{"Q1AB", "Q9BBS", "Al", "02134", "Boston"}, *l);
    bytes[l->callsignOffset + 5] = 'X';
    bytes[l->nameOffset + 3] = 'Y';
    wpbytes::putText(bytes, l->laterHomeBbsOffset, 41, "NOT THIS");
    wpbytes::putText(bytes, l->laterZipOffset, 9, "NOT THIS");
    wpbytes::putText(bytes, l->laterQthOffset, 31, "NOT THIS");
    formats::WpRecord r = wpbytes::asWpRecord(bytes);
    formats::encodeTime(r.bytes + l->laterTimeOffset, l->timeWidth, 0);
    EXPECT_EQ(listingLineText(*l, r, "Q1"), "On 950615 Q1AB @ Q9BBS zip 02134 Al Boston");
  }
}

}  // namespace
}  // namespace dirserv
