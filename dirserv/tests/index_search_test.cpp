// SPDX-License-Identifier: GPL-2.0-or-later
// exactSearch and the range listings over small index and database files.
#include "dirserv/callsign/index_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dirserv/bbs/wp_database.h"
#include "dirserv/callsign/index_file.h"
#include "dirserv/message/reply.h"
#include "formats/bbs_profile.h"
#include "host/fault.h"
#include "tests/test_support.h"
#include "tests/wp_bytes.h"

namespace dirserv {
namespace {

using wpbytes::Station;

// Stations whose QTH is their entry number, so a listing line tells which
// entry it came from.
std::vector<Station> stationsWithKeys(const std::vector<std::string>& keys) {
  std::vector<Station> stations;
  for (size_t i = 0; i < keys.size(); ++i) {
    stations.push_back(Station{keys[i], "BBS", "Op", "1", std::to_string(i)});
  }
  return stations;
}

// Keys QA00, QA01, ... in index order.
std::vector<std::string> numberedKeys(int n, const char* prefix = "QA", int width = 2) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%0*d", prefix, width, i);
    keys.push_back(buf);
  }
  return keys;
}

class IndexSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wptest::makeDirs(dir_ / "wp");
    wp_ = wpFilesIn(dir_.path() + "\\WP\\", formats::ownBbsProfile());  // names are matched without regard to case
    wp_.layout = &formats::kLayout194;  // short test databases may fit both layouts
  }

  void useIndex(const std::vector<std::string>& keys) {
    std::vector<Station> stations = stationsWithKeys(keys);
    wptest::writeFile(dir_ / "wp/wp.sys", wpbytes::wpSysBytes(stations));
    wptest::writeFile(dir_ / "wp/wp_sys.ndx", wpbytes::indexOf(stations));
  }

  // Whether the exact search finds `key`; the entry found is kept in entry_.
  bool exact(const std::string& key) {
    Result<IndexFile> index = openIndex(wp_.index);
    EXPECT_FALSE(index.failed());
    if (index.failed()) return false;
    const Result<std::optional<formats::IndexEntry>> search = exactSearch(*index, key);
    EXPECT_FALSE(search.failed());
    EXPECT_FALSE(closeIndex(*index).failed());
    const std::optional<formats::IndexEntry> found = search.failed() ? std::nullopt : *search;
    if (found) entry_ = *found;
    found_ = found.has_value();
    return found_;
  }

  // The entry numbers that the reply to `key` with the listing's markers
  // lists, in the order written; found_ tells whether it was answered.
  std::vector<int> listed(const std::string& key, bool before, bool after) {
    std::string reply;
    // ">" behind "<" would be cut away with it: both are asked for as "><".
    std::string marked = key + (before || after ? "" : "*") + (after ? ">" : "") + (before ? "<" : "");
    EXPECT_FALSE(answerKey(marked, wp_, reply).failed()) << marked;
    std::vector<int> numbers;
    std::istringstream lines(reply);
    std::string line;
    found_ = true;
    while (std::getline(lines, line)) {
      if (line.rfind("*** ", 0) == 0) {
        EXPECT_EQ(line, "*** " + key + "* not found.\r");
        found_ = false;
        continue;
      }
      numbers.push_back(std::stoi(line.substr(line.rfind(' ') + 1)));
    }
    return numbers;
  }

  static std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
  }

  wptest::TempDir dir_;
  WpFiles wp_;
  bool found_ = false;
  formats::IndexEntry entry_ = {};
};

// Index of the edge cases: 0: empty key, 1: 0QABC, ..., 6: ZQZZZ (first and
// last outside the Q run, so that a one-letter prefix has neighbours).
const std::vector<std::string> kSmallIndex = {"", "0QABC", "Q1AA", "Q1AB", "Q1AC", "Q2XY", "ZQZZZ"};

TEST_F(IndexSearchTest, ExactSearch) {
  useIndex(kSmallIndex);
  ASSERT_TRUE(exact("Q1AB"));
  EXPECT_EQ(entry_.recordNumber, 3);
  EXPECT_TRUE(exact("0QABC"));
  EXPECT_TRUE(exact("ZQZZZ"));
  EXPECT_TRUE(exact(""));           // the empty key is entry 0
  EXPECT_EQ(entry_.recordNumber, 0);
  EXPECT_FALSE(exact("Q1ABCDE"));   // keys hold at most six characters
  EXPECT_FALSE(exact("Q1ABC"));
  EXPECT_FALSE(exact("Q1A"));
  EXPECT_FALSE(exact("q1ab"));      // case is kept
  EXPECT_FALSE(exact("ZZZ"));       // after every key: no read past entry 6
  EXPECT_FALSE(exact("0"));
}

