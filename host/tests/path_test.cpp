// SPDX-License-Identifier: GPL-2.0-or-later
// DOS-style paths turned into host paths: separators, drive letters, case.
#include "host/path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/test_support.h"

namespace {

std::string backslashed(std::string p) {
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  return p;
}

class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    ::mkdir((dir / "Fbb").c_str(), 0755);
    ::mkdir((dir / "Fbb/System").c_str(), 0755);
    ::mkdir((dir / "Fbb/System/WP").c_str(), 0755);
    ASSERT_TRUE(wptest::writeFile(dir / "Fbb/System/WP/wp.sys", "x"));
    ASSERT_TRUE(wptest::writeFile(dir / "Fbb/init.srv", "x"));
    // Two folders and two files whose names differ only in case.
    ::mkdir((dir / "twins").c_str(), 0755);
    ::mkdir((dir / "twins/DATA").c_str(), 0755);
    ::mkdir((dir / "twins/data").c_str(), 0755);
    ASSERT_TRUE(wptest::writeFile(dir / "twins/DATA/one", "1"));
    ASSERT_TRUE(wptest::writeFile(dir / "twins/data/two", "2"));
    ASSERT_TRUE(wptest::writeFile(dir / "twins/WP.SYS", "U"));
    ASSERT_TRUE(wptest::writeFile(dir / "twins/wp.sys", "l"));
  }
  wptest::TempDir dir;
};

TEST_F(PathTest, ResolvesSeparatorsDriveAndCase) {
  const std::string base = dir.path();
  const std::string wpSys = base + "/Fbb/System/WP/wp.sys";
  struct Case {
    std::string dos;
    std::string host;
  } cases[] = {
      {base + "\\FBB\\SYSTEM\\WP\\WP.SYS", wpSys},
      {backslashed(base) + "\\fbb\\system\\wp\\wp.sys", wpSys},
      {"D:" + backslashed(base) + "\\FBB\\SYSTEM\\WP\\WP.SYS", wpSys},
      {"d:" + base + "/fBB/sYSTEM/wP/Wp.SyS", wpSys},
      {base + "/FBB\\SYSTEM/WP\\WP.SYS", wpSys},
      {base + "\\\\FBB\\\\INIT.SRV", base + "/Fbb/init.srv"},
      {base + "\\FBB\\SYSTEM\\WP\\", base + "/Fbb/System/WP"},
      // Missing components keep the spelling given, from the first missing one on.
      {base + "\\FBB\\SYSTEM\\WP\\WP_SYS.NDX", base + "/Fbb/System/WP/WP_SYS.NDX"},
      {base + "\\FBB\\NewDir\\WP.SYS", base + "/Fbb/NewDir/WP.SYS"},
      {base + "\\NOWHERE\\SYSTEM\\init.srv", base + "/NOWHERE/SYSTEM/init.srv"},
      // An exact match wins over another entry that differs only in case.
      {base + "\\twins\\DATA\\one", base + "/twins/DATA/one"},
      {base + "\\twins\\data\\two", base + "/twins/data/two"},
      {base + "\\TWINS\\WP.SYS", base + "/twins/WP.SYS"},
      {base + "\\TWINS\\wp.sys", base + "/twins/wp.sys"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::hostPath(c.dos), c.host) << c.dos;
}

TEST_F(PathTest, CaseOnlyMatchPicksOneOfTheTwins) {
  std::string got = host::hostPath(dir.path() + "\\Twins\\Data");
  EXPECT_TRUE(got == dir / "twins/DATA" || got == dir / "twins/data") << got;
  got = host::hostPath(dir.path() + "\\twins\\Wp.Sys");
  EXPECT_TRUE(got == dir / "twins/WP.SYS" || got == dir / "twins/wp.sys") << got;
}

TEST_F(PathTest, RootAndMissingTopFolder) {
  EXPECT_EQ(host::hostPath("\\"), "/");
  EXPECT_EQ(host::hostPath("C:\\"), "/");
  const std::string missing = "wp_test_" + std::to_string(::getpid()) + "_no_such_folder";
  EXPECT_EQ(host::hostPath("\\" + missing + "\\Init.Srv"), "/" + missing + "/Init.Srv");
}

// Restores the working folder when the test ends.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& to) {
    char buf[4096];
    if (::getcwd(buf, sizeof buf) != nullptr) saved_ = buf;
    ok_ = ::chdir(to.c_str()) == 0;
  }
  ~WorkingFolder() {
    if (!saved_.empty() && ::chdir(saved_.c_str()) != 0) std::abort();
  }
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

TEST_F(PathTest, RelativePathsStayRelative) {
  WorkingFolder here(dir.path());
  ASSERT_TRUE(here.ok());
  struct Case {
    const char* dos;
    const char* host;
  } cases[] = {
      {"FBB\\INIT.SRV", "Fbb/init.srv"},
      {"C:FBB\\INIT.SRV", "Fbb/init.srv"},
      {"fbb/system\\WP\\WP.SYS", "Fbb/System/WP/wp.sys"},
      {".\\FBB\\Init.Srv", "./Fbb/init.srv"},
      {"FBB\\..\\TWINS\\DATA\\ONE", "Fbb/../twins/DATA/one"},
      {"NEW.TXT", "NEW.TXT"},
      {"", "."},
      {"C:", "."},
  };
  for (const Case& c : cases) EXPECT_EQ(host::hostPath(c.dos), c.host) << c.dos;
}

TEST(ParentDirectory, TakesTheFolderPart) {
  EXPECT_EQ(host::parentDirectory("/a/b/wp.sys"), "/a/b");
  EXPECT_EQ(host::parentDirectory("/wp.sys"), "/");
  EXPECT_EQ(host::parentDirectory("wp.sys"), ".");
  EXPECT_EQ(host::parentDirectory("wp/wp.sys"), "wp");
}

}  // namespace
