// SPDX-License-Identifier: GPL-2.0-or-later
// The sorting stage gives the same index as inserting every entry into an
// ordered list by walking it from its first node, first inserted key kept.
#include "ndxbuild/sort_emit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formats/endian.h"
#include "formats/index_entry.h"
#include "host/console.h"
#include "ndxbuild/run.h"
#include "ndxbuild/tests/bucket_entries.h"
#include "tests/test_support.h"

namespace {

using formats::IndexEntry;

// ---- The reference: the list walk, literally ----

// Byte by byte, unsigned; equal once both hold a NUL at the same place.
int compareKeyBytes(const unsigned char* a, const unsigned char* b) {
  for (int i = 0; i < 6; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (a[i] == 0) return 0;
  }
  return 0;
}

struct SortNode {
  IndexEntry entry;
  SortNode* next;
};

struct SortedList {
  std::deque<SortNode> nodes;  // owns them
  SortNode* first = nullptr;

  bool insertSorted(const IndexEntry& e) {
    SortNode* before = nullptr;
    for (SortNode* cur = first; cur != nullptr; before = cur, cur = cur->next) {
      int c = compareKeyBytes(cur->entry.key, e.key);
      if (c == 0) return false;
      if (c > 0) {
        nodes.push_back(SortNode{e, cur});
        (before == nullptr ? first : before->next) = &nodes.back();
        return true;
      }
    }
    nodes.push_back(SortNode{e, nullptr});
    (before == nullptr ? first : before->next) = &nodes.back();
    return true;
  }
};

int bucketIndex(unsigned char firstByte) {
  unsigned char c = firstByte;
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
  if (c <= 0x39 || c >= 0x80) return 0;
  if (c >= 'A' && c <= 'Z') return 1 + (c - 'A');
  return -1;
}

struct Reference {
  std::string index;
  std::string console;
};

// The index and the sorting lines for entries that arrived in this order.
Reference referenceFor(const std::vector<IndexEntry>& arrivals) {
  std::vector<std::vector<IndexEntry>> buckets(27);
  for (const IndexEntry& e : arrivals) {
    int b = bucketIndex(e.key[0]);
    if (b >= 0) buckets[size_t(b)].push_back(e);
  }
  Reference ref;
  long total = 0;
  for (size_t b = 0; b < 27; ++b) {
    const std::vector<IndexEntry>& in = buckets[b];
    const char letter = b == 0 ? '0' : static_cast<char>('A' + b - 1);
    // Entries still in memory are the last n % 200; full groups went to blocks.
    size_t groups = in.size() / 200;
    SortedList list;
    ref.console += host::format("\nSorting %c", letter);
    long progress = long(in.size() % 200);
    for (size_t i = groups * 200; i < in.size(); ++i) list.insertSorted(in[i]);
    ref.console += host::format("\rSorting %c %6ld ", letter, progress);
    for (size_t g = groups; g-- > 0;) {
      for (size_t i = g * 200; i < g * 200 + 200; ++i) list.insertSorted(in[i]);
      progress += 200;
      ref.console += host::format("\rSorting %c %6ld ", letter, progress);
    }
    for (SortNode* n = list.first; n != nullptr; n = n->next) {
      unsigned char bytes[10];
      formats::encodeIndexEntry(bytes, n->entry);
      ref.index.append(reinterpret_cast<char*>(bytes), 10);
      ++total;
    }
  }
  ref.console += host::format("\nTotal records written %ld\n", total);
  return ref;
}

// ---- The builder's stages, run in this process ----

class SortTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", "")); }

  // Routes the entries, sorts and writes in a run of its own; returns the
  // index and the console.
  Reference build(const std::vector<IndexEntry>& arrivals) {
    Reference got;
    auto run = std::make_unique<ndxbuild::Run>();
    run->store.setSwapDirectory(dir.path());
    EXPECT_EQ(run->transfer.openInput(dir / "WP.SYS"), ndxbuild::FatalEnd::kNone);
    run->transfer.closeInput();
    EXPECT_TRUE(ndxbuild::createBuckets(run->buckets));
    EXPECT_TRUE(run->store.start(4080, 7));
    {
      wptest::StdoutCapture quiet;  // "does not fit" lines are not what this test is about
      for (const IndexEntry& e : arrivals) ndxtest::routeEntry(*run, e);
    }
    EXPECT_TRUE(run->transfer.openOutput(dir / "WP_SYS.NDX"));
    {
      wptest::StdoutCapture capture;
      EXPECT_EQ(ndxbuild::sortAndWriteIndex(run->buckets, run->store, run->sort, run->transfer, run->console),
                ndxbuild::FatalEnd::kNone);
      got.console = capture.take();
    }
    EXPECT_TRUE(run->transfer.closeOutput());
    got.index = wptest::readFile(dir / "WP_SYS.NDX");
    return got;
  }

  wptest::TempDir dir;
};

IndexEntry makeEntry(const std::string& text, int32_t number) {
  IndexEntry e{};
  std::memcpy(e.key, text.data(), text.size() < 6 ? text.size() : 6);
  e.recordNumber = number;
  return e;
}

