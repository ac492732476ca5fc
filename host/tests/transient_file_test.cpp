// SPDX-License-Identifier: GPL-2.0-or-later
// The builder's temporary index on POSIX: an unnamed file until it is whole,
// so that a run killed while it writes leaves nothing in the WP folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/dos_error.h"
#include "host/file.h"
#include "tests/test_support.h"

namespace {

class TransientFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fd = ::open(dir_.path().c_str(), O_TMPFILE | O_RDWR, 0600);
    if (fd < 0) GTEST_SKIP() << "this file system has no unnamed files";
    ::close(fd);
  }
  wptest::TempDir dir_;
};

TEST_F(TransientFileTest, NamedOnlyWhenKept) {
  const std::string path = dir_ / "WP_SYS.NDX.tmp";
  host::File f;
  ASSERT_EQ(host::createNewTransientHostFile(f, path), host::kOk);
  EXPECT_EQ(host::writeNext(f, "entries", 7), host::kOk);
  EXPECT_TRUE(wptest::listFolder(dir_.path()).empty());
  EXPECT_EQ(host::keepFile(f), host::kOk);
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_EQ(wptest::readFile(path), "entries");

  // Closed without being kept, it is gone.
  ASSERT_EQ(host::createNewTransientHostFile(f, dir_ / "other.tmp"), host::kOk);
  EXPECT_EQ(host::writeNext(f, "entries", 7), host::kOk);
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_EQ(wptest::listFolder(dir_.path()), std::vector<std::string>{"WP_SYS.NDX.tmp"});
}

TEST_F(TransientFileTest, ARunKilledWhileWritingLeavesNothing) {
  const std::string path = dir_ / "WP_SYS.NDX.tmp";
  wptest::ChildResult r = wptest::runInChild([&]() {
    host::File f;
    if (host::createNewTransientHostFile(f, path) != host::kOk) return 1;
    if (host::writeNext(f, "entries", 7) != host::kOk) return 2;
    ::raise(SIGKILL);
    return 3;
  });
  EXPECT_NE(r.status, 1);
  EXPECT_NE(r.status, 2);
  EXPECT_TRUE(wptest::listFolder(dir_.path()).empty());
}

TEST_F(TransientFileTest, ANameTakenMeanwhileIsNeverWrittenThrough) {
  // A link planted under the name while the file was written: keeping fails,
  // and neither the link nor the file it names changes.
  const std::string path = dir_ / "WP_SYS.NDX.tmp";
  const std::string victim = dir_ / "victim";
  ASSERT_TRUE(wptest::writeFile(victim, "precious"));
  host::File f;
  ASSERT_EQ(host::createNewTransientHostFile(f, path), host::kOk);
  EXPECT_EQ(host::writeNext(f, "entries", 7), host::kOk);
  ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
  EXPECT_NE(host::keepFile(f), host::kOk);
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_EQ(wptest::readFile(victim), "precious");
  char target[256] = {};
  EXPECT_GT(::readlink(path.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target), victim);
}

}  // namespace
