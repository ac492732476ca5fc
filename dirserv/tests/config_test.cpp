// init.srv and fbb.conf: which lines count, what is taken from them, and the
// ends of a run without a usable configuration.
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
#include "host/bbs_host.h"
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
    // The BBS's variable as the test's own: a missing fbb.conf unless a test writes it.
    const char* was = std::getenv("FBBCONF");
    hadFbbconf_ = was != nullptr;
    if (hadFbbconf_) fbbconfWas_ = was;
    ::setenv("FBBCONF", (dir_ / "fbb.conf").c_str(), 1);
  }
  void TearDown() override {
    (void)::chdir(home_.c_str());
    if (hadFbbconf_) {
      ::setenv("FBBCONF", fbbconfWas_.c_str(), 1);
    } else {
      ::unsetenv("FBBCONF");
    }
  }

  void read(const std::string& text) {
    qtest::writeFile(dir_ / "init.srv", text);
    readConfiguration();
  }

  qtest::TempDir dir_;
  std::string home_;
  bool hadFbbconf_ = false;
  std::string fbbconfWas_;
};

struct ConfigCase {
  std::string text;
  const char* bbsCallsign;
  const char* wpDirectory;
  const char* importFilePath;
};

TEST_F(ConfigTest, ValuesFromLines1_5And14) {
  const ConfigCase cases[] = {
      {config("Q6FBB.FRA.EU", "C:\\FBB\\SYSTEM", "C:\\FBB\\MAIL\\MAIL.IN"), "Q6FBB", "C:\\FBB\\SYSTEM\\WP\\",
       "C:\\FBB\\MAIL\\MAIL.IN"},
      {config("Q6FBB", "C:\\FBB\\SYSTEM\\", " mail.in "), "Q6FBB", "C:\\FBB\\SYSTEM\\WP\\", " mail.in "},
      {config("Q6FBB.", " D:\\x ", "m"), "Q6FBB", " D:\\x \\WP\\", "m"},
      {config(".Q6FBB", "\\", "m"), "", "\\WP\\", "m"},
      // Comments ("#" in the first column) and empty lines are skipped wherever
      // they stand; " #" is a configuration line.
      {"# comment\r\n\r\n#\r\n" + config("Q6FBB", "S", "m"), "Q6FBB", "S\\WP\\", "m"},
      {" # not a comment\r\n" + config("Q6FBB", "S", "m"), " # not a comment", "line4\\WP\\", "line13"},
      {"Q1BBS\r\n# c\r\nl2\r\n\r\nl3\r\nl4\r\n#S\r\nS\r\nl6\r\nl7\r\nl8\r\nl9\r\nl10\r\nl11\r\nl12\r\n\r\nl13\r\nm",
       "Q1BBS", "S\\WP\\", "m"},
      // Nothing after line 14 is read; a file may end without a line end.
      {config("Q6FBB", "S", "m") + "more\r\n\x1a garbage", "Q6FBB", "S\\WP\\", "m"},
  };
  for (const ConfigCase& c : cases) {
    resetServer();
    read(c.text);
    EXPECT_EQ(server().bbsCallsign, c.bbsCallsign) << c.text;
    EXPECT_EQ(server().wpDirectory, c.wpDirectory) << c.text;
    EXPECT_EQ(server().importFilePath, c.importFilePath) << c.text;
  }
}

TEST_F(ConfigTest, ABareLfEndsALineWhereTheHostsBbsWritesThem) {
  read("A\nB\r\n" + config("Q6FBB", "S", "m").substr(7));
  if (host::bareLfEndsLine()) {
    EXPECT_EQ(server().bbsCallsign, "A");
    EXPECT_EQ(server().wpDirectory, "line4\\WP\\");
    EXPECT_EQ(server().importFilePath, "line13");
  } else {
    EXPECT_EQ(server().bbsCallsign, "A\nB");
    EXPECT_EQ(server().wpDirectory, "S\\WP\\");
  }
}

TEST_F(ConfigTest, LongLinesAreCutAt255) {
  read(config(std::string(300, 'C'), std::string(300, 'S'), std::string(300, 'M')));
  EXPECT_EQ(server().bbsCallsign, std::string(255, 'C'));
  EXPECT_EQ(server().importFilePath, std::string(255, 'M'));
  // The folder and the paths made from it are texts of 255 characters too.
  EXPECT_EQ(server().wpDirectory, std::string(255, 'S'));
  read(config("C", std::string(250, 'S'), "M"));
  EXPECT_EQ(server().wpDirectory, std::string(250, 'S') + "\\WP\\");
  EXPECT_EQ(wpSysPath(), std::string(250, 'S') + "\\WP\\w");
  read(config("C", std::string(252, 'S'), "M"));
  EXPECT_EQ(server().wpDirectory, std::string(252, 'S') + "\\WP");
}

