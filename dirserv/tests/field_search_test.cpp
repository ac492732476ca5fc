// SPDX-License-Identifier: GPL-2.0-or-later
// The quick filter of the searches by field never turns away a record that
// the matching rule takes, whatever bytes the fields hold; and the pass over
// wp.sys takes whole records only and reports a file it cannot open.
#include "dirserv/field/field_search.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#endif

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dirserv/field/filter_lanes.h"
#include "dirserv/field/search_filter.h"
#include "dirserv/field/wp_scan.h"
#include "dirserv/tests/random_bytes.h"
#include "formats/record_layout.h"
#include "host/dos_error.h"
#include "host/fault.h"
#include "tests/test_support.h"
#include "tests/wp_bytes.h"

namespace dirserv {
namespace {

// The texts of one record, each up to its NUL, as the listing line reads them.
struct StationFields {
  std::string_view callsign, name, homeBbs, zip, qth;
};

// REQUIRES: `record` holds layout.recordSize bytes
StationFields stationFieldsAt(const formats::WpLayout& layout, const unsigned char* record) {
  return {formats::fieldText(record + layout.callsignOffset, formats::kWpCallsignWidth),
          formats::fieldText(record + layout.nameOffset, formats::kWpNameWidth),
          formats::fieldText(record + layout.homeBbsOffset, formats::kWpHomeBbsWidth),
          formats::fieldText(record + layout.zipOffset, formats::kWpZipWidth),
          formats::fieldText(record + layout.qthOffset, formats::kWpQthWidth)};
}

// The matching rule of field_search.h on a station's texts, each field named
// here on its own, apart from the table the server reads.
bool fieldSearchMatches(const FieldSearch& search, const StationFields& station) {
  if (station.callsign.empty() || station.homeBbs.empty()) return false;
  switch (search.field) {
    case SearchField::kName: return fieldTextMatches(search, station.name);
    case SearchField::kQth: return fieldTextMatches(search, station.qth);
    case SearchField::kZip: return fieldTextMatches(search, station.zip);
    case SearchField::kHome:
    case SearchField::kArea: return fieldTextMatches(search, station.homeBbs);
  }
  return false;
}

// Which of `count` records of `recordSize` bytes back to back at `records`
// the filter lets through: their numbers (0 to count - 1) go to `out`, in
// order; returns how many.
size_t mayMatch(const SearchFilter& f, const unsigned char* records, size_t count, size_t size, uint32_t* out) {
  size_t n = 0;
  for (size_t r = 0; r < count; ++r, records += size) {
    out[n] = static_cast<uint32_t>(r);
    n += lanes::filterPasses(f, records) ? size_t{1} : size_t{0};
  }
  return n;
}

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

// The pass's reading of a field's bytes answers as the rule on its text.
TEST(FieldSearchFilter, FieldBytesMatchAsTheirText) {
  testing::RandomBytes rnd{11, testing::alphabetOf(kAlphabet)};
  unsigned char field[formats::kWpHomeBbsWidth];
  size_t taken = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string line = testing::kFieldKeywords[rnd.below(testing::kFieldKeywordCount)] + rnd.text(3);
    std::optional<FieldSearch> search = parseFieldSearch(line);
    if (!search) continue;
    const size_t width = searchFieldWidth(search->field);
    rnd.fill(field, width);
    const bool rule = fieldTextMatches(*search, formats::fieldText(field, width));
    taken += rule ? 1 : 0;
    ASSERT_EQ(fieldMatches(*search, field, width), rule) << '"' << line << '"';
  }
  EXPECT_GT(taken, 500u) << "too few matches to show anything";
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
  ASSERT_EQ(scanDatabase(dir / "wp.sys", l, searches, 2, hits).code, 0);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].count, 3);
  ASSERT_EQ(hits[0].first.size(), 2u);  // equal callsigns in record order
  EXPECT_EQ(hits[0].first[0].recordNumber, 0);
  EXPECT_EQ(hits[0].first[1].recordNumber, 1);
  EXPECT_EQ(scanDatabase(dir / "none.sys", l, searches, 2, hits).code, host::kFileNotFound);
}

// Transfers of any size, cutting records anywhere, or one that holds the
// whole file with room to spare, find the same records; so does the file
// read in parts, whose ends cut records too.
TEST(WpScan, TheSameHitsWhereverTransfersCutTheRecords) {
  wptest::TempDir dir;
  for (const formats::RecordLayout* layout : {&formats::kLayout194, &formats::kLayout202}) {
    const formats::WpLayout& l = layout->database;
    std::vector<wpbytes::Station> stations;
    for (int i = 0; i < 60; ++i) {
      std::string call = "QX" + std::to_string(i % 10) + "A" + std::string(1, static_cast<char>('A' + i % 26));
      stations.push_back({call, i % 3 == 0 ? "QX1BBS.#NCA.CA" : "QF6BBS.FRA.EU", i % 4 == 0 ? "Jean" : "Ana",
                          "7500" + std::to_string(i % 7), "Paris"});
    }
    wptest::writeFile(dir / "wp.sys", wpbytes::wpSysBytes(stations, l) + std::string(l.recordSize - 1, 'x'));
    const std::vector<FieldSearch> searches = {*parseFieldSearch("NAME JEAN"), *parseFieldSearch("AREA CA"),
                                               *parseFieldSearch("ZIP 75003")};
    auto hitsWith = [&](size_t transfer, size_t parts = 1) {
      std::vector<SearchHits> hits;
      EXPECT_EQ(scanDatabase(dir / "wp.sys", l, searches, 5, hits, transfer, parts).code, 0);
      std::vector<std::vector<int64_t>> numbers;
      for (const SearchHits& h : hits) {
        numbers.push_back({h.count});
        for (const SearchHit& hit : h.first) numbers.back().push_back(hit.recordNumber);
      }
      return numbers;
    };
    const std::vector<std::vector<int64_t>> whole = hitsWith(kScanTransferSize);  // more than the file
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(whole[0][0], 15);
    EXPECT_EQ(whole[1][0], 20);
    EXPECT_EQ(whole[2][0], 9);
    const size_t size = l.recordSize;
    for (size_t transfer : {size_t{1}, size_t{7}, size - 1, size, size + 1, 2 * size + 5, size_t{4096}}) {
      for (size_t parts : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{60}}) {
        EXPECT_EQ(hitsWith(transfer, parts), whole)
            << "transfers of " << transfer << " bytes in " << parts << " parts, layout " << layout->name;
      }
    }
  }
}

