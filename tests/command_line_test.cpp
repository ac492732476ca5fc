// SPDX-License-Identifier: GPL-2.0-or-later
// --help and --version on every installed program: status 0, the usage or the
// package's one version on standard output; and the names beside them (other
// spellings, the options after a first argument) still taken as the file,
// folder or argument they always were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ndxbuild_expect.h"
#include "tests/test_support.h"

namespace {

const std::string kBin = WP_BIN_DIR;

struct Program {
  const char* name;
  const char* usageStart;  // the first line of --help
};

const std::vector<Program>& programs() {
  static const std::vector<Program> all = {
      {"ndxbuild", "usage: ndxbuild <WP directory>\n"},
      {"dirserv", "usage: dirserv <message file>\n"},
      {"wpdump", "usage: wpdump "},
      {"wp-reindex", "usage: wp-reindex "},
  };
  return all;
}

std::string versionText(const std::string& program) {
  return program + " (wpservice) " + WP_PACKAGE_VERSION +
         "\nLicence: GPL-2.0-or-later (the GNU GPL, version 2 or any later version); no warranty.\n";
}

TEST(CommandLine, HelpAndVersionOnEveryProgram) {
  wptest::TempDir dir;
  wptest::ChildOptions inDir;
  inDir.workingDirectory = dir.path();
  for (const Program& p : programs()) {
    SCOPED_TRACE(p.name);
    wptest::ChildResult help = wptest::runProgram(kBin + "/" + p.name, {"--help"}, inDir);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(p.usageStart, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    wptest::ChildResult version = wptest::runProgram(kBin + "/" + p.name, {"--version"}, inDir);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, versionText(p.name));
    EXPECT_EQ(version.err, "");
    // Nothing was read or made where they ran.
    EXPECT_TRUE(wptest::listFolder(dir.path()).empty());
  }
}

TEST(CommandLine, TheBuilderTakesEveryOtherNameAsItsWpDirectory) {
  wptest::TempDir dir;
  wptest::ChildOptions inDir;
  inDir.workingDirectory = dir.path();
  const std::string failure = "Failure opening or accessing file\n";
  for (const char* name : {"-h", "-V", "--HELP", "--Version", "--help=", "--version2", "help"}) {
    SCOPED_TRACE(name);
    wptest::ChildResult r = wptest::runProgram(kBin + "/ndxbuild", {name}, inDir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(ndxexpect::banner(), 0), 0u) << r.out;
    ASSERT_GE(r.out.size(), failure.size());
    EXPECT_EQ(r.out.substr(r.out.size() - failure.size()), failure) << r.out;
  }
  // The options count as the first argument only: after a folder they are
  // ignored, as every further argument is.
  wptest::makeDirs(dir / "wp");
  ASSERT_TRUE(wptest::writeFile(dir / "wp/wp.sys", ""));
  for (const char* option : {"--help", "--version"}) {
    wptest::ChildResult r = wptest::runProgram(kBin + "/ndxbuild", {dir / "wp", option});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out.rfind(ndxexpect::banner(), 0), 0u) << r.out;
    EXPECT_TRUE(wptest::fileExists(dir / "wp/wp_sys.ndx") || wptest::fileExists(dir / "wp/WP_SYS.NDX"));
  }
  // And without any argument, the usage text as it always was.
  wptest::ChildResult usage = wptest::runProgram(kBin + "/ndxbuild", {}, inDir);
  EXPECT_EQ(usage.status, 0);
  EXPECT_EQ(usage.out, ndxexpect::usage());
}

TEST(CommandLine, TheServerTakesEveryOtherFirstWordAsItsMessageFile) {
  wptest::TempDir dir;
  wptest::ChildOptions inDir;
  inDir.workingDirectory = dir.path();
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the message file the failure report names
  };
  const std::vector<Case> cases = {
      {{"-h"}, "-h"},
      {{"-V"}, "-V"},
      {{"--HELP"}, "--HELP"},
      {{"--help=x"}, "--help=x"},
      {{"--versions"}, "--versions"},
      {{"missing.msg", "--help"}, "missing.msg"},
      {{"missing.msg", "--version"}, "missing.msg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    wptest::ChildResult r = wptest::runProgram(kBin + "/dirserv", c.args, inDir);
    EXPECT_EQ(r.status, 2);  // file not found, before the configuration is read
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // The first word decides, as for a message file: further words are ignored.
  wptest::ChildResult help = wptest::runProgram(kBin + "/dirserv", {"--version", "missing.msg"}, inDir);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, versionText("dirserv"));
  EXPECT_TRUE(wptest::listFolder(dir.path()).empty());
  // Without an argument, the banner with the identification the replies carry.
  wptest::ChildResult banner = wptest::runProgram(kBin + "/dirserv", {}, inDir);
  EXPECT_EQ(banner.status, 0);
  EXPECT_EQ(banner.out.rfind("DIRSERV 1.7 - WP server for the BBS\n\n", 0), 0u) << banner.out;
}

TEST(CommandLine, TheToolsRefuseOtherSpellingsAsBefore) {
  for (const char* name : {"-V", "--Version", "--versions"}) {
    SCOPED_TRACE(name);
    wptest::ChildResult dump = wptest::runProgram(kBin + "/wpdump", {name});
    EXPECT_EQ(dump.status, 2);
    EXPECT_EQ(dump.out, "");
    EXPECT_EQ(dump.err.rfind(std::string("wpdump: unknown option ") + name + "\n", 0), 0u) << dump.err;
    wptest::ChildResult reindex = wptest::runProgram(kBin + "/wp-reindex", {name});
    EXPECT_EQ(reindex.status, 2);
    EXPECT_EQ(reindex.err.rfind("usage: wp-reindex ", 0), 0u) << reindex.err;
  }
  // wp-reindex takes one argument: an option beside another is wrong usage.
  wptest::ChildResult two = wptest::runProgram(kBin + "/wp-reindex", {"--version", "x"});
  EXPECT_EQ(two.status, 2);
  EXPECT_EQ(two.out, "");
}

#if WP_POSIX_HOST  // the source tree's files, named as the Linux build sees them
// One version: CMake's project version (which the programs show), the Debian
// package's (debian/changelog) and the latest of NEWS.
TEST(CommandLine, ThePackageAndNewsCarryTheProgramsVersion) {
  const std::string source = WP_SOURCE_DIR;
  const std::string changelog = wptest::readFile(source + "/debian/changelog");
  EXPECT_EQ(changelog.rfind(std::string("wpservice (") + WP_PACKAGE_VERSION + ") ", 0), 0u)
      << changelog.substr(0, changelog.find('\n'));
  const std::string news = wptest::readFile(source + "/NEWS");
  const size_t heading = news.find("\n## ");
  ASSERT_NE(heading, std::string::npos);
  EXPECT_EQ(news.compare(heading + 4, std::string(WP_PACKAGE_VERSION).size() + 1, std::string(WP_PACKAGE_VERSION) + " "),
            0)
      << news.substr(heading + 1, news.find('\n', heading + 1) - heading - 1);
}
#endif

}  // namespace
