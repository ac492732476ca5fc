// The paged block store: blocks beyond its working space go to a swap file that
// is never visible in the folder and is gone once the store ends.
#include "ndxbuild/block_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/fault.h"
#include "tests/test_support.h"

namespace {

constexpr uint32_t kBlockSize = 2004;
constexpr unsigned kBudget = 4080;  // paragraphs: 65,280 bytes

void fillBlock(unsigned char* p, uint32_t handle, int generation) {
  for (uint32_t i = 0; i < kBlockSize; ++i) p[i] = static_cast<unsigned char>(handle * 31 + i * 7 + uint32_t(generation));
}

bool blockHolds(const unsigned char* p, uint32_t handle, int generation) {
  for (uint32_t i = 0; i < kBlockSize; ++i) {
    if (p[i] != static_cast<unsigned char>(handle * 31 + i * 7 + uint32_t(generation))) return false;
  }
  return true;
}

class BlockStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    ndxbuild::setSwapDirectory(dir.path());
  }
  void TearDown() override {
    ndxbuild::end();
    host::injectFault(0, 0);
  }
  // Size of the swap file this process holds open under the folder, or -1.
  long long swapFileSize() {
#if !WP_POSIX_HOST  // Windows shows the swap file in its folder until it is closed
    for (const std::string& name : wptest::listFolder(dir.path())) {
      std::error_code ec;
      auto size = std::filesystem::file_size(dir / name, ec);
      if (!ec) return static_cast<long long>(size);
    }
    return -1;
#else
    for (const std::string& fd : wptest::listFolder("/proc/self/fd")) {
      char target[4096];
      ssize_t n = ::readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target - 1);
      if (n <= 0 || std::string(target, size_t(n)).compare(0, dir.path().size(), dir.path()) != 0) continue;
      struct stat st;
      if (::stat(("/proc/self/fd/" + fd).c_str(), &st) == 0) return st.st_size;
    }
    return -1;
#endif
  }
  wptest::TempDir dir;
};

TEST_F(BlockStoreTest, SpillsToDiskAndBack) {
  ASSERT_TRUE(ndxbuild::start(0, kBudget, 7));
  EXPECT_TRUE(wptest::listFolder(dir.path()).empty());
  const uint32_t count = 150;  // well past what 65,280 bytes hold
  std::vector<uint32_t> handles;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t h = ndxbuild::allocate(kBlockSize);
    ASSERT_NE(h, 0u) << i;
    unsigned char* p = ndxbuild::load(h, true);
    ASSERT_NE(p, nullptr) << i;
    fillBlock(p, h, 0);
    handles.push_back(h);
  }
  for (size_t i = 0; i < handles.size(); ++i) {
    for (size_t j = 0; j < i; ++j) ASSERT_NE(handles[i], handles[j]);
  }
  ndxbuild::BlockStoreStats stats = ndxbuild::blockStoreStats();
  EXPECT_LE(stats.workingBytes, 65280u);
  EXPECT_TRUE(stats.swapOpen);
  EXPECT_GE(swapFileSize(), static_cast<long long>(kBlockSize) * (count - 65280 / kBlockSize));

  // Newest first, as the sort reads them, then in a shuffled order with some
  // blocks rewritten in between: every read shows the last bytes written.
  for (size_t i = handles.size(); i-- > 0;) {
    const unsigned char* p = ndxbuild::load(handles[i], false);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(blockHolds(p, handles[i], 0)) << "block " << handles[i];
  }
  std::vector<int> generation(count + 1, 0);
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    uint32_t h = handles[rng() % count];
    if (rng() % 4 == 0) {
      unsigned char* p = ndxbuild::load(h, true);
      ASSERT_NE(p, nullptr);
      fillBlock(p, h, ++generation[h]);
    } else {
      const unsigned char* p = ndxbuild::load(h, false);
      ASSERT_NE(p, nullptr);
      ASSERT_TRUE(blockHolds(p, h, generation[h])) << "block " << h << " round " << round;
    }
  }
#if WP_POSIX_HOST  // the unlinked swap file shows nowhere; Windows lists it until it is closed
  EXPECT_TRUE(wptest::listFolder(dir.path()).empty());
#endif
  ndxbuild::end();
  EXPECT_FALSE(ndxbuild::blockStoreStats().started);
