// The listing line's forms, from records built field by field.
#include "dirserv/listing_line.h"

#include <gtest/gtest.h>

#include <string>

#include "dirserv/tests/wp_fixture.h"

namespace dirserv {
namespace {

using qtest::Station;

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
      {{"QX1ABC", "", "Jean", "94000", "Here"}, "*** K1 not found."},
      {{"QX1ABCD", "B", "n", "z", "q"}, "On 950615 QX1ABCD @ B zip z n q"},  // all seven characters
      {{"qx1abc", " b b ", " Jean ", "9 4", " a  b "}, "On 950615 qx1abc @  b b  zip 9 4  Jean   a  b "},
      {{"K1AB", "B", "n", "z", "q", 0}, "On 700101 K1AB @ B zip z n q"},
      {{"K1AB", "B", "n", "z", "q", 946684800}, "On 000101 K1AB @ B zip z n q"},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(listingLineText(qtest::makeRecord(c.station), "K1"), c.line);
  }
}

TEST(ListingLineTest, FullWidthFieldsAndBytesBehindTheirEnd) {
  // Every field at full width has no NUL: the longest line, 121 characters.
  Station full{"K1ABCDE", std::string(41, 'H'), std::string(13, 'N'), std::string(9, 'Z'), std::string(31, 'Q')};
  std::string line = listingLineText(qtest::makeRecord(full), "K1");
  EXPECT_EQ(line.size(), 121u);
  EXPECT_EQ(line, "On 950615 K1ABCDE @ " + full.homeBbs + " zip " + full.zip + " " + full.name + " " + full.qth);

  // A field's text ends at its first NUL, whatever follows it; the blocks of
  // the same width further on in the record are never read.
  formats::WpRecord r = qtest::makeRecord(Station{"K1AB", "W1BBS", "Al", "02134", "Boston"});
  r.bytes[formats::kWpCallsignOffset + 5] = 'X';
  r.bytes[formats::kWpNameOffset + 3] = 'Y';
  qtest::putField(r, formats::kWpHomeBbsOffset + formats::kWpHomeBbsWidth, 41, "NOT THIS");
  qtest::putField(r, formats::kWpZipOffset + formats::kWpZipWidth, 9, "NOT THIS");
  qtest::putField(r, formats::kWpQthOffset + formats::kWpQthWidth, 31, "NOT THIS");
  EXPECT_EQ(listingLineText(r, "K1"), "On 950615 K1AB @ W1BBS zip 02134 Al Boston");
}

}  // namespace
}  // namespace dirserv
