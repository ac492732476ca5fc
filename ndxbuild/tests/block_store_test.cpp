// SPDX-License-Identifier: GPL-2.0-or-later
// The paged block store: blocks beyond its working space go to extended
// memory and then to a swap file that is never visible in the folder and is
// gone once the store ends.
#include "ndxbuild/block_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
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
  void SetUp() override { ASSERT_FALSE(dir.path().empty()); }
  void TearDown() override { host::injectFault(0, 0); }
  // A store of these seams, its swap file in the test's folder.
  std::unique_ptr<ndxbuild::BlockStore> newStore(ndxbuild::BlockStoreSeams seams = {}) {
    auto store = std::make_unique<ndxbuild::BlockStore>(seams);
    store->setSwapDirectory(dir.path());
    return store;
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

// Fills `count` new blocks; their handles.
std::vector<uint32_t> fillNewBlocks(ndxbuild::BlockStore& store, uint32_t count) {
  std::vector<uint32_t> handles;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t h = store.allocate(kBlockSize);
    EXPECT_NE(h, 0u) << i;
    if (h == 0) break;
    unsigned char* p = store.load(h, true);
    EXPECT_NE(p, nullptr) << i;
    if (p == nullptr) break;
    fillBlock(p, h, 0);
    handles.push_back(h);
  }
  return handles;
}

// Every block reads back as last written: newest first, as the sort reads
// them, then in a shuffled order with some blocks rewritten in between.
void expectBlocksReadBack(ndxbuild::BlockStore& store, const std::vector<uint32_t>& handles) {
  for (size_t i = 0; i < handles.size(); ++i) {
    for (size_t j = 0; j < i; ++j) ASSERT_NE(handles[i], handles[j]);
  }
  for (size_t i = handles.size(); i-- > 0;) {
    const unsigned char* p = store.load(handles[i], false);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(blockHolds(p, handles[i], 0)) << "block " << handles[i];
  }
  std::vector<int> generation(handles.size() + 1, 0);
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    uint32_t h = handles[rng() % handles.size()];
    if (rng() % 4 == 0) {
      unsigned char* p = store.load(h, true);
      ASSERT_NE(p, nullptr);
      fillBlock(p, h, ++generation[h]);
    } else {
      const unsigned char* p = store.load(h, false);
      ASSERT_NE(p, nullptr);
      ASSERT_TRUE(blockHolds(p, h, generation[h])) << "block " << h << " round " << round;
    }
  }
}

constexpr uint32_t kWindow = 65280 / kBlockSize - 1;  // 32 frames, one kept for older blocks
constexpr uint64_t kStretch = uint64_t{kWindow} * kBlockSize;

