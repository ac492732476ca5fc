// SPDX-License-Identifier: GPL-2.0-or-later
// init.srv and fbb.conf: which lines count, what is taken from them, and the
// ends of a run without a usable configuration, beside either BBS.
#include "dirserv/bbs/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dirserv/bbs/bbs_conf.h"
#include "dirserv/bbs/wp_database.h"
#include "dirserv/dirserv.h"
#include "formats/bbs_profile.h"
#include "host/file.h"
#include "host/speaker.h"
#include "tests/test_support.h"

namespace dirserv {
namespace {

// A reading's configuration, none also on a failure, which goes to `failure`.
std::optional<Config> configOf(const Result<std::optional<Config>>& read, Failure& failure) {
  failure = read.failed() ? read.failure() : Failure{};
  return read.failed() ? std::nullopt : *read;
}

// A reading of fbb.conf's status: 0, or the DOS number of its failure.
int statusOf(const Result<BbsConf>& read) { return read.failure().code; }

// Fourteen configuration lines in CR LF form, with `first`, `fifth` and
// `fourteenth` in their places.
std::string config(const std::string& first, const std::string& fifth, const std::string& fourteenth) {
  std::string text = first + "\r\n";
  for (int n = 2; n <= 13; ++n) text += (n == 5 ? fifth : "line" + std::to_string(n)) + "\r\n";
  return text + fourteenth + "\r\n";
}

// A machine whose root holds a \fbb\init.srv would answer in place of the
// test's missing files.
bool machineHasRootInitSrv() {
  std::error_code ec;
  return std::filesystem::exists("/fbb/init.srv", ec);
}

// Runs in a folder of its own, current while it lasts, so that "init.srv"
// is the test's.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code ec;
    home_ = std::filesystem::current_path(ec);
    std::filesystem::current_path(dir_.path(), ec);
    ASSERT_FALSE(ec) << ec.message();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::current_path(home_, ec);
  }

  // The configuration the profile's server reads, with FBBCONF naming the
  // test's fbb.conf (missing unless a test writes it); a failure or none
  // fails the test.
  Config read(const formats::BbsProfile& profile = formats::kDosBbs) {
    Failure failure;
    std::optional<Config> config = configOf(readConfiguration(profile, fbbConf()), failure);
    EXPECT_FALSE(failure.failed()) << failureReport(failure);
    EXPECT_TRUE(config.has_value());
    return config.value_or(Config{});
  }
  Config read(const std::string& text, const formats::BbsProfile& profile = formats::kDosBbs) {
    wptest::writeFile(dir_ / "init.srv", text);
    return read(profile);
  }
  std::string fbbConf() const { return dir_ / "fbb.conf"; }

  wptest::TempDir dir_;
  std::filesystem::path home_;
};

struct ConfigCase {
  std::string text;
  const char* bbsCallsign;
  const char* wpDirectory;
  const char* importFilePath;
};

void expectValues(const Config& got, const ConfigCase& c, const std::string& where) {
  EXPECT_EQ(got.bbsCallsign, c.bbsCallsign) << where;
  EXPECT_EQ(got.wpDirectory, c.wpDirectory) << where;
  EXPECT_EQ(got.importFilePath, c.importFilePath) << where;
}

