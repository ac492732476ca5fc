// SPDX-License-Identifier: GPL-2.0-or-later
// The three fatal ends, each run in a child process since it ends the process:
// its closing line, status 0, the store ended and no unfinished index left.
#include "ndxbuild/fatal.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "ndxbuild/run.h"
#include "tests/test_support.h"

namespace {

char* volatile allocationSink = nullptr;  // so the allocation cannot be left out

class FatalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", std::string(194 * 3, 'K')));
    ASSERT_TRUE(wptest::writeFile(dir / "wp_sys.ndx", "the old index"));
    before = wptest::snapshot(dir.path());
  }
  // Gets a run to the middle of writing the index, with blocks in its swap
  // file and more than one write done, then runs `fail` on it.
  wptest::ChildResult failWhileWriting(const std::function<void(ndxbuild::Run&)>& fail) {
    return wptest::runInChild([&]() {
      ndxbuild::Run run({0, nullptr});
      if (!run.transfer.openInput(dir / "WP.SYS")) return 50;
      ndxbuild::createBuckets(run.buckets);
      run.store.setSwapDirectory(dir.path());
      if (!run.store.start(0, 4080, 7)) return 51;
      for (int i = 0; i < 40 * 200; ++i) ndxbuild::storeInBucket(run, *run.buckets.first, formats::IndexEntry{});
      run.transfer.closeInput();
      if (!run.transfer.openOutput(dir / "WP_SYS.NDX")) return 52;
      for (int entries = 0; entries < 2000;) {
        size_t fit = 0;
        unsigned char* room = run.transfer.entryRoom(fit);
        if (room == nullptr) return 53;
        std::memset(room, 'E', fit * 10);
        run.transfer.entriesMade(fit);
        entries += int(fit);
      }
      fail(run);
      return 54;
    });
  }
  wptest::TempDir dir;
  std::map<std::string, std::string> before;
};

TEST_F(FatalTest, ClosingLinesAndStatus) {
  struct Case {
    const char* name;
    std::function<void(ndxbuild::Run&)> fail;
    const char* out;
  } cases[] = {
      {"file access", [](ndxbuild::Run& run) { ndxbuild::failFileAccess(run); }, "Failure opening or accessing file\n"},
      {"block load", [](ndxbuild::Run& run) { ndxbuild::failBlockLoad(run); }, "Unable to load block\n"},
      {"out of memory", [](ndxbuild::Run& run) { ndxbuild::failOutOfMemory(run); }, "\n\nOut of memory\n\n"},
  };
  for (const Case& c : cases) {
    wptest::ChildResult r = failWhileWriting(c.fail);
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
    EXPECT_EQ(wptest::snapshot(dir.path()), before) << c.name;
  }
}

// Any allocation that fails ends through failOutOfMemory.
TEST_F(FatalTest, FailedAllocationIsOutOfMemory) {
#ifdef WP_ASAN
  GTEST_SKIP() << "the address sanitizer stops an impossible allocation itself";
#else
  wptest::ChildResult r = failWhileWriting([](ndxbuild::Run& run) {
    ndxbuild::OutOfMemoryRoute route(run);
    volatile size_t huge = std::numeric_limits<size_t>::max() / 4 * 3;  // past any address space
    allocationSink = new char[huge];
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\n\nOut of memory\n\n");
  EXPECT_EQ(wptest::snapshot(dir.path()), before);
#endif
}

}  // namespace
