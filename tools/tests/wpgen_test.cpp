// SPDX-License-Identifier: GPL-2.0-or-later
// wpgen: the same seed gives the same file, the file has the shape the tests
// and benchmarks rely on, and what ndxbuild makes of it passes wpdump's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/fixed_text.h"
#include "formats/record_layout.h"
#include "formats/wp_record.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace formats;

const std::string kBin = WP_BIN_DIR;

constexpr size_t kWpRecordSize = 194;

std::string generate(const tooltest::TempDir& dir, const std::string& name, int count, int seed,
                     const RecordLayout& layout = kLayout194) {
  std::string path = dir / name;
  std::vector<std::string> args = {"--count", std::to_string(count), "--seed", std::to_string(seed), path};
  if (&layout != &kLayout194) args.insert(args.begin(), {"--layout", std::to_string(layout.name)});
  tooltest::RunResult r = tooltest::runProgram(kBin + "/wpgen", args);
  EXPECT_EQ(r.status, 0) << r.err;
  return tooltest::readFile(path);
}

WpRecord recordAt(const std::string& file, size_t n, const WpLayout& l = kLayout194.database) {
  WpRecord r;
  std::memcpy(r.bytes, file.data() + n * l.recordSize, l.recordSize);
  return r;
}

// Whether any byte after the field's first NUL is not zero.
bool staleAfterNul(const unsigned char* field, size_t width) {
  const void* nul = std::memchr(field, 0, width);
  if (nul == nullptr) return false;
  for (const unsigned char* p = static_cast<const unsigned char*>(nul) + 1; p < field + width; ++p) {
    if (*p != 0) return true;
  }
  return false;
}

TEST(Wpgen, TheSeedFixesTheFileAndALongerRunBeginsWithAShorterOne) {
  tooltest::TempDir dir;
  std::string a = generate(dir, "a.sys", 2000, 7);
  EXPECT_EQ(a.size(), 2000 * kWpRecordSize);
  EXPECT_EQ(generate(dir, "b.sys", 2000, 7), a);
  EXPECT_NE(generate(dir, "c.sys", 2000, 8), a);
  std::string longer = generate(dir, "d.sys", 5000, 7);
  EXPECT_EQ(longer.substr(0, a.size()), a);
  EXPECT_EQ(generate(dir, "e.sys", 0, 7), "");
}

TEST(Wpgen, RecordsLookLikeAWpDatabase) {
  tooltest::TempDir dir;
  const int kCount = 50000;
  std::string file = generate(dir, "wp.sys", kCount, 1);
  ASSERT_EQ(file.size(), size_t{kCount} * kWpRecordSize);
  std::map<std::string, int> calls;
  int empty = 0, lower = 0, colon = 0, high = 0, seven = 0, plain = 0, homes = 0;
  for (size_t i = 0; i < kCount; ++i) {
    WpRecord r = recordAt(file, i);
    std::string call(wpCallsign(kLayout194.database, r));
    ++calls[call];
    if (call.empty()) {
      ++empty;
      continue;
    }
    unsigned char first = static_cast<unsigned char>(call[0]);
    lower += first >= 'a' && first <= 'z';
    colon += first == ':';
    high += first >= 0x80;
    seven += call.size() == 7;
    // Ordinary calls: letters and digits with one digit run after a 1-2 character prefix.
    bool ordinary = call.size() >= 3 && call.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") == std::string::npos;
    plain += ordinary;
    int64_t t = wpRecordTime(kLayout194.database, r);
    EXPECT_GE(t, 631152000) << i;  // 1990-01-01
    EXPECT_LT(t, 1893456000) << i; // 2030-01-01
    std::string home(wpHomeBbs(kLayout194.database, r));
    if (!home.empty()) {
      ++homes;
      EXPECT_EQ(home[0], 'Q') << home;  // no real station's BBS
      EXPECT_GE(std::count(home.begin(), home.end(), '.'), 3) << home;
    }
  }
  double repeats = 1.0 - double(calls.size()) / kCount;
  EXPECT_GT(repeats, 0.01);
  EXPECT_LT(repeats, 0.04);
  EXPECT_GT(plain, kCount * 95 / 100);
  EXPECT_GT(homes, kCount * 95 / 100);
  for (int odd : {empty, lower, colon, high, seven}) {
    EXPECT_GT(odd, 0);
    EXPECT_LT(odd, kCount / 50);
  }
}