TEST_F(ConfigTest, ValuesFromLines1_5And14) {
  const ConfigCase cases[] = {
      {config("Q6FBB.FRA.EU", "C:\\FBB\\SYSTEM", "C:\\FBB\\MAIL\\MAIL.IN"), "Q6FBB", "C:\\FBB\\SYSTEM\\WP\\",
       "C:\\FBB\\MAIL\\MAIL.IN"},
      // The path lines keep their leading blanks and lose their trailing
      // blanks and tabs; other lines are taken whole.
      {config("Q6FBB", "C:\\FBB\\SYSTEM\\", " mail.in "), "Q6FBB", "C:\\FBB\\SYSTEM\\WP\\", " mail.in"},
      {config("Q6FBB.", " D:\\x ", "m"), "Q6FBB", " D:\\x\\WP\\", "m"},
      {config("Q6FBB \t", "C:\\FBB\\SYSTEM \t\t ", "C:\\FBB\\MAIL\\MAIL.IN\t "), "Q6FBB \t",
       "C:\\FBB\\SYSTEM\\WP\\", "C:\\FBB\\MAIL\\MAIL.IN"},
      {config("Q6FBB", "C:\\FBB\\SYSTEM\\  ", "m"), "Q6FBB", "C:\\FBB\\SYSTEM\\WP\\", "m"},
      {config("Q6FBB", " \t ", " "), "Q6FBB", "\\WP\\", ""},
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
  for (const formats::BbsProfile* profile : {&formats::kDosBbs, &formats::kLinuxBbs}) {
    for (const ConfigCase& c : cases) {
      expectValues(read(c.text, *profile), c, std::string(profile->name) + " " + c.text);
    }
  }
}

TEST_F(ConfigTest, ABareLfEndsALineBesideTheLinuxBbsOnly) {
  const std::string text = "A\nB\r\n" + config("Q6FBB", "S", "m").substr(7);
  Config onLinux = read(text, formats::kLinuxBbs);
  EXPECT_EQ(onLinux.bbsCallsign, "A");
  EXPECT_EQ(onLinux.wpDirectory, "line4\\WP\\");
  EXPECT_EQ(onLinux.importFilePath, "line13");
  Config onDos = read(text, formats::kDosBbs);
  EXPECT_EQ(onDos.bbsCallsign, "A\nB");
  EXPECT_EQ(onDos.wpDirectory, "S\\WP\\");
}

TEST_F(ConfigTest, LongLinesAreCutAt255) {
  Config got = read(config(std::string(300, 'C'), std::string(300, 'S'), std::string(300, 'M')));
  EXPECT_EQ(got.bbsCallsign, std::string(255, 'C'));
  EXPECT_EQ(got.importFilePath, std::string(255, 'M'));
  // The folder and the paths made from it are texts of 255 characters too.
  EXPECT_EQ(got.wpDirectory, std::string(255, 'S'));
  got = read(config("C", std::string(250, 'S'), "M"));
  EXPECT_EQ(got.wpDirectory, std::string(250, 'S') + "\\WP\\");
  WpFiles wp = wpFilesIn(got.wpDirectory, formats::kDosBbs);
  EXPECT_EQ(wp.wpSys, std::string(250, 'S') + "\\WP\\w");
  EXPECT_EQ(wp.index, std::string(250, 'S') + "\\WP\\w");
  EXPECT_EQ(wp.updates, std::string(250, 'S') + "\\WP\\f");
  got = read(config("C", std::string(252, 'S'), "M"));
  EXPECT_EQ(got.wpDirectory, std::string(252, 'S') + "\\WP");
}

TEST_F(ConfigTest, FewerThanFourteenLinesAreAFailedReadSayingWhichLine) {
  const std::string full = config("Q6FBB", "S", "m");
  for (int lines : {0, 1, 4, 5, 13}) {
    std::string text;
    size_t at = 0;
    for (int n = 0; n < lines; ++n) {
      size_t end = full.find("\r\n", at) + 2;
      text += full.substr(at, end - at) + "# comment\r\n\r\n";
      at = end;
    }
    wptest::writeFile(dir_ / "init.srv", text);
    Failure failure;
    EXPECT_FALSE(configOf(readConfiguration(formats::kDosBbs, ""), failure).has_value()) << lines;
    EXPECT_EQ(failure.code, 100) << lines;
    EXPECT_EQ(failure.file, "init.srv");
    const std::string report = failureReport(failure);
    EXPECT_NE(report.find("line " + std::to_string(lines + 1)), std::string::npos) << report;
    EXPECT_EQ(report.find('\n'), report.size() - 1) << "one line: " << report;
  }
}

// fbb.conf, read when neither init.srv opens: "keyword = value" lines.
class BbsConfTest : public ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    if (machineHasRootInitSrv()) GTEST_SKIP() << "this machine has a \\fbb\\init.srv";
  }
  Config readConf(const std::string& text) {
    wptest::writeFile(fbbConf(), text);
    return read(formats::kLinuxBbs);
  }
};