// The working space first, then extended memory, then the disk once the
// extended budget is spent; each medium gives back the bytes last written.
TEST_F(BlockStoreTest, TheThreeMediaInTurn) {
  struct Case {
    const char* name;
    uint32_t blocks;
    uint64_t extendedBudget;
    uint32_t working, extended, disk;
  };
  const Case cases[] = {
      {"working space only", kWindow, ndxbuild::kExtendedBudget, kWindow, 0, 0},
      {"extended memory", 150, ndxbuild::kExtendedBudget, 150 - 4 * kWindow, 4 * kWindow, 0},
      {"all three", 150, 2 * kStretch + 100, 150 - 4 * kWindow, 2 * kWindow, 2 * kWindow},
      {"no extended budget", 150, 0, 150 - 4 * kWindow, 0, 4 * kWindow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = newStore({c.extendedBudget, nullptr});
    ASSERT_TRUE(store->start(kBudget, 7));
    std::vector<uint32_t> handles = fillNewBlocks(*store, c.blocks);
    ASSERT_EQ(handles.size(), c.blocks);
    ndxbuild::BlockStoreStats stats = store->stats();
    EXPECT_EQ(stats.blocks, c.blocks);
    EXPECT_EQ(stats.workingBlocks, c.working);
    EXPECT_EQ(stats.extendedBlocks, c.extended);
    EXPECT_EQ(stats.diskBlocks, c.disk);
    EXPECT_LE(stats.workingBytes, 65280u);
    EXPECT_EQ(stats.extendedBytes, c.extended * uint64_t{kBlockSize});
    EXPECT_EQ(stats.swapOpen, c.disk > 0);
    if (c.disk > 0) {
      EXPECT_GE(swapFileSize(), static_cast<long long>(kBlockSize) * c.disk);
    }
    // The unlinked swap file shows nowhere; Windows lists it until it is closed.
    EXPECT_EQ(wptest::listFolder(dir.path()).size(), !WP_POSIX_HOST && c.disk > 0 ? 1u : 0u);
    expectBlocksReadBack(*store, handles);
    store->end();
    EXPECT_FALSE(store->started());
#if WP_POSIX_HOST  // /proc shows the open files
    EXPECT_TRUE(wptest::openFilesUnder(dir.path()).empty());
#endif
    EXPECT_TRUE(wptest::listFolder(dir.path()).empty());
  }
}

// The mask names the media beyond the working space: without the extended
// bit blocks go straight to disk; without the disk bit the store is full
// when the extended budget is spent; with neither (expanded memory does not
// exist here) the working space is the limit.
TEST_F(BlockStoreTest, TheMaskChoosesTheMedia) {
  struct Case {
    unsigned mask;
    uint64_t extendedBudget;
    uint32_t fitted, extended, disk;
  };
  const Case cases[] = {
      {5, ndxbuild::kExtendedBudget, 100, 0, 3 * kWindow},
      {3, 2 * kStretch, 3 * kWindow, 2 * kWindow, 0},
      {1, ndxbuild::kExtendedBudget, 65280 / kBlockSize, 0, 0},
      {0, ndxbuild::kExtendedBudget, 65280 / kBlockSize, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    auto store = newStore({c.extendedBudget, nullptr});
    ASSERT_TRUE(store->start(kBudget, c.mask));
    std::vector<uint32_t> handles;
    while (handles.size() < 100) {
      uint32_t h = store->allocate(kBlockSize);
      if (h == 0) break;
      unsigned char* p = store->load(h, true);
      ASSERT_NE(p, nullptr);
      fillBlock(p, h, 0);
      handles.push_back(h);
    }
    EXPECT_EQ(handles.size(), c.fitted);
    ndxbuild::BlockStoreStats stats = store->stats();
    EXPECT_EQ(stats.extendedBlocks, c.extended);
    EXPECT_EQ(stats.diskBlocks, c.disk);
    EXPECT_EQ(stats.swapOpen, c.disk > 0);
    expectBlocksReadBack(*store, handles);
    store->end();
    EXPECT_TRUE(wptest::listFolder(dir.path()).empty());
  }
}

// The store's memory through the allocator seam: a working space that
// cannot be had is a store that cannot start; extended memory is taken in one
// piece, half as large when the whole budget cannot be had, and when not even
// one stretch can, the blocks go to disk from there on.
int allocationsLeft = 0;
size_t largestGiven = SIZE_MAX;
void* rationed(size_t bytes) {
  if (allocationsLeft <= 0 || bytes > largestGiven) return nullptr;
  --allocationsLeft;
  return std::malloc(bytes);
}

TEST_F(BlockStoreTest, RefusedMemory) {
  allocationsLeft = 0;
  EXPECT_FALSE(newStore({ndxbuild::kExtendedBudget, rationed})->start(kBudget, 7));

  // Eight stretches' budget, pieces of more than two refused: the piece holds two.
  allocationsLeft = 1000;
  largestGiven = 3 * kStretch;
  auto store = newStore({8 * kStretch + 100, rationed});
  ASSERT_TRUE(store->start(kBudget, 7));
  std::vector<uint32_t> handles = fillNewBlocks(*store, 150);
  ASSERT_EQ(handles.size(), 150u);
  ndxbuild::BlockStoreStats stats = store->stats();
  EXPECT_EQ(stats.extendedBlocks, 2 * kWindow);
  EXPECT_EQ(stats.extendedBytes, 2 * kStretch);
  EXPECT_EQ(stats.diskBlocks, 2 * kWindow);
  expectBlocksReadBack(*store, handles);
  store->end();

  // The working space only: everything beyond it on disk, and extended
  // memory, refused once, is not asked again.
  allocationsLeft = 1;
  largestGiven = SIZE_MAX;
  store = newStore({ndxbuild::kExtendedBudget, rationed});
  ASSERT_TRUE(store->start(kBudget, 7));
  handles = fillNewBlocks(*store, 150);
  ASSERT_EQ(handles.size(), 150u);
  allocationsLeft = 1000;
  fillNewBlocks(*store, kWindow);
  EXPECT_EQ(store->stats().extendedBlocks, 0u);
  EXPECT_EQ(store->stats().diskBlocks, 5 * kWindow);
  expectBlocksReadBack(*store, handles);
}

// Ending a store that never began does nothing; one that ended can begin
// again, with nothing of its first life left; the destructor ends it.
TEST_F(BlockStoreTest, EndsAndBeginsAgain) {
  {
    auto store = newStore({0, nullptr});
    store->end();
    EXPECT_FALSE(store->started());
    for (int life = 0; life < 2; ++life) {
      SCOPED_TRACE(life);
      ASSERT_TRUE(store->start(kBudget, 7));
      std::vector<uint32_t> handles = fillNewBlocks(*store, 100);
      EXPECT_EQ(handles.front(), 1u);
      EXPECT_EQ(store->stats().diskBlocks, 3 * kWindow);
      expectBlocksReadBack(*store, handles);
      if (life == 0) store->end();
    }
    EXPECT_TRUE(store->started());
  }
#if WP_POSIX_HOST  // /proc shows the open files
  EXPECT_TRUE(wptest::openFilesUnder(dir.path()).empty());
#endif
  EXPECT_TRUE(wptest::listFolder(dir.path()).empty());
}

// The swap file is made only when the first block must leave the working
// space; when it cannot be made, the store is full from there on.
TEST_F(BlockStoreTest, FullWhenTheSwapFileCannotBeMade) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    auto store = newStore();
    if (attempt == 0) store->setSwapDirectory(dir / "missing");
    ASSERT_TRUE(store->start(kBudget, 5));
    uint32_t resident = 0;
    while (store->allocate(kBlockSize) != 0) {
      ++resident;
      ASSERT_LE(resident, 40u);
      if (attempt == 1 && resident == 31) host::injectFault(1, ENOSPC);  // the swap file's creation
    }
    EXPECT_EQ(resident, 31u);  // 32 frames of 2,004 bytes, one kept for older blocks
    EXPECT_FALSE(store->stats().swapOpen);
    store->end();
    host::injectFault(0, 0);
    EXPECT_TRUE(wptest::listFolder(dir.path()).empty());
  }
}

// A swap transfer that fails makes the block unavailable (null), not wrong.
TEST_F(BlockStoreTest, FailedSwapTransfersGiveNull) {
  auto store = newStore();
  ASSERT_TRUE(store->start(kBudget, 5));
  std::vector<uint32_t> handles;
  for (int i = 0; i < 100; ++i) {
    uint32_t h = store->allocate(kBlockSize);
    ASSERT_NE(h, 0u);
    fillBlock(store->load(h, true), h, 0);
    handles.push_back(h);
  }
  // Walk the blocks with every swap transfer failing in turn; a load either
  // fails or shows the right bytes, and at least one fails.
  int failures = 0;
  for (long n = 1; n <= 20; ++n) {
    host::injectFault(n, EIO);
    for (uint32_t h : handles) {
      const unsigned char* p = store->load(h, false);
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