// One seed gives the same stations in both layouts, field for field; the
// 202-byte records carry stale bytes behind their NULs, as the 64-bit BBS
// leaves them, where the 194-byte ones are mostly clean.
TEST(Wpgen, BothLayoutsHoldTheSameStations) {
  tooltest::TempDir dir;
  const int kCount = 3000;
  std::string narrow = generate(dir, "a.sys", kCount, 5);
  std::string wide = generate(dir, "b.sys", kCount, 5, kLayout202);
  ASSERT_EQ(wide.size(), size_t{kCount} * 202);
  const WpLayout& n = kLayout194.database;
  const WpLayout& w = kLayout202.database;
  int staleNarrow = 0, staleWide = 0;
  for (size_t i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    WpRecord a = recordAt(narrow, i, n), b = recordAt(wide, i, w);
    ASSERT_EQ(wpCallsign(w, b), wpCallsign(n, a));
    EXPECT_EQ(wpName(w, b), wpName(n, a));
    EXPECT_EQ(wpRecordTime(w, b), wpRecordTime(n, a));
    EXPECT_EQ(wpHomeBbs(w, b), wpHomeBbs(n, a));
    EXPECT_EQ(wpZip(w, b), wpZip(n, a));
    EXPECT_EQ(wpQth(w, b), wpQth(n, a));
    staleNarrow += staleAfterNul(a.bytes + n.callsignOffset, kWpCallsignWidth) ||
                   staleAfterNul(a.bytes + n.homeBbsOffset, kWpHomeBbsWidth);
    staleWide += staleAfterNul(b.bytes + w.callsignOffset, kWpCallsignWidth) ||
                 staleAfterNul(b.bytes + w.homeBbsOffset, kWpHomeBbsWidth);
  }
  EXPECT_LT(staleNarrow, kCount / 20);
  EXPECT_GT(staleWide, kCount / 2);
}

TEST(Wpgen, BadArgumentsGetTheUsage) {
  tooltest::TempDir dir;
  const std::vector<std::vector<std::string>> cases = {
      {}, {dir / "x"}, {"--count", "ten", dir / "x"}, {"--count", "5"}, {"--count", "5", "--bogus", dir / "x"},
      {"--count", "5", dir / "x", dir / "y"}, {"--count", "999999999999", dir / "x"},
      {"--count", "5", "--layout", "108", dir / "x"}};
  for (const auto& args : cases) {
    tooltest::RunResult r = tooltest::runProgram(kBin + "/wpgen", args);
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(r.err.empty());
    EXPECT_FALSE(tooltest::fileExists(dir / "x"));
  }
  tooltest::RunResult r = tooltest::runProgram(kBin + "/wpgen", {"--count", "5", dir / "no/such/dir/wp.sys"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot create"), std::string::npos) << r.err;
}

// The pipeline the demo and the benchmark use: generated data, ndxbuild, and
// wpdump's checks of the index against the database.
TEST(Wpgen, NdxbuildMakesACleanIndexOfItThatGoesStaleWhenTheDatabaseShrinks) {
  tooltest::TempDir dir;
  generate(dir, "wp.sys", 20000, 3);
  tooltest::RunResult build = tooltest::runProgram(kBin + "/ndxbuild", {dir.path()});
  ASSERT_EQ(build.status, 1) << build.out;
  std::string index = dir / "WP_SYS.NDX";
  tooltest::RunResult check = tooltest::runProgram(kBin + "/wpdump", {"--summary", "--db", dir / "wp.sys", index});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("past the end of " + dir / "wp.sys" + " (20000 records): 0\n"), std::string::npos)
      << check.out;

  generate(dir, "wp.sys", 15000, 3);
  tooltest::RunResult stale = tooltest::runProgram(kBin + "/wpdump", {"--summary", "--db", dir / "wp.sys", index});
  EXPECT_EQ(stale.status, 1) << stale.out;
  EXPECT_NE(stale.out.find("the index is stale"), std::string::npos) << stale.out;
}

}  // namespace