#if WP_POSIX_HOST  // /proc shows the open files
  EXPECT_TRUE(wptest::openFilesUnder(dir.path()).empty());
#endif
  EXPECT_TRUE(wptest::listFolder(dir.path()).empty());
}

TEST_F(BlockStoreTest, WithoutDiskTheWorkingSpaceIsTheLimit) {
  ASSERT_TRUE(ndxbuild::start(0, kBudget, 3));  // expanded and extended only: neither exists
  EXPECT_FALSE(ndxbuild::blockStoreStats().swapOpen);
  uint32_t fitted = 0;
  while (ndxbuild::allocate(kBlockSize) != 0) {
    unsigned char* p = ndxbuild::load(fitted + 1, true);
    ASSERT_NE(p, nullptr);
    fillBlock(p, fitted + 1, 0);
    ASSERT_LT(++fitted, 1000u);
  }
  EXPECT_EQ(fitted, 65280 / kBlockSize);
  for (uint32_t h = 1; h <= fitted; ++h) EXPECT_TRUE(blockHolds(ndxbuild::load(h, false), h, 0));
  EXPECT_TRUE(wptest::listFolder(dir.path()).empty());
}

TEST_F(BlockStoreTest, InterfaceEdges) {
  EXPECT_EQ(ndxbuild::allocate(kBlockSize), 0u);  // not started
  EXPECT_EQ(ndxbuild::load(1, false), nullptr);
  ndxbuild::end();  // nothing to end
  ASSERT_TRUE(ndxbuild::start(0, kBudget, 7));
  EXPECT_FALSE(ndxbuild::start(0, kBudget, 7));  // once only
  EXPECT_EQ(ndxbuild::load(0, false), nullptr);
  uint32_t h = ndxbuild::allocate(kBlockSize);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(ndxbuild::load(h + 1, false), nullptr);  // not given out
  ndxbuild::end();
  ndxbuild::end();
  // A store can begin again after it ended.
  ASSERT_TRUE(ndxbuild::start(0, kBudget, 7));
  h = ndxbuild::allocate(kBlockSize);
  ASSERT_NE(h, 0u);
  fillBlock(ndxbuild::load(h, true), h, 3);
  EXPECT_TRUE(blockHolds(ndxbuild::load(h, false), h, 3));
}

// The swap file is made only when the first block must leave the working
// space; when it cannot be made, the store is full from there on.
TEST_F(BlockStoreTest, FullWhenTheSwapFileCannotBeMade) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    if (attempt == 0) ndxbuild::setSwapDirectory(dir / "missing");
    ASSERT_TRUE(ndxbuild::start(0, kBudget, 7));
    uint32_t resident = 0;
    while (ndxbuild::allocate(kBlockSize) != 0) {
      ++resident;
      ASSERT_LE(resident, 40u);
      if (attempt == 1 && resident == 31) host::injectFault(1, ENOSPC);  // the swap file's creation
    }
    EXPECT_EQ(resident, 31u);  // 32 frames of 2,004 bytes, one kept for older blocks
    EXPECT_FALSE(ndxbuild::blockStoreStats().swapOpen);
    ndxbuild::end();
    host::injectFault(0, 0);
    ndxbuild::setSwapDirectory(dir.path());
    EXPECT_TRUE(wptest::listFolder(dir.path()).empty());
  }
}

// A swap transfer that fails makes the block unavailable (null), not wrong.
TEST_F(BlockStoreTest, FailedSwapTransfersGiveNull) {
  ASSERT_TRUE(ndxbuild::start(0, kBudget, 7));
  std::vector<uint32_t> handles;
  for (int i = 0; i < 100; ++i) {
    uint32_t h = ndxbuild::allocate(kBlockSize);
    ASSERT_NE(h, 0u);
    fillBlock(ndxbuild::load(h, true), h, 0);
    handles.push_back(h);
  }
  // Walk the blocks with every swap transfer failing in turn; a load either
  // fails or shows the right bytes, and at least one fails.
  int failures = 0;
  for (long n = 1; n <= 20; ++n) {
    host::injectFault(n, EIO);
    for (uint32_t h : handles) {
      const unsigned char* p = ndxbuild::load(h, false);
      if (p == nullptr) {
        ++failures;
        continue;
      }
      ASSERT_TRUE(blockHolds(p, h, 0)) << "block " << h << " fault " << n;
    }
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