TEST_F(BbsConfTest, ValuesFromCallsignDataAndImport) {
  const std::string keys = "callsign = QX0BBS.#TST.FRA.EU\ndata = /var/qx/fbb\nimport = /var/qx/fbb/mail/mail.in\n";
  const ConfigCase cases[] = {
      {keys, "QX0BBS", "/var/qx/fbb/wp/", "/var/qx/fbb/mail/mail.in"},
      // Comments, blank lines, unknown keys and lines without "=" are passed
      // over; keys and values lose their surrounding blanks, not inner ones.
      {"#\n# callsign = QX9BBS\n\n  \t\nversion = FBB7.0.11\nserver = WP dirserv Directory\nno key here\n"
       "  # data = /wrong\n\tcallsign\t=\t QX1BBS \r\n data=/d/ \r\nimport =  /m/mail in \t\ndata /no\n",
       "QX1BBS", "/d/wp/", "/m/mail in"},
      // Keys without regard to case; a later line wins; a value may hold "=".
      {"CallSign = QX1BBS\nCALLSIGN = QX2BBS.EU\nDATA = /a\ndata = /b\nIMPORT = /m/x=y\n", "QX2BBS", "/b/wp/",
       "/m/x=y"},
      // A key is known by its first four letters, however it goes on.
      {"call = QX3BBS.ABC\nData = /d\nimpo = /m\n", "QX3BBS", "/d/wp/", "/m"},
      {"CALLS = QX4BBS\ndatadir = /d\nimportfile = /m\n", "QX4BBS", "/d/wp/", "/m"},
      {"callsign = QX5BBS\ncall = QX6BBS\ndata = /a\ndatabase = /b\n", "QX6BBS", "/b/wp/",
       "/var/ax25/fbb/mail/mail.in"},
      // Shorter keys are others: "cal" is not "call", "dat" not "data".
      {"callsign = QX7BBS\ncal = QX8BBS\nc = QX8BBS\ndat = /d\nimp = /m\n", "QX7BBS", "/var/ax25/fbb/wp/",
       "/var/ax25/fbb/mail/mail.in"},
      // CR, CR LF and LF lines alike; the last line may lack its end.
      {"callsign = QX3BBS\rdata = /d\r\nimport = /m", "QX3BBS", "/d/wp/", "/m"},
      // Empty values of data and import are values, not the defaults.
      {"callsign = QX0BBS\ndata =\nimport =\n", "QX0BBS", "/wp/", ""},
      // Nothing after a byte 26 is read.
      {keys + "\x1a" "callsign = QX9BBS\n", "QX0BBS", "/var/qx/fbb/wp/", "/var/qx/fbb/mail/mail.in"},
  };
  for (const ConfigCase& c : cases) expectValues(readConf(c.text), c, c.text);
}

// The BBS runs on a fbb.conf that gives only its callsign, taking its own
// defaults for the rest; the import file's is fixed, not under `data`.
TEST_F(BbsConfTest, MissingDataAndImportTakeTheBbssDefaults) {
  // The shape of the minimal sample the BBS's package ships, values changed.
  const std::string minimal =
      "#\n# FBB Set-up file\n#\nversion = FBB7.0.11\n\n# Callsign of BBS\ncallsign = QX0BBS.QXAB.QXC.EU\n\n"
      "# SSID of BBS\nssid = 1\n\n# Qra Locator of BBS\nqraloc = JN00AA\n\n# Qth of BBS\ncity = Qtown\n\n"
      "# First name of SYSOP\nname = Sysop\n\n# Callsign of SYSOP\nsysop = QX0SYS\n\n#\n# End of fbb.conf file\n#\n";
  const ConfigCase cases[] = {
      {minimal, "QX0BBS", "/var/ax25/fbb/wp/", "/var/ax25/fbb/mail/mail.in"},
      {"callsign = QX0BBS\ndata = /srv/bbs\n", "QX0BBS", "/srv/bbs/wp/", "/var/ax25/fbb/mail/mail.in"},
      {"import = /m/in\ncallsign = QX0BBS\n", "QX0BBS", "/var/ax25/fbb/wp/", "/m/in"},
  };
  for (const ConfigCase& c : cases) expectValues(readConf(c.text), c, c.text);
}

TEST_F(BbsConfTest, AMissingCallsignIsAFailedReadOfFbbConf) {
  const std::string cases[] = {
      "",
      "data = /d\nimport = /m\n",
      "# callsign = QX0BBS\ncal = QX0BBS\ncallsign QX0BBS\nsysop = QX0SYS\n",
      // An empty callsign is none: a reply from " @ " helps nobody. A later line wins.
      "callsign =\ndata = /d\nimport = /m\n",
      "callsign = QX0BBS\ncallsign =  \t\n",
  };
  for (const std::string& text : cases) {
    wptest::writeFile(fbbConf(), text);
    Failure failure;
    EXPECT_FALSE(configOf(readConfiguration(formats::kLinuxBbs, fbbConf()), failure).has_value()) << text;
    EXPECT_EQ(failure.code, 100) << text;
    EXPECT_EQ(failure.file, fbbConf());
    const std::string report = failureReport(failure);
    EXPECT_NE(report.find("callsign"), std::string::npos) << report;
    EXPECT_EQ(report.find('\n'), report.size() - 1) << "one line: " << report;
  }
}

