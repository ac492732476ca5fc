// SPDX-License-Identifier: GPL-2.0-or-later
// wp-reindex.exe as a Windows sysop runs it, by hand or from the Task
// Scheduler: the WP folder found through INIT.SRV or named as argument, the
// NDXBUILD.EXE beside it run, and each end with its status and its one line.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "tests/wp_bytes.h"

namespace {

const std::string kWpReindex = std::string(WP_BIN_DIR) + "/wp-reindex";

std::string backslashed(std::string p) {
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  return p;
}

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

class WpReindexWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(dir_.path().substr(1, 1), ":") << "a temporary folder with a drive";
    wptest::makeDirs(dir_ / "system/wp");
    std::vector<wpbytes::Station> stations;
    for (int i = 0; i < 150; ++i) stations.push_back({"QX" + std::to_string(1000 + i), "QX0BBS", "", "", ""});
    wptest::writeFile(dir_ / "system/wp/wp.sys", wpbytes::wpSysBytes(stations));
    // The system folder line with blanks after it, as an editor may leave it.
    std::string text = "QX0BBS.#NCA\r\n2\r\n3\r\n4\r\n" + backslashed(dir_ / "SYSTEM") + " \t\r\n";
    for (int n = 6; n <= 13; ++n) text += std::to_string(n) + "\r\n";
    wptest::writeFile(dir_ / "init.srv", text + backslashed(dir_ / "MAIL/MAIL.IN") + "\r\n");
    wpFolder_ = backslashed(dir_ / "SYSTEM") + "\\WP";
  }

  wptest::ChildResult run(const std::vector<std::string>& args, const std::string& in,
                          const std::string& program = kWpReindex) {
    wptest::ChildOptions options;
    options.workingDirectory = in;
    return wptest::runProgram(program, args, options);
  }

  size_t indexBytes() { return wptest::fileBytes(dir_ / "system/wp/wp_sys.ndx").size(); }

  wptest::TempDir dir_;
  std::string wpFolder_;
};

TEST_F(WpReindexWindows, CompleteRunsThroughInitSrvOrByArgumentExitZero) {
  std::string elsewhere = dir_ / "elsewhere";
  wptest::makeDirs(elsewhere);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string in;      // the current folder
    std::string folder;  // as the line names it
  } cases[] = {
      {"INIT.SRV in the current folder", {}, dir_.path(), wpFolder_},
      {"the system folder as argument", {backslashed(dir_ / "SYSTEM")}, elsewhere, wpFolder_},
      {"the WP folder as argument", {backslashed(dir_ / "system/wp") + "\\"}, elsewhere, backslashed(dir_ / "system/wp")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::DeleteFileA((dir_ / "system/wp/wp_sys.ndx").c_str());
    wptest::ChildResult r = run(c.args, c.in);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(indexBytes(), 1500u);
    std::string start = "wp-reindex: " + c.folder + ": 150 records written in ";
    ASSERT_EQ(r.out.substr(0, start.size()), start);
    EXPECT_TRUE(std::regex_match(r.out.substr(start.size()), std::regex("[0-9]+\\.[0-9] s\n"))) << r.out;
    EXPECT_EQ(r.rawOut.substr(r.rawOut.size() - 2), "\r\n");
  }
}

TEST_F(WpReindexWindows, FailuresExitNonZeroWithOneLine) {
  // No WP.SYS: the builder's fatal end, status 1, the old index kept.
  wptest::writeFile(dir_ / "system/wp/wp_sys.ndx", "old");
  ::DeleteFileA((dir_ / "system/wp/wp.sys").c_str());
  wptest::ChildResult noDatabase = run({}, dir_.path());
  EXPECT_EQ(noDatabase.status, 1);
  EXPECT_EQ(noDatabase.out, "");
  EXPECT_EQ(noDatabase.err, "wp-reindex: " + wpFolder_ +
                                ": index not rebuilt: Failure opening or accessing file (Unable to open " +
                                upper(wpFolder_) + "\\WP.SYS for reading)\n");
  EXPECT_EQ(wptest::fileBytes(dir_ / "system/wp/wp_sys.ndx"), "old");

  // No NDXBUILD.EXE beside it: nothing run, status 2.
  std::string alone = dir_ / "alone";
  wptest::makeDirs(alone);
  ASSERT_TRUE(::CopyFileA((kWpReindex + ".exe").c_str(), (alone + "\\wp-reindex.exe").c_str(), FALSE));
  wptest::ChildResult noBuilder = run({backslashed(dir_ / "system/wp")}, dir_.path(), alone + "\\wp-reindex");
  EXPECT_EQ(noBuilder.status, 2);
  EXPECT_EQ(noBuilder.out, "");
  const std::string end = "\\ndxbuild.exe: error 2 (file not found)\n";
  EXPECT_EQ(noBuilder.err.rfind("wp-reindex: cannot start ", 0), 0u) << noBuilder.err;
  ASSERT_GE(noBuilder.err.size(), end.size());
  EXPECT_EQ(noBuilder.err.substr(noBuilder.err.size() - end.size()), end) << noBuilder.err;

  // Two arguments: the usage text, status 2.
  wptest::ChildResult usage = run({"a", "b"}, dir_.path());
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err.rfind("usage: wp-reindex", 0), 0u) << usage.err;

  // No INIT.SRV here, none at \FBB\INIT.SRV: status 2.
  std::string elsewhere = dir_ / "elsewhere";
  wptest::makeDirs(elsewhere);
  if (wptest::fileExists(dir_.path().substr(0, 2) + "\\fbb\\init.srv")) {
    GTEST_SKIP() << "the drive has a \\fbb\\init.srv";
  }
  wptest::ChildResult noConfig = run({}, elsewhere);
  EXPECT_EQ(noConfig.status, 2);
  EXPECT_EQ(noConfig.out, "");
  EXPECT_EQ(noConfig.err, "wp-reindex: cannot read init.srv or \\fbb\\init.srv: give the WP folder as argument\n");
}

}  // namespace
