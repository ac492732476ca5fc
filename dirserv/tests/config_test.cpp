// init.srv: which lines count, what is taken from them, and the ends of a run
// without a usable configuration.
#include "dirserv/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dirserv/server.h"
#include "dirserv/tests/wp_fixture.h"
#include "host/speaker.h"

namespace dirserv {
namespace {

// Fourteen configuration lines in CR LF form, with `first`, `fifth` and
// `fourteenth` in their places.
std::string config(const std::string& first, const std::string& fifth, const std::string& fourteenth) {
  std::string text = first + "\r\n";
  for (int n = 2; n <= 13; ++n) text += (n == 5 ? fifth : "line" + std::to_string(n)) + "\r\n";
  return text + fourteenth + "\r\n";
}

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetServer();
    char buf[4096];
    if (::getcwd(buf, sizeof buf) != nullptr) home_ = buf;
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
  }
  void TearDown() override { (void)::chdir(home_.c_str()); }

  void read(const std::string& text) {
    qtest::writeFile(dir_ / "init.srv", text);
    readConfiguration();
  }

  qtest::TempDir dir_;
  std::string home_;
};

struct ConfigCase {
  std::string text;
  const char* bbsCallsign;
  const char* wpDirectory;
  const char* importFilePath;
};

TEST_F(ConfigTest, ValuesFromLines1_5And14) {
  const ConfigCase cases[] = {
      {config("F6FBB.FRA.EU", "C:\\FBB\\SYSTEM", "C:\\FBB\\MAIL\\MAIL.IN"), "F6FBB", "C:\\FBB\\SYSTEM\\WP\\",
       "C:\\FBB\\MAIL\\MAIL.IN"},
      {config("F6FBB", "C:\\FBB\\SYSTEM\\", " mail.in "), "F6FBB", "C:\\FBB\\SYSTEM\\WP\\", " mail.in "},
      {config("F6FBB.", " D:\\x ", "m"), "F6FBB", " D:\\x \\WP\\", "m"},
      {config(".F6FBB", "\\", "m"), "", "\\WP\\", "m"},
      // Comments ("#" in the first column) and empty lines are skipped wherever
      // they stand; " #" is a configuration line.
      {"# comment\r\n\r\n#\r\n" + config("F6FBB", "S", "m"), "F6FBB", "S\\WP\\", "m"},
      {" # not a comment\r\n" + config("F6FBB", "S", "m"), " # not a comment", "line4\\WP\\", "line13"},
      {"K1BBS\r\n# c\r\nl2\r\n\r\nl3\r\nl4\r\n#S\r\nS\r\nl6\r\nl7\r\nl8\r\nl9\r\nl10\r\nl11\r\nl12\r\n\r\nl13\r\nm",
       "K1BBS", "S\\WP\\", "m"},
      // Nothing after line 14 is read; a file may end without a line end.
      {config("F6FBB", "S", "m") + "more\r\n\x1a garbage", "F6FBB", "S\\WP\\", "m"},
      // LF alone is no line end.
      {"A\nB\r\n" + config("F6FBB", "S", "m").substr(7), "A\nB", "S\\WP\\", "m"},
  };
  for (const ConfigCase& c : cases) {
    resetServer();
    read(c.text);
    EXPECT_EQ(server().bbsCallsign, c.bbsCallsign) << c.text;
    EXPECT_EQ(server().wpDirectory, c.wpDirectory) << c.text;
    EXPECT_EQ(server().importFilePath, c.importFilePath) << c.text;
  }
}

TEST_F(ConfigTest, LongLinesAreCutAt255) {
  read(config(std::string(300, 'C'), std::string(300, 'S'), std::string(300, 'M')));
  EXPECT_EQ(server().bbsCallsign, std::string(255, 'C'));
  EXPECT_EQ(server().wpDirectory, std::string(255, 'S') + "\\WP\\");
  EXPECT_EQ(server().importFilePath, std::string(255, 'M'));
}

TEST_F(ConfigTest, FewerThanFourteenLinesEndTheRunWithAReport) {
  const std::string full = config("F6FBB", "S", "m");
  for (int lines : {0, 1, 4, 5, 13}) {
    std::string text;
    size_t at = 0;
    for (int n = 0; n < lines; ++n) {
      size_t end = full.find("\r\n", at) + 2;
      text += full.substr(at, end - at) + "# comment\r\n\r\n";
      at = end;
    }
    qtest::writeFile(dir_ / "init.srv", text);
    qtest::ChildResult r = qtest::runInChild([] { readConfiguration(); });
    EXPECT_NE(r.status, 0) << lines;
    EXPECT_NE(r.status, -1) << lines;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("init.srv"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line " + std::to_string(lines + 1)), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

// Where the child writes down the tones it asked for before it ends.
std::string tonesFile;

void writeTones() {
  std::string text;
  for (const host::Tone& t : host::speakerRequests()) {
    text += std::to_string(t.hertz) + "/" + std::to_string(t.milliseconds) + " ";
  }
  qtest::writeFile(tonesFile, text);
}

TEST_F(ConfigTest, NoConfigurationFileSoundsTheAlarmAndEndsWithZero) {
  struct stat st;
  if (::stat("/fbb/init.srv", &st) == 0) GTEST_SKIP() << "this machine has a \\fbb\\init.srv";
  tonesFile = dir_ / "tones";
  qtest::ChildResult r = qtest::runInChild([] {
    std::atexit(writeTones);
    readConfiguration();
    std::fprintf(stderr, "readConfiguration returned\n");
  });
#if !WP_POSIX_HOST  // the run took place in this process, which goes on
  writeTones();
#endif
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(qtest::readFile(tonesFile), "220/200 110/400 0/0 ");
}

TEST_F(ConfigTest, AConfigurationFolderNamedInitSrvIsNoConfiguration) {
  // init.srv that cannot be opened as a file falls back like a missing one.
  struct stat st;
  if (::stat("/fbb/init.srv", &st) == 0) GTEST_SKIP() << "this machine has a \\fbb\\init.srv";
  qtest::makeDirs(dir_ / "init.srv");
  qtest::ChildResult r = qtest::runInChild([] {
    readConfiguration();
    std::fprintf(stderr, "readConfiguration returned\n");
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace dirserv
