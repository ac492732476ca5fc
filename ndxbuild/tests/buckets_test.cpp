// A bucket keeps 199 entries at most between operations; the 200th moves all
// of them into a new block that points at the bucket's previous newest block.
#include "ndxbuild/buckets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/endian.h"
#include "formats/index_entry.h"
#include "ndxbuild/block_store.h"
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
  void SetUp() override {
    ndxbuild::setSwapDirectory(dir.path());
    ndxbuild::createBuckets();
    ASSERT_TRUE(ndxbuild::start(0, 4080, 7));
  }
  void TearDown() override {
    ndxbuild::end();
    ndxbuild::releaseBuckets();
  }
  static ndxbuild::LetterBucket& bucketQ() {
    ndxbuild::LetterBucket* b = ndxbuild::firstBucket();
    while (b->letter != 'Q') b = b->next;
    return *b;
  }
  // The bucket's blocks, newest first, each as its 200 entries.
  static std::vector<std::vector<formats::IndexEntry>> blocks(const ndxbuild::LetterBucket& b) {
    std::vector<std::vector<formats::IndexEntry>> out;
    for (uint32_t h = b.spillHead; h != 0 && out.size() < 1000;) {
      const unsigned char* p = ndxbuild::load(h, false);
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
    ndxbuild::createBuckets();
    ndxbuild::LetterBucket& k = bucketQ();
    for (int n = 0; n < total; ++n) {
      ndxbuild::storeInBucket(k, entryNumber(n));
      ASSERT_LT(k.count, 200);
      ASSERT_EQ(k.count, (n + 1) % 200);
    }
    std::vector<std::vector<formats::IndexEntry>> chain = blocks(k);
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
  for (int n = 0; n < 401; ++n) ndxbuild::storeInBucket(bucketQ(), entryNumber(n));
  for (ndxbuild::LetterBucket* b = ndxbuild::firstBucket(); b != nullptr; b = b->next) {
    if (b->letter == 'Q') continue;
    EXPECT_EQ(b->count, 0);
    EXPECT_EQ(b->spillHead, 0u);
  }
}

}  // namespace
