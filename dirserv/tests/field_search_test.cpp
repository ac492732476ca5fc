// SPDX-License-Identifier: GPL-2.0-or-later
// The quick filter of the searches by field never turns away a record that
// the matching rule takes, whatever bytes the fields hold; and the pass over
// wp.sys takes whole records only and reports a file it cannot open.
#include "dirserv/field_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dirserv/search_filter.h"
#include "dirserv/tests/random_bytes.h"
#include "dirserv/wp_scan.h"
#include "formats/record_layout.h"
#include "host/dos_error.h"
#include "tests/test_support.h"
#include "tests/wp_bytes.h"

namespace dirserv {
namespace {

// Bytes that the filter's loose folding (byte | 0x20) confuses with others,
// blanks the rule trims, dots and NULs.
constexpr char kAlphabet[] = "aAjJeE  \t..##@`\x82\xa2-*19\0\0";

TEST(FieldSearchFilter, PassesEveryRecordTheRuleTakes) {
  for (const formats::RecordLayout* layout : {&formats::kLayout194, &formats::kLayout202}) {
    const formats::WpLayout& l = layout->database;
    testing::RandomBytes rnd{7, testing::alphabetOf(kAlphabet)};
    std::vector<formats::WpRecord> records(3000);
    for (formats::WpRecord& r : records) {
      rnd.fill(r.bytes, l.recordSize);
      r.bytes[l.callsignOffset] = 'Q';
      r.bytes[l.homeBbsOffset] = static_cast<unsigned char>(rnd.below(4) == 0 ? ' ' : 'Q');
    }
    size_t taken = 0;
    for (int n = 0; n < 3000; ++n) {
      std::string line = testing::kFieldKeywords[rnd.below(testing::kFieldKeywordCount)] + rnd.text(4);
      std::optional<FieldSearch> search = parseFieldSearch(line);
      if (!search) continue;
      SearchFilter filter = makeSearchFilter(*search, l);
      for (const formats::WpRecord& r : records) {
        if (!fieldSearchMatches(*search, stationFieldsAt(l, r.bytes))) continue;
        ++taken;
        uint32_t passed = 0;
        ASSERT_EQ(mayMatch(filter, r.bytes, 1, l.recordSize, &passed), 1u)
            << '"' << line << "\" in layout " << layout->name;
      }
    }
    EXPECT_GT(taken, 1000u) << "too few matches to show anything";
  }
}

TEST(WpScan, WholeRecordsOnlyAndAFileThatIsNotThere) {
  wptest::TempDir dir;
  const formats::WpLayout& l = formats::kLayout194.database;
  std::vector<wpbytes::Station> stations(3, {"QX1ABC", "QX1BBS.FRA", "Jean", "75001", "Paris"});
  std::string db = wpbytes::wpSysBytes(stations, l);
  db += db.substr(0, 100);  // a record cut short is none
  wptest::writeFile(dir / "wp.sys", db);
  std::vector<FieldSearch> searches = {*parseFieldSearch("NAME JEAN")};
  std::vector<SearchHits> hits;
  ASSERT_EQ(scanDatabase(dir / "wp.sys", l, searches, 2, hits), 0);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].count, 3);
  ASSERT_EQ(hits[0].first.size(), 2u);  // equal callsigns in record order
  EXPECT_EQ(hits[0].first[0].recordNumber, 0);
  EXPECT_EQ(hits[0].first[1].recordNumber, 1);
  EXPECT_EQ(scanDatabase(dir / "none.sys", l, searches, 2, hits), host::kFileNotFound);
}

}  // namespace
}  // namespace dirserv
