// SPDX-License-Identifier: GPL-2.0-or-later
// The folders of absolute paths are remembered between look-ups, and files are
// opened by trying their usual spellings first: what is found must stay what
// a fresh look-up finds, also after folders go away, come back or change case.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "host/fault.h"
#include "host/file.h"
#include "host/path.h"
#include "tests/test_support.h"

namespace {

class PathCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::mkdir((dir / "Fbb").c_str(), 0755);
    ::mkdir((dir / "Fbb/System").c_str(), 0755);
    ASSERT_TRUE(wptest::writeFile(dir / "Fbb/System/WP_SYS.NDX", "upper"));
    ASSERT_TRUE(wptest::writeFile(dir / "Fbb/System/wp.sys", "lower"));
    ASSERT_TRUE(wptest::writeFile(dir / "Fbb/System/Mixed.Txt", "mixed"));
  }

  std::string dos(const std::string& rest) { return "C:" + dir.path() + "\\FBB\\SYSTEM\\" + rest; }

  // The bytes of the file that openFile finds, or the DOS error.
  std::string contents(const std::string& rest) {
    host::File f;
    if (int err = host::openFile(f, dos(rest), host::Access::kReadWrite)) return "error " + std::to_string(err);
    char buf[16];
    size_t got = 0;
    host::readAt(f, 0, buf, sizeof buf, got);
    host::closeFile(f);
    return std::string(buf, got);
  }

  wptest::TempDir dir;
};

TEST_F(PathCacheTest, OpensEverySpelling) {
  for (int round = 0; round < 2; ++round) {  // the second time from the remembered folder
    EXPECT_EQ(contents("wp_sys.ndx"), "upper");
    EXPECT_EQ(contents("WP.SYS"), "lower");
    EXPECT_EQ(contents("mIXED.tXT"), "mixed");  // neither usual spelling: the folder is scanned
    EXPECT_EQ(contents("none.txt"), "error 2");
    EXPECT_EQ(host::hostPath(dos("wp_sys.ndx")), dir / "Fbb/System/WP_SYS.NDX");
    EXPECT_EQ(host::hostPath(dos("New.File")), dir / "Fbb/System/New.File");
  }
}

TEST_F(PathCacheTest, ExactSpellingWinsOverTheUsualOnes) {
  ASSERT_TRUE(wptest::writeFile(dir / "Fbb/System/wp_sys.ndx", "exact"));
  EXPECT_EQ(contents("wp_sys.ndx"), "exact");
  EXPECT_EQ(contents("WP_SYS.NDX"), "upper");
}

TEST_F(PathCacheTest, FolderThatWentAwayOrChangedCase) {
  EXPECT_EQ(contents("wp.sys"), "lower");
  ASSERT_EQ(::rename((dir / "Fbb/System").c_str(), (dir / "Fbb/Gone").c_str()), 0);
  EXPECT_EQ(contents("wp.sys"), "error 3");
  EXPECT_EQ(host::hostPath(dos("wp.sys")), dir / "Fbb/SYSTEM/wp.sys");
  ASSERT_EQ(::rename((dir / "Fbb/Gone").c_str(), (dir / "Fbb/SYSTEM").c_str()), 0);
  EXPECT_EQ(contents("wp.sys"), "lower");
  EXPECT_EQ(host::hostPath(dos("wp_sys.ndx")), dir / "Fbb/SYSTEM/WP_SYS.NDX");
  ASSERT_EQ(::rename((dir / "Fbb/SYSTEM").c_str(), (dir / "Fbb/system").c_str()), 0);
  EXPECT_EQ(host::hostPath(dos("Mixed.txt")), dir / "Fbb/system/Mixed.Txt");
  EXPECT_EQ(contents("mixed.txt"), "mixed");
}

TEST_F(PathCacheTest, OneFaultCountPerOpenWhateverIsTried) {
  for (const char* name : {"wp.sys", "wp_sys.ndx", "mixed.txt", "none.txt"}) {
    host::injectFault(0, 0);
    host::File f;
    host::openFile(f, dos(name), host::Access::kReadWrite);
    EXPECT_EQ(host::fileOperationCount(), 1) << name;
    if (host::isOpen(f)) host::closeFile(f);
  }
  host::injectFault(1, EACCES);
  host::File f;
  EXPECT_EQ(host::openFile(f, dos("mixed.txt"), host::Access::kReadWrite), host::kAccessDenied);
  EXPECT_FALSE(host::isOpen(f));
}

}  // namespace