TEST_F(IndexSearchTest, ExactSearchReadsAtMostLogNPlusOneEntries) {
  // open + size + probes + close; floor(log2 100) + 1 = 7 probes.
  useIndex(numberedKeys(100));
  for (const char* key : {"QA00", "QA37", "QA99", "QA375", "QB", "A", ""}) {
    host::injectFault(0, 0);
    exact(key);
    EXPECT_LE(host::fileOperationCount(), 3 + 7) << key;
  }
}

TEST_F(IndexSearchTest, EmptyIndexFindsNothingAndReadsNothing) {
  useIndex({});
  host::injectFault(0, 0);
  EXPECT_FALSE(exact("Q1AB"));
  EXPECT_FALSE(exact(""));
  EXPECT_EQ(host::fileOperationCount(), 6);  // two opens, two sizes, two closes
  EXPECT_EQ(listed("Q1", false, false), std::vector<int>{});
  EXPECT_FALSE(found_);
  // A before or after listing counts as answered, even with nothing listed.
  EXPECT_EQ(listed("Q1", true, false), std::vector<int>{});
  EXPECT_TRUE(found_);
  EXPECT_EQ(listed("Q1", false, true), std::vector<int>{});
  EXPECT_TRUE(found_);
}

struct PrefixCase {
  std::vector<std::string> index;
  std::string key;
  std::vector<int> entries;
};

TEST_F(IndexSearchTest, PrefixListingListsEveryMatchingEntry) {
  const PrefixCase cases[] = {
      {kSmallIndex, "Q1", {2, 3, 4}},
      {kSmallIndex, "Q2", {5}},
      {kSmallIndex, "ZQ", {6}},
      {kSmallIndex, "0QABC", {1}},
      {kSmallIndex, "Q1AB", {3}},
      {kSmallIndex, "Q", {2, 3, 4, 5}},
      // The walks reach both ends of the index.
      {{"Q0ABC", "Q1AA", "Q1AB", "QZ1AA", "QZ9ZZ"}, "QZ", {3, 4}},
      {{"0Q0KM", "0Q1AB", "1Q0AA", "Q1AA"}, "0Q", {0, 1}},
      {{"Q1AA", "Q1AB"}, "Q1", {0, 1}},
      {{"Q1AA"}, "Q1", {0}},
  };
  for (const PrefixCase& c : cases) {
    useIndex(c.index);
    EXPECT_EQ(listed(c.key, false, false), c.entries) << c.key;
    EXPECT_TRUE(found_) << c.key;
  }
}

TEST_F(IndexSearchTest, PrefixWithoutMatchListsNothing) {
  useIndex(kSmallIndex);
  for (const char* key : {"Q3", "A", "ZQZZZ0", "q1", "0QABD"}) {
    EXPECT_EQ(listed(key, false, false), std::vector<int>{}) << key;
    EXPECT_FALSE(found_) << key;
  }
}

TEST_F(IndexSearchTest, PrefixListingShowsAtMost51FromTheRunsStart) {
  // An empty key matches everything: the search stops on its first probe and
  // the walk back runs to entry 0.
  useIndex(numberedKeys(100));
  EXPECT_EQ(listed("", false, false), range(0, 50));

  // A run of 200 keys away from both ends: the first 51 of the run.
  std::vector<std::string> keys = numberedKeys(30, "A", 3);
  for (const std::string& k : numberedKeys(200, "Q", 3)) keys.push_back(k);
  for (const std::string& k : numberedKeys(30, "Z", 3)) keys.push_back(k);
  useIndex(keys);
  EXPECT_EQ(listed("Q", false, false), range(30, 80));
  // A run of exactly 51 at the index's end, and one of 52.
  EXPECT_EQ(listed("Z0", false, false), range(230, 259));
  useIndex(numberedKeys(51));
  EXPECT_EQ(listed("QA", false, false), range(0, 50));
  useIndex(numberedKeys(52));
  EXPECT_EQ(listed("QA", false, false), range(0, 50));
}

