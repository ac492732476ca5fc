// The three fatal ends, each run in a child process since it ends the process:
// its closing line, status 0, the store ended and no unfinished index left.
#include "ndxbuild/fatal.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "ndxbuild/block_store.h"
#include "ndxbuild/buckets.h"
#include "ndxbuild/transfer.h"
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
  // Gets to the middle of writing the index, then runs `fail`.
  wptest::ChildResult failWhileWriting(const std::function<void()>& fail) {
    return wptest::runInChild([&]() {
      ndxbuild::openInput(dir / "WP.SYS");
      ndxbuild::createBuckets();
      ndxbuild::setSwapDirectory(dir.path());
      if (!ndxbuild::start(0, 4080, 7)) return 50;
      ndxbuild::closeInput();
      ndxbuild::openOutput(dir / "WP_SYS.NDX");
      for (int i = 0; i < 2000; ++i) ndxbuild::writeBytes(reinterpret_cast<const unsigned char*>("0123456789"), 10);
      fail();
      return 52;
    });
  }
  wptest::TempDir dir;
  std::map<std::string, std::string> before;
};

TEST_F(FatalTest, ClosingLinesAndStatus) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    const char* out;
  } cases[] = {
      {"file access", [] { ndxbuild::failFileAccess(); }, "Failure opening or accessing file\n"},
      {"block load", [] { ndxbuild::failBlockLoad(); }, "Unable to load block\n"},
      {"out of memory", [] { ndxbuild::failOutOfMemory(); }, "\n\nOut of memory\n\n"},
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
  wptest::ChildResult r = failWhileWriting([] {
    ndxbuild::installOutOfMemoryHandler();
    volatile size_t huge = std::numeric_limits<size_t>::max() / 4 * 3;  // past any address space
    allocationSink = new char[huge];
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\n\nOut of memory\n\n");
  EXPECT_EQ(wptest::snapshot(dir.path()), before);
#endif
}

}  // namespace