// The reading on its own, as another tool takes it: values as written,
// defaults applied, and the error of a file that does not open.
TEST(ReadBbsConfTest, FillsTheValuesOrGivesTheOpenError) {
  wptest::TempDir dir;
  EXPECT_EQ(statusOf(readBbsConf(dir / "none.conf", formats::kLinuxBbs)), 2);
  BbsConf conf;
  wptest::writeFile(dir / "fbb.conf", "callsign = QX0BBS.#NCA.CA.USA.NOAM\r\n");
  Result<BbsConf> read = readBbsConf(dir / "fbb.conf", formats::kLinuxBbs);
  ASSERT_EQ(statusOf(read), 0);
  conf = *read;
  EXPECT_TRUE(conf.hasCallsign);
  EXPECT_EQ(conf.callsign, "QX0BBS.#NCA.CA.USA.NOAM");
  EXPECT_EQ(conf.data, "/var/ax25/fbb");
  EXPECT_EQ(conf.import, "/var/ax25/fbb/mail/mail.in");
  wptest::writeFile(dir / "fbb.conf", "data = /d\r\n");
  read = readBbsConf(dir / "fbb.conf", formats::kLinuxBbs);
  ASSERT_EQ(statusOf(read), 0);
  conf = *read;
  EXPECT_FALSE(conf.hasCallsign);
  EXPECT_EQ(conf.callsign, "");
  EXPECT_EQ(conf.data, "/d");
}

TEST_F(BbsConfTest, InitSrvInTheCurrentFolderComesFirst) {
  wptest::writeFile(fbbConf(), "callsign = QX0BBS\ndata = /d\nimport = /m\n");
  Config got = read(config("QX1BBS", "S", "m14"), formats::kLinuxBbs);
  EXPECT_EQ(got.bbsCallsign, "QX1BBS");
  EXPECT_EQ(got.wpDirectory, "S\\WP\\");
}

// The BBS for DOS and Windows has no fbb.conf: without init.srv there is no
// configuration, whatever lies where FBBCONF points.
TEST_F(BbsConfTest, TheDosBbsReadsNoFbbConf) {
  wptest::writeFile(fbbConf(), "callsign = QX0BBS\ndata = /d\nimport = /m\n");
  Failure failure;
  EXPECT_FALSE(configOf(readConfiguration(formats::kDosBbs, fbbConf()), failure).has_value());
  EXPECT_FALSE(failure.failed());
  EXPECT_TRUE(configOf(readConfiguration(formats::kLinuxBbs, fbbConf()), failure).has_value());
}

TEST(FbbConfPathTest, TheFileFbbconfNamesElseTheBbssDefault) {
  struct Case {
    const formats::BbsProfile* profile;
    const char* variable;
    const char* path;
  } cases[] = {
      {&formats::kLinuxBbs, "/srv/elsewhere.conf", "/srv/elsewhere.conf"},
      {&formats::kLinuxBbs, "", "/etc/ax25/fbb/fbb.conf"},
      {&formats::kDosBbs, "/srv/elsewhere.conf", ""},
      {&formats::kDosBbs, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formats::fbbConfPath(*c.profile, c.variable), c.path) << c.profile->name << " " << c.variable;
  }
}

TEST_F(ConfigTest, NoConfigurationFileIsNoneAndNoFailure) {
  if (machineHasRootInitSrv()) GTEST_SKIP() << "this machine has a \\fbb\\init.srv";
  for (const formats::BbsProfile* profile : {&formats::kDosBbs, &formats::kLinuxBbs}) {
    Failure failure;
    EXPECT_FALSE(configOf(readConfiguration(*profile, fbbConf()), failure).has_value()) << profile->name;
    EXPECT_FALSE(failure.failed()) << profile->name;
    // An init.srv that cannot be opened as a file falls back like a missing one.
    wptest::makeDirs(dir_ / "init.srv");
    EXPECT_FALSE(configOf(readConfiguration(*profile, fbbConf()), failure).has_value()) << profile->name;
    EXPECT_FALSE(failure.failed()) << profile->name;
  }
}

// The run without a configuration: the two-tone alarm, status 0, nothing on
// the console, and the message left for the sysop.
TEST_F(ConfigTest, NoConfigurationFileSoundsTheAlarmAndEndsWithZero) {
  if (machineHasRootInitSrv()) GTEST_SKIP() << "this machine has a \\fbb\\init.srv";
  wptest::writeFile(dir_ / "msg.txt", "SP WP < Q1XYZ\r\nquery\r\nQ1AA\r\n");
  char program[] = "dirserv";
  char arg[] = "msg.txt";
  char* argv[] = {program, arg, nullptr};
  const size_t before = host::speakerRequests().size();
  EXPECT_EQ(runDirserv(2, argv, formats::kLinuxBbs, fbbConf()), 0);
  host::closeAllFiles();  // the message file, as the end of the process would
  std::string tones;
  for (size_t i = before; i < host::speakerRequests().size(); ++i) {
    const host::Tone& t = host::speakerRequests()[i];
    tones += std::to_string(t.hertz) + "/" + std::to_string(t.milliseconds) + " ";
  }
  EXPECT_EQ(tones, "220/200 110/400 0/0 ");
  EXPECT_TRUE(wptest::fileExists(dir_ / "msg.txt"));
}

}  // namespace
}  // namespace dirserv