struct WindowCase {
  bool before;
  bool after;
  int lastProbe;
  int first;  // first > last: nothing listed
  int last;
};

TEST_F(IndexSearchTest, BeforeAndAfterWindowsOverAHundredEntries) {
  // The key of entry M itself, so the search stops on M.
  const WindowCase cases[] = {
      {false, true, 40, 41, 67},  {true, false, 40, 14, 39}, {true, true, 40, 41, 66},
      {true, false, 10, 1, 9},    {true, true, 10, 1, 36},   {false, true, 0, 1, 27},
      {true, false, 0, 1, 0},     {false, true, 80, 81, 98}, {false, true, 98, 1, 0},
      {false, true, 99, 1, 0},    {true, false, 99, 73, 98}, {true, true, 99, 74, 99},
      {true, false, 1, 1, 0},     {true, false, 27, 1, 26},  {true, false, 28, 2, 27},
      {true, true, 0, 1, 26},     {false, true, 72, 73, 98}, {false, true, 71, 72, 98},
  };
  std::vector<std::string> keys = numberedKeys(100);
  useIndex(keys);
  for (const WindowCase& c : cases) {
    EXPECT_EQ(listed(keys[static_cast<size_t>(c.lastProbe)], c.before, c.after), range(c.first, c.last))
        << (c.before ? "<" : "") << (c.after ? ">" : "") << " M=" << c.lastProbe;
    EXPECT_TRUE(found_);
  }
}

TEST_F(IndexSearchTest, WindowsAroundAKeyThatIsNotThere) {
  // Q1AB0 falls between Q1AB (3) and Q1AC (4); the search compares prefixes of
  // five characters and its last probe is entry 4.
  useIndex(kSmallIndex);
  EXPECT_EQ(listed("Q1AB0", false, true), range(5, 5));
  EXPECT_EQ(listed("Q1AB0", true, false), range(1, 3));
  EXPECT_EQ(listed("0A", true, false), std::vector<int>{});  // last probe 0
  EXPECT_TRUE(found_);
}

TEST_F(IndexSearchTest, LargeIndexUsesFullWidthEntryNumbers) {
  std::vector<std::string> keys = numberedKeys(40000, "A", 5);
  useIndex(keys);
  EXPECT_TRUE(exact("A39999"));
  EXPECT_EQ(entry_.recordNumber, 39999);
  EXPECT_EQ(listed("A3500", false, false), range(35000, 35009));
  EXPECT_EQ(listed("A35000", false, true), range(35001, 35027));
  EXPECT_EQ(listed("A39999", true, false), range(39973, 39998));
}

// A plain model of the search, written from its description: the binary
// search over entries lo to hi of `keys` (key texts in index order), then the
// window of the listing. std::string compares its bytes as unsigned values,
// shorter first, as the index does.
struct ModelAnswer {
  bool found = false;
  std::vector<int> listed;  // the entries a range listing lists; the found one for an exact search
};

enum class Query { kExact, kPrefix, kBefore, kAfter, kBoth };

ModelAnswer modelSearch(const std::vector<std::string>& keys, const std::string& key, Query q, int lo, int hi) {
  const int n = static_cast<int>(keys.size());
  auto compared = [&](int i) { return q == Query::kExact ? keys[static_cast<size_t>(i)] : keys[static_cast<size_t>(i)].substr(0, key.size()); };
  ModelAnswer a;
  int m = -1;
  while (!a.found && lo <= hi) {
    m = (lo + hi) / 2;
    if (key < compared(m)) {
      hi = m - 1;
    } else if (key > compared(m)) {
      lo = m + 1;
    } else {
      a.found = true;
    }
  }
  auto list = [&](int first, int last) {
    for (int i = std::max(first, 0); i <= std::min(last, n - 1); ++i) a.listed.push_back(i);
  };
  switch (q) {
    case Query::kExact:
      if (a.found) a.listed.push_back(m);
      break;
    case Query::kPrefix:  // the first 51 entries that share the prefix
      if (a.found) {
        for (int i = 0; i < n && a.listed.size() < 51; ++i) {
          if (compared(i) == key) a.listed.push_back(i);
        }
      }
      break;
    case Query::kAfter:  // M + 1 to M + 27, never the last entry
      a.found = true;
      if (n > 0) list(m + 1, std::min(m + 27, n - 2));
      break;
    case Query::kBefore:  // M - 26 to M - 1, never entry 0
      a.found = true;
      if (n > 0) list(std::max(m - 26, 1), m - 1);
      break;
    case Query::kBoth: {  // the after window one back, its start cut as a before window's
      a.found = true;
      if (n == 0) break;
      int end = (m == n - 1 ? n : std::min(m + 27, n - 2)) - 1;
      list(m - 25 < 1 ? 1 : end - 25, end);
      break;
    }
  }
  return a;
}

