// SPDX-License-Identifier: GPL-2.0-or-later
// A bucket keeps 199 entries at most between operations; the 200th moves all
// of them into a new block that points at the bucket's previous newest block.
#include "ndxbuild/buckets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/endian.h"
#include "formats/index_entry.h"
#include "ndxbuild/run.h"
#include "ndxbuild/tests/bucket_entries.h"
#include "tests/test_support.h"

namespace {

formats::IndexEntry entryNumber(int n) {
  formats::IndexEntry e{{'Q', static_cast<unsigned char>('A' + n % 26), static_cast<unsigned char>('0' + n % 10),
                         static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n), 0},
                        n};
  return e;
}

class BucketsTest : public ::testing::Test {
 protected:
  // A run with its buckets made and its store started, as the reading stage finds them.
  std::unique_ptr<ndxbuild::Run> newRun() {
    auto run = std::make_unique<ndxbuild::Run>();
    run->store.setSwapDirectory(dir.path());
    EXPECT_TRUE(ndxbuild::createBuckets(run->buckets));
    EXPECT_TRUE(run->store.start(4080, 7));
    return run;
  }
  static ndxbuild::LetterBucket& bucketQ(ndxbuild::Run& run) {
    ndxbuild::LetterBucket* b = run.buckets.first;
    while (b->letter != 'Q') b = b->next;
    return *b;
  }
  // The bucket's blocks, newest first, each as its 200 entries.
  static std::vector<std::vector<formats::IndexEntry>> blocks(ndxbuild::Run& run, const ndxbuild::LetterBucket& b) {
    std::vector<std::vector<formats::IndexEntry>> out;
    for (uint32_t h = b.spillHead; h != 0 && out.size() < 1000;) {
      const unsigned char* p = run.store.load(h, false);
      EXPECT_NE(p, nullptr);
      if (p == nullptr) break;
      std::vector<formats::IndexEntry> entries;
      for (int i = 0; i < 200; ++i) entries.push_back(formats::decodeIndexEntry(p + i * 10));
      out.push_back(entries);
      h = static_cast<uint32_t>(formats::decodeInt32(p + 2000));
    }
    return out;
  }
  wptest::TempDir dir;
};

TEST_F(BucketsTest, SpillsAtEveryTwoHundredth) {
  // 8,000 entries fill 40 blocks, more than the working space holds.
  for (int total : {199, 200, 401, 8000}) {
    SCOPED_TRACE(total);
    auto run = newRun();
    ndxbuild::LetterBucket& k = bucketQ(*run);
    for (int n = 0; n < total; ++n) {
      ASSERT_EQ(ndxtest::storeInBucket(run->store, k, entryNumber(n)), ndxbuild::FatalEnd::kNone);
      ASSERT_LT(k.count, 200);
      ASSERT_EQ(k.count, (n + 1) % 200);
    }
    std::vector<std::vector<formats::IndexEntry>> chain = blocks(*run, k);
    ASSERT_EQ(chain.size(), size_t(total / 200));
    EXPECT_EQ(k.spillHead == 0, total < 200);
    // Newest block first; each in arrival order.
    for (size_t b = 0; b < chain.size(); ++b) {
      int first = (total / 200 - 1 - int(b)) * 200;
      for (int i = 0; i < 200; ++i) {
        formats::IndexEntry want = entryNumber(first + i);
        ASSERT_EQ(chain[b][size_t(i)].recordNumber, want.recordNumber);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(chain[b][size_t(i)].key), 6),
                  std::string(reinterpret_cast<const char*>(want.key), 6));
      }
    }
    for (int i = 0; i < k.count; ++i) EXPECT_EQ(k.entries[i].recordNumber, total / 200 * 200 + i);
  }
}

TEST_F(BucketsTest, OtherBucketsAreLeftAlone) {
  auto run = newRun();
  for (int n = 0; n < 401; ++n) ASSERT_EQ(ndxtest::storeInBucket(run->store, bucketQ(*run), entryNumber(n)), ndxbuild::FatalEnd::kNone);
  for (ndxbuild::LetterBucket* b = run->buckets.first; b != nullptr; b = b->next) {
    if (b->letter == 'Q') continue;
    EXPECT_EQ(b->count, 0);
    EXPECT_EQ(b->spillHead, 0u);
  }
}

}  // namespace