// Read in parts, the pass fails with any of its file operations, except the
// opening of a part's own: that part is then read with the first, and the
// hits are the same.
TEST(WpScan, InPartsAFailedOperationFailsThePassUnlessItIsAPartsOwnOpening) {
  wptest::TempDir dir;
  const formats::WpLayout& l = formats::kLayout194.database;
  std::vector<wpbytes::Station> stations;
  for (int i = 0; i < 40; ++i) {
    stations.push_back({"QX" + std::to_string(i % 10) + "A" + std::string(1, static_cast<char>('A' + i % 26)),
                        "QX1BBS.FRA", i % 2 == 0 ? "Jean" : "Ana", "75001", "Paris"});
  }
  wptest::writeFile(dir / "wp.sys", wpbytes::wpSysBytes(stations, l));
  const std::vector<FieldSearch> searches = {*parseFieldSearch("NAME JEAN")};
  const size_t parts = 3, transfer = 1000;
  std::vector<SearchHits> whole;
  host::injectFault(0, 0);
  ASSERT_EQ(scanDatabase(dir / "wp.sys", l, searches, 5, whole, transfer, parts).code, 0);
  const long operations = host::fileOperationCount();
  ASSERT_EQ(whole[0].count, 20);
  // The open, the size, then the parts' own openings, before any read.
  const long firstReopen = 3, lastReopen = firstReopen + static_cast<long>(parts) - 2;
  for (long n = 1; n <= operations; ++n) {
    std::vector<SearchHits> hits;
    host::injectFault(n, EIO);
    const Failure f = scanDatabase(dir / "wp.sys", l, searches, 5, hits, transfer, parts);
    host::injectFault(0, 0);
    if (n >= firstReopen && n <= lastReopen) {
      ASSERT_FALSE(f.failed()) << "operation " << n;
      ASSERT_EQ(hits[0].count, whole[0].count);
      ASSERT_EQ(hits[0].first.size(), whole[0].first.size());
      for (size_t k = 0; k < hits[0].first.size(); ++k) {
        EXPECT_EQ(hits[0].first[k].recordNumber, whole[0].first[k].recordNumber) << "operation " << n;
      }
    } else {
      EXPECT_TRUE(f.failed()) << "operation " << n << " of " << operations;
    }
  }
}

#if defined(__linux__)
// The access modes of this process's descriptors open on the file the
// watched path names, looked up as a read of it begins (the system's own
// record of each descriptor, not the host layer's).
std::string gWatchedFile;
std::vector<int> gModesSeen;

std::string realPathOf(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::string();
  std::string out = real;
  std::free(real);
  return out;
}

void noteAccessModes(host::FileOperation kind, const std::string& hostPath) {
  if (kind != host::FileOperation::kRead || realPathOf(hostPath) != gWatchedFile) return;
  DIR* fds = ::opendir("/proc/self/fd");
  if (fds == nullptr) return;
  while (const dirent* entry = ::readdir(fds)) {
    const std::string fd = entry->d_name;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target - 1);
    if (n <= 0 || std::string(target, static_cast<size_t>(n)) != gWatchedFile) continue;
    std::ifstream info("/proc/self/fdinfo/" + fd);
    std::string key;
    while (info >> key) {
      if (key != "flags:") continue;
      std::string octal;
      info >> octal;
      gModesSeen.push_back(static_cast<int>(std::stol(octal, nullptr, 8)) & O_ACCMODE);
      break;
    }
  }
  ::closedir(fds);
}

// The pass over wp.sys opens it for reading only: the server may be run by a
// user who may read wp.sys but not write it, and it never writes it.
TEST(WpScan, OpensWpSysForReadingOnly) {
  wptest::TempDir dir;
  const formats::WpLayout& l = formats::kLayout194.database;
  wptest::writeFile(dir / "wp.sys", wpbytes::wpSysBytes({{"QX1ABC", "QX1BBS.FRA", "Jean", "75001", "Paris"}}, l));
  gWatchedFile = realPathOf(dir / "wp.sys");
  gModesSeen.clear();
  std::vector<SearchHits> hits;
  host::setOperationHook(noteAccessModes);
  const Failure scanned = scanDatabase(dir / "wp.sys", l, {*parseFieldSearch("NAME JEAN")}, 2, hits);
  host::setOperationHook(nullptr);
  ASSERT_FALSE(scanned.failed());
  ASSERT_FALSE(gModesSeen.empty()) << "no read of wp.sys seen";
  for (int mode : gModesSeen) EXPECT_EQ(mode, O_RDONLY);
}
#endif

}  // namespace
}  // namespace dirserv