TEST_F(ConfigTest, FewerThanFourteenLinesEndTheRunWithAReport) {
  const std::string full = config("Q6FBB", "S", "m");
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

// fbb.conf, read when neither init.srv opens: "keyword = value" lines.
class BbsConfTest : public ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    struct stat st;
    if (::stat("/fbb/init.srv", &st) == 0) GTEST_SKIP() << "this machine has a \\fbb\\init.srv";
    if (host::bbsConfPath().empty()) GTEST_SKIP() << "this host's BBS has no fbb.conf";
  }
  void readConf(const std::string& text) {
    qtest::writeFile(dir_ / "fbb.conf", text);
    readConfiguration();
  }
};

TEST_F(BbsConfTest, ValuesFromCallsignDataAndImport) {
  const std::string keys = "callsign = QX0BBS.#TST.FRA.EU\ndata = /var/qx/fbb\nimport = /var/qx/fbb/mail/mail.in\n";
  const ConfigCase cases[] = {
      {keys, "QX0BBS", "/var/qx/fbb/wp/", "/var/qx/fbb/mail/mail.in"},
      // Comments, blank lines, unknown keys and lines without "=" are passed
      // over; keys and values lose their surrounding blanks, not inner ones.
      {"#\n# callsign = QX9BBS\n\n  \t\nversion = FBB7.0.11\nserver = WP dirserv Directory\nno key here\n"
       "  # data = /wrong\n\tcallsign\t=\t QX1BBS \r\n data=/d/ \r\nimport =  /m/mail in \t\n",
       "QX1BBS", "/d/wp/", "/m/mail in"},
      // Keys without regard to case; a later line wins; a value may hold "=".
      {"CallSign = QX1BBS\nCALLSIGN = QX2BBS.EU\nDATA = /a\ndata = /b\nIMPORT = /m/x=y\n", "QX2BBS", "/b/wp/",
       "/m/x=y"},
      // CR, CR LF and LF lines alike; the last line may lack its end.
      {"callsign = QX3BBS\rdata = /d\r\nimport = /m", "QX3BBS", "/d/wp/", "/m"},
      // Empty values are values.
      {"callsign =\ndata =\nimport =\n", "", "/wp/", ""},
      // Nothing after a byte 26 is read.
      {keys + "\x1a" "callsign = QX9BBS\n", "QX0BBS", "/var/qx/fbb/wp/", "/var/qx/fbb/mail/mail.in"},
  };
  for (const ConfigCase& c : cases) {
    resetServer();
    readConf(c.text);
    EXPECT_EQ(server().bbsCallsign, c.bbsCallsign) << c.text;
    EXPECT_EQ(server().wpDirectory, c.wpDirectory) << c.text;
    EXPECT_EQ(server().importFilePath, c.importFilePath) << c.text;
  }
}

TEST_F(BbsConfTest, AMissingKeyEndsTheRunWithAReportAnd100) {
  const struct {
    std::string text;
    const char* missing;
  } cases[] = {
      {"", "callsign"},
      {"data = /d\nimport = /m\n", "callsign"},
      {"callsign = QX0BBS\nimport = /m\n# data = /d\n", "data"},
      {"callsign = QX0BBS\ndata = /d\nimport /m\nimports = /m\n", "import"},
  };
  for (const auto& c : cases) {
    qtest::writeFile(dir_ / "fbb.conf", c.text);
    qtest::ChildResult r = qtest::runInChild([] {
      readConfiguration();
      std::fprintf(stderr, "readConfiguration returned\n");
    });
    EXPECT_EQ(r.status, 100) << c.text;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("fbb.conf"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.missing), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

TEST_F(BbsConfTest, InitSrvInTheCurrentFolderComesFirst) {
  qtest::writeFile(dir_ / "fbb.conf", "callsign = QX0BBS\ndata = /d\nimport = /m\n");
  read(config("QX1BBS", "S", "m14"));
  EXPECT_EQ(server().bbsCallsign, "QX1BBS");
  EXPECT_EQ(server().wpDirectory, "S\\WP\\");
}

TEST_F(BbsConfTest, TheFileFbbconfNamesElseTheBbssDefault) {
  const std::string named = dir_ / "elsewhere.conf";
  ::setenv("FBBCONF", named.c_str(), 1);
  EXPECT_EQ(host::bbsConfPath(), named);
  qtest::writeFile(named, "callsign = QX4BBS\ndata = /d\nimport = /m\n");
  readConfiguration();
  EXPECT_EQ(server().bbsCallsign, "QX4BBS");
  ::unsetenv("FBBCONF");
  EXPECT_EQ(host::bbsConfPath(), "/etc/ax25/fbb/fbb.conf");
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