// The bounds the index's order gives the search: the whole index where every
// key begins with 0x00-0x39 or 'A'-'Z' (and for a key of no run), else the
// key's run; a run without entries, the entries on either side of its place.
int modelRun(unsigned char b) {
  if (b <= '9' || b >= 0x80) return 0;
  if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
  return b >= 'A' && b <= 'Z' ? b - 'A' + 1 : -1;
}

ModelAnswer modelAnswer(const std::vector<std::string>& keys, const std::string& key, Query q) {
  const int n = static_cast<int>(keys.size());
  bool joined = true;
  for (const std::string& k : keys) {
    unsigned char b = k.empty() ? 0 : static_cast<unsigned char>(k[0]);
    if (!(b <= '9' || (b >= 'A' && b <= 'Z'))) joined = false;
  }
  int run = key.empty() ? -1 : modelRun(static_cast<unsigned char>(key[0]));
  if (joined || run < 0) return modelSearch(keys, key, q, 0, n - 1);
  int first = 0;
  while (first < n && modelRun(keys[static_cast<size_t>(first)].empty() ? 0 : static_cast<unsigned char>(keys[static_cast<size_t>(first)][0])) < run) ++first;
  int last = first - 1;
  while (last + 1 < n && modelRun(static_cast<unsigned char>(keys[static_cast<size_t>(last + 1)][0])) == run) ++last;
  if (last < first) {
    last = std::min(first, n - 1);
    first = std::max(first - 1, 0);
  }
  return modelSearch(keys, key, q, first, last);
}

const char* queryName(Query q) {
  switch (q) {
    case Query::kExact: return "exact";
    case Query::kPrefix: return "*";
    case Query::kBefore: return "<";
    case Query::kAfter: return ">";
    case Query::kBoth: return "<>";
  }
  return "?";
}

class IndexSearchModelTest : public IndexSearchTest {
 protected:
  // Every query kind for every key, the server's answer against the model's.
  void expectModelAnswers(const std::vector<std::string>& keys, const std::vector<std::string>& queries) {
    useIndex(keys);
    for (const std::string& key : queries) {
      for (Query q : {Query::kExact, Query::kPrefix, Query::kBefore, Query::kAfter, Query::kBoth}) {
        ModelAnswer want = modelAnswer(keys, key, q);
        ModelAnswer got;
        if (q == Query::kExact) {
          got.found = exact(key);
          if (got.found) got.listed.push_back(entry_.recordNumber);
        } else {
          got.listed = listed(key, q == Query::kBefore || q == Query::kBoth, q == Query::kAfter || q == Query::kBoth);
          got.found = found_;
        }
        EXPECT_EQ(got.found, want.found) << queryName(q) << " \"" << key << "\"";
        EXPECT_EQ(got.listed, want.listed) << queryName(q) << " \"" << key << "\"";
      }
    }
  }
};

// Callsign-like keys of capitals and digits, sorted, none repeated; with
// `empty` the empty key in front, as free records give it.
std::vector<std::string> generatedKeys(size_t count, unsigned seed, bool empty) {
  std::mt19937 rng(seed);
  const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::set<std::string> keys;
  if (empty) keys.insert("");
  while (keys.size() < count) {
    std::string k;
    size_t length = 1 + rng() % 6;
    for (size_t i = 0; i < length; ++i) k += alphabet[rng() % (i == 0 ? alphabet.size() : 36)];
    keys.insert(k);
  }
  return {keys.begin(), keys.end()};
}

// Keys taken from the index and made into queries: each key, its beginnings,
// a key just behind it, and keys of odd first bytes.
std::vector<std::string> queriesFrom(const std::vector<std::string>& keys, size_t step) {
  std::vector<std::string> queries = {"", "0", "9", "A", "Z", "ZZZZZZZ", "\x80", "\xFF" "A", "k", "z9", ":A", "[", "~"};
  for (size_t i = 0; i < keys.size(); i += step) {
    const std::string& k = keys[i];
    queries.push_back(k);
    for (size_t len = 1; len < k.size(); ++len) queries.push_back(k.substr(0, len));
    queries.push_back(k + "0");
    std::string lower = k;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    queries.push_back(lower);
  }
  return queries;
}

