// SPDX-License-Identifier: GPL-2.0-or-later
// The fault seam: the Nth file operation fails with the chosen errno, mapped
// as a real failure of that operation would be; the others go on unharmed.
#include "host/fault.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "host/dos_error.h"
#include "host/file.h"
#include "tests/test_support.h"

namespace {

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", "0123456789")); }
  void TearDown() override { host::injectFault(0, 0); }
  wptest::TempDir dir;
};

TEST_F(FaultTest, OnlyTheNthOperationFails) {
  host::File f;
  host::injectFault(3, EIO);
  EXPECT_EQ(host::openFile(f, dir / "wp.sys", host::Access::kReadWrite), host::kOk);  // 1
  char buf[4];
  size_t got = 0;
  EXPECT_EQ(host::readNext(f, buf, 2, got), host::kOk);  // 2
  EXPECT_EQ(host::readNext(f, buf, 2, got), host::kReadFault);  // 3
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(host::readNext(f, buf, 2, got), host::kOk);  // 4: the failed read took nothing
  EXPECT_EQ(std::string(buf, got), "23");
  EXPECT_EQ(host::closeFile(f), host::kOk);  // 5
  EXPECT_EQ(host::fileOperationCount(), 5);

  host::injectFault(0, EIO);  // disarmed: nothing fails, the count restarts
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(host::openFile(f, dir / "wp.sys", host::Access::kRead), host::kOk);
    EXPECT_EQ(host::closeFile(f), host::kOk);
  }
  EXPECT_EQ(host::fileOperationCount(), 10);
}

// Each kind of operation takes part in the count and reports its own failure.
TEST_F(FaultTest, EveryOperationKind) {
  using Op = std::function<int(host::File&)>;
  auto openRw = [&](host::File& f) { return host::openFile(f, dir / "wp.sys", host::Access::kReadWrite); };
  char buf[4];
  size_t got = 0;
  int64_t size = 0;
  struct Case {
    const char* name;
    int err;
    int dos;
    bool needsOpenFile;
    Op op;
  } cases[] = {
      {"open, missing", ENOENT, host::kFileNotFound, false, openRw},
      {"open, too many", EMFILE, host::kTooManyOpenFiles, false, openRw},
      {"open, denied", EACCES, host::kAccessDenied, false, openRw},
      {"create", EACCES, host::kAccessDenied, false,
       [&](host::File& f) { return host::createFile(f, dir / "NEW.TXT"); }},
      {"readNext", EIO, host::kReadFault, true, [&](host::File& f) { return host::readNext(f, buf, 4, got); }},
      {"readAt", EIO, host::kReadFault, true, [&](host::File& f) { return host::readAt(f, 0, buf, 4, got); }},
      {"writeNext", ENOSPC, host::kWriteFault, true, [&](host::File& f) { return host::writeNext(f, "ab", 2); }},
      {"writeAt", EIO, host::kWriteFault, true, [&](host::File& f) { return host::writeAt(f, 0, "ab", 2); }},
      {"fileSize", EIO, host::kReadFault, true, [&](host::File& f) { return host::fileSize(f, size); }},
      {"truncate", EIO, host::kWriteFault, true, [&](host::File& f) { return host::truncateFile(f, 0); }},
      {"close", EIO, host::kWriteFault, true, [&](host::File& f) { return host::closeFile(f); }},
  };
  for (const Case& c : cases) {
    host::File f;
    if (c.needsOpenFile) {
      ASSERT_EQ(openRw(f), host::kOk);
    }
    host::injectFault(1, c.err);  // the count restarts: the next operation fails
    EXPECT_EQ(c.op(f), c.dos) << c.name;
    EXPECT_EQ(host::fileOperationCount(), 1) << c.name;
    host::injectFault(0, 0);
    if (host::isOpen(f)) host::closeFile(f);
    // Nothing of the failed operation took place.
    EXPECT_EQ(wptest::readFile(dir / "wp.sys"), "0123456789") << c.name;
    EXPECT_FALSE(wptest::fileExists(dir / "NEW.TXT")) << c.name;
  }
}

TEST_F(FaultTest, FailedCloseStillClosesAndFailedRenameMovesNothing) {
  host::File f;
  ASSERT_EQ(host::openFile(f, dir / "wp.sys", host::Access::kRead), host::kOk);
#if WP_POSIX_HOST  // /proc shows the open files
  EXPECT_EQ(wptest::openFilesUnder(dir.path()).size(), 1u);
#endif
  host::injectFault(1, EIO);
  EXPECT_NE(host::closeFile(f), host::kOk);
  EXPECT_FALSE(host::isOpen(f));
#if WP_POSIX_HOST
  EXPECT_TRUE(wptest::openFilesUnder(dir.path()).empty());
#endif

  host::injectFault(1, EACCES);
  EXPECT_EQ(host::renameHostFile(dir / "wp.sys", dir / "other.sys"), host::kAccessDenied);
  EXPECT_EQ(wptest::listFolder(dir.path()), std::vector<std::string>{"wp.sys"});
}

}  // namespace
