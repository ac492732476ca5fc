// exactSearch and rangeListing over small index and database files.
#include "dirserv/index_search.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "dirserv/import_file.h"
#include "dirserv/server.h"
#include "dirserv/tests/wp_fixture.h"
#include "host/fault.h"

namespace dirserv {
namespace {

using qtest::Station;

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
    resetServer();
    qtest::makeDirs(dir_ / "wp");
    server().wpDirectory = dir_.path() + "\\WP\\";  // names are matched without regard to case
    server().importFilePath = dir_ / "reply.txt";
    server().layout = &formats::kLayout194;  // short test databases may fit both layouts
  }

  void useIndex(const std::vector<std::string>& keys) {
    std::vector<Station> stations = stationsWithKeys(keys);
    qtest::writeFile(dir_ / "wp/wp.sys", qtest::wpSysBytes(stations));
    qtest::writeFile(dir_ / "wp/wp_sys.ndx", qtest::indexOf(stations));
  }

  bool exact(const std::string& key) {
    server().searchKey = key;
    exactSearch();
    return server().keyFound;
  }

  // The entry numbers that a range listing lists, in the order written.
  std::vector<int> listed(const std::string& key, bool before, bool after) {
    ServerState& s = server();
    s.searchKey = key;
    s.listBefore = before;
    s.listAfter = after;
    s.reply.clear();
    rangeListing();
    std::vector<int> numbers;
    std::istringstream lines(s.reply);
    std::string line;
    while (std::getline(lines, line)) {
      numbers.push_back(std::stoi(line.substr(line.rfind(' ') + 1)));
    }
    return numbers;
  }

  static std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
  }

  qtest::TempDir dir_;
};

// Index of the edge cases: 0: empty key, 1: 0QABC, ..., 6: ZQZZZ (first and
// last outside the Q run, so that a one-letter prefix has neighbours).
const std::vector<std::string> kSmallIndex = {"", "0QABC", "Q1AA", "Q1AB", "Q1AC", "Q2XY", "ZQZZZ"};

TEST_F(IndexSearchTest, ExactSearch) {
  useIndex(kSmallIndex);
  ASSERT_TRUE(exact("Q1AB"));
  EXPECT_EQ(server().currentEntry.recordNumber, 3);
  EXPECT_TRUE(exact("0QABC"));
  EXPECT_TRUE(exact("ZQZZZ"));
  EXPECT_TRUE(exact(""));           // the empty key is entry 0
  EXPECT_EQ(server().currentEntry.recordNumber, 0);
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
  EXPECT_FALSE(server().keyFound);
  // A before or after listing counts as answered, even with nothing listed.
  EXPECT_EQ(listed("Q1", true, false), std::vector<int>{});
  EXPECT_TRUE(server().keyFound);
  EXPECT_EQ(listed("Q1", false, true), std::vector<int>{});
  EXPECT_TRUE(server().keyFound);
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
    EXPECT_TRUE(server().keyFound) << c.key;
  }
}

TEST_F(IndexSearchTest, PrefixWithoutMatchListsNothing) {
  useIndex(kSmallIndex);
  for (const char* key : {"Q3", "A", "ZQZZZ0", "q1", "0QABD"}) {
    EXPECT_EQ(listed(key, false, false), std::vector<int>{}) << key;
    EXPECT_FALSE(server().keyFound) << key;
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
    EXPECT_TRUE(server().keyFound);
  }
}

TEST_F(IndexSearchTest, WindowsAroundAKeyThatIsNotThere) {
  // Q1AB0 falls between Q1AB (3) and Q1AC (4); the search compares prefixes of
  // five characters and its last probe is entry 4.
  useIndex(kSmallIndex);
  EXPECT_EQ(listed("Q1AB0", false, true), range(5, 5));
  EXPECT_EQ(listed("Q1AB0", true, false), range(1, 3));
  EXPECT_EQ(listed("0A", true, false), std::vector<int>{});  // last probe 0
  EXPECT_TRUE(server().keyFound);
}

TEST_F(IndexSearchTest, LargeIndexUsesFullWidthEntryNumbers) {
  std::vector<std::string> keys = numberedKeys(40000, "A", 5);
  useIndex(keys);
  EXPECT_TRUE(exact("A39999"));
  EXPECT_EQ(server().currentEntry.recordNumber, 39999);
  EXPECT_EQ(listed("A3500", false, false), range(35000, 35009));
  EXPECT_EQ(listed("A35000", false, true), range(35001, 35027));
  EXPECT_EQ(listed("A39999", true, false), range(39973, 39998));
}

}  // namespace
}  // namespace dirserv