TEST_F(IndexSearchModelTest, JoinedIndexAnswersAsTheWholeIndexSearch) {
  // Small indexes, where the windows meet both ends.
  expectModelAnswers(kSmallIndex, {"", "Q1", "Q1AB", "Q1AB0", "Q2", "Q3", "0", "0A", "ZQ", "ZZZ", "\x80", "q1ab"});
  expectModelAnswers({"QA1"}, {"", "QA", "QA1", "QB", "A"});
  expectModelAnswers(numberedKeys(100), {"QA00", "QA40", "QA98", "QA99", "QA4", "QA", "QB", "A", "QA405"});
  // Thousands of generated keys.
  std::vector<std::string> keys = generatedKeys(3000, 1995, true);
  expectModelAnswers(keys, queriesFrom(keys, 37));
}

// Lower-case keys at the end of their letter's run, 0x80 and up at the end of
// the '0' run, as the builder sorts them.
std::vector<std::string> withOddKeysAtRunEnds(const std::vector<std::string>& keys, const std::vector<std::string>& odd) {
  std::vector<std::string> all = keys;
  all.insert(all.end(), odd.begin(), odd.end());
  std::sort(all.begin(), all.end(), [](const std::string& a, const std::string& b) {
    int ra = modelRun(a.empty() ? 0 : static_cast<unsigned char>(a[0]));
    int rb = modelRun(b.empty() ? 0 : static_cast<unsigned char>(b[0]));
    return ra != rb ? ra < rb : a < b;
  });
  return all;
}

TEST_F(IndexSearchModelTest, IndexOfBrokenRunsIsSearchedRunByRun) {
  std::vector<std::string> keys = withOddKeysAtRunEnds(
      generatedKeys(2000, 7, true), {"\x80QA", "\xE9" "1", "\xFF\xFF", "a1b", "abc", "k1ab", "kz", "q", "w9xyz", "z"});
  std::vector<std::string> queries = queriesFrom(keys, 23);
  for (const char* odd : {"\x80QA", "\xE9" "1", "\xFF\xFF", "A1B", "K1AB", "KZ", "Q", "W9XYZ", "Z", "\x80", "\xE9"}) {
    queries.push_back(odd);
  }
  expectModelAnswers(keys, queries);
}

TEST_F(IndexSearchTest, EveryUpperCaseKeyIsFoundBesideOddKeysAtRunEnds) {
  // Each run: capitals and digits, then lower-case or high-byte keys at its
  // end. A search over the whole index turns the wrong way at those.
  std::vector<std::string> upper, all;
  for (int run = 0; run < 27; ++run) {
    char first = run == 0 ? '0' : static_cast<char>('A' + run - 1);
    for (int i = 0; i < 20; ++i) {
      char key[8];
      std::snprintf(key, sizeof key, "%c%02dAB", first, i);
      upper.push_back(key);
      all.push_back(key);
    }
    for (int i = 0; i < 3; ++i) {
      char key[8];
      std::snprintf(key, sizeof key, "%c%02dab", run == 0 ? static_cast<char>(0x80 + i) : static_cast<char>(first + 32), i);
      all.push_back(key);
    }
  }
  useIndex(all);
  for (const std::string& key : upper) {
    ASSERT_TRUE(exact(key)) << key;
    EXPECT_EQ(formats::keyText(entry_), key);
    size_t entry = static_cast<size_t>(std::find(all.begin(), all.end(), key) - all.begin());
    EXPECT_EQ(listed(key, false, false), std::vector<int>{static_cast<int>(entry)}) << key;
    EXPECT_EQ(listed(key.substr(0, 3), false, false), std::vector<int>{static_cast<int>(entry)}) << key;
  }
  // The odd keys are found too, each in its own run.
  for (const char* key : {"\x80" "00ab", "\x82" "02ab", "a00ab", "k01ab", "z02ab"}) EXPECT_TRUE(exact(key)) << key;
  EXPECT_FALSE(exact("k03ab"));
  EXPECT_EQ(listed("K", false, false), range(11 * 23, 11 * 23 + 19));  // the capitals' 20, not the lower-case keys
}

}  // namespace
}  // namespace dirserv