// Among the records of one run, a key at the 10th, 250th and 260th gets the
// 250th's number; one at the 150th and 190th only gets the 150th's. Records of
// other runs between them count for the record numbers only.
TEST_F(SortTest, RepeatedKeysAcrossGroupsOfTwoHundred) {
  std::vector<IndexEntry> arrivals;
  std::vector<int32_t> numberOfKth(451);  // file record number of the k-th 'Q' record
  int32_t record = 0;
  for (int k = 1; k <= 450; ++k) {
    if (k % 3 == 0) arrivals.push_back(makeEntry(host::format("A%d", k), record++));
    std::string key = host::format("Q%d", k);
    if (k == 10 || k == 250 || k == 260) key = "Q1ABC";
    if (k == 150 || k == 190) key = "Q2XY";
    if (k == 5 || k == 300 || k == 420) key = "QMEM";   // the last group is the one in memory
    if (k == 6 || k == 205 || k == 210) key = "QBLK";   // both in the second block
    numberOfKth[size_t(k)] = record;
    arrivals.push_back(makeEntry(key, record++));
  }
  Reference got = build(arrivals);
  EXPECT_EQ(got.index, referenceFor(arrivals).index);
  auto numberOf = [&](const std::string& key) {
    const IndexEntry wanted = makeEntry(key, 0);
    for (size_t i = 0; i + 10 <= got.index.size(); i += 10) {
      const unsigned char* e = reinterpret_cast<const unsigned char*>(got.index.data() + i);
      if (std::memcmp(e, wanted.key, 6) == 0) return formats::decodeInt32(e + 6);
    }
    return -1;
  };
  EXPECT_EQ(numberOf("Q1ABC"), numberOfKth[250]);
  EXPECT_EQ(numberOf("Q2XY"), numberOfKth[150]);
  EXPECT_EQ(numberOf("QMEM"), numberOfKth[420]);
  EXPECT_EQ(numberOf("QBLK"), numberOfKth[205]);
  EXPECT_NE(got.console.find("\rSorting Q     50 \rSorting Q    250 \rSorting Q    450 \nSorting R"),
            std::string::npos);
}

// Many small random inputs with few distinct keys, so that most keys repeat
// within and across groups, compared with the list walk.
TEST_F(SortTest, SameAsTheListWalkOnRandomInputs) {
  const unsigned char firstBytes[] = {0x00, '0', '9', 0x85, 0xFF, 'A', 'Q', 'q', 'Z', 'z', ':', '['};
  const unsigned char laterBytes[] = {0x00, 0x01, '1', 'A', 'a', 0x80, 0xFF};
  std::mt19937 rng(2024);
  for (int trial = 0; trial < 300; ++trial) {
    // Mostly small; now and then a bucket big enough for the blocks to go to
    // the swap file or for the sort to take another road.
    size_t n = rng() % 900;
    if (trial % 50 == 7) n = 2500 + rng() % 500;
    if (trial % 100 == 42) n = 7000;
    const int keyLength = 1 + int(rng() % 4);
    std::vector<IndexEntry> arrivals;
    for (size_t i = 0; i < n; ++i) {
      IndexEntry e{};
      e.key[0] = firstBytes[rng() % (n > 2000 ? 3 : sizeof firstBytes)];
      for (int j = 1; j < keyLength; ++j) e.key[j] = laterBytes[rng() % sizeof laterBytes];
      for (int j = 1; j < 6; ++j) {
        if (e.key[j - 1] == 0) e.key[j] = 0;  // zero filled after the first NUL
      }
      e.recordNumber = int32_t(i);
      arrivals.push_back(e);
    }
    Reference want = referenceFor(arrivals);
    Reference got = build(arrivals);
    ASSERT_EQ(got.index, want.index) << "trial " << trial << ", " << n << " entries";
    ASSERT_EQ(got.console, want.console) << "trial " << trial;
  }
}

// Keys spread over all byte values, in one bucket big enough for any sort road.
TEST_F(SortTest, SameAsTheListWalkOnWideKeys) {
  std::mt19937 rng(99);
  for (size_t n : {size_t(1500), size_t(2047), size_t(2048), size_t(4000)}) {
    std::vector<IndexEntry> arrivals;
    for (size_t i = 0; i < n; ++i) {
      IndexEntry e{};
      e.key[0] = 'W';
      int len = 1 + int(rng() % 6);
      for (int j = 1; j < len; ++j) e.key[j] = static_cast<unsigned char>(1 + rng() % 255);
      if (i % 5 == 0 && i > 0) std::memcpy(e.key, arrivals[rng() % i].key, 6);  // some repeats
      e.recordNumber = int32_t(i);
      arrivals.push_back(e);
    }
    Reference want = referenceFor(arrivals);
    Reference got = build(arrivals);
    ASSERT_EQ(got.index, want.index) << n << " entries";
  }
}

TEST(InsertRun, TakesNothingForACountOfZeroOrLess) {
  IndexEntry e = makeEntry("Q1AB", 5);
  ndxbuild::Run run;
  ndxbuild::insertRun(run.sort, &e, 0);
  ndxbuild::insertRun(run.sort, &e, -3);
  wptest::TempDir dir;
  ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", ""));
  ASSERT_EQ(run.transfer.openInput(dir / "WP.SYS"), ndxbuild::FatalEnd::kNone);
  run.transfer.closeInput();
  ASSERT_TRUE(run.transfer.openOutput(dir / "WP_SYS.NDX"));
  EXPECT_EQ(ndxbuild::writeList(run.sort, run.transfer), 0);
  ndxbuild::insertRun(run.sort, &e, 1);
  ndxbuild::insertRun(run.sort, &e, 1);
  EXPECT_EQ(ndxbuild::writeList(run.sort, run.transfer), 1);
  ASSERT_TRUE(run.transfer.closeOutput());
  EXPECT_EQ(wptest::readFile(dir / "WP_SYS.NDX"), std::string("Q1AB\0\0\5\0\0\0", 10));
}

}  // namespace
