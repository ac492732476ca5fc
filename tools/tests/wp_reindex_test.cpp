// SPDX-License-Identifier: GPL-2.0-or-later
// wp-reindex: the built program beside the built ndxbuild, on BBS trees of its
// own, each way a run can end with its status and its one line; and the
// summary itself from ndxbuild's consoles, whole and cut at every byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tools/tests/tool_test_support.h"
#include "formats/bbs_profile.h"
#include "tools/wp_reindex/reindex.h"
#include "tools/wp_reindex/wp_folder.h"

namespace {

const std::string kBin = WP_BIN_DIR;

// Runs `program` with FBBCONF set to `conf` ("" unsets it) and PATH to `path`.
tooltest::RunResult runWith(const std::string& program, const std::vector<std::string>& args, const std::string& conf,
                            const std::string& path = "/usr/bin:/bin") {
  return wptest::runInChild([&]() {
    if (conf.empty()) {
      ::unsetenv("FBBCONF");
    } else {
      ::setenv("FBBCONF", conf.c_str(), 1);
    }
    ::setenv("PATH", path.c_str(), 1);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    return 127;
  });
}


class WpReindexRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Under qemu-user without the kernel's help (binfmt) for the processor,
    // the ndxbuild that wp-reindex starts itself cannot start.
    if (wptest::underEmulator()) GTEST_SKIP() << "wp-reindex starts ndxbuild, which the emulator does not run";
    data = dir / "bbs";
    wptest::makeDirs(data + "/wp");
    missingConf = dir / "none.conf";
  }
  void makeDatabase() {
    tooltest::RunResult r = tooltest::runProgram(kBin + "/wpgen", {"--count", "50", data + "/wp/wp.sys"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // Entries in the index ndxbuild wrote (it spells it wp_sys.ndx).
  long indexEntries() const { return static_cast<long>(tooltest::readFile(data + "/wp/wp_sys.ndx").size() / 10); }

  tooltest::TempDir dir;
  std::string data;
  std::string missingConf;
};

TEST_F(WpReindexRun, CompleteRunsSayHowManyRecordsAndHowLongAndExitZero) {
  makeDatabase();
  // The data folder comes from the argument (fbb.conf is not read: the one
  // named is missing), or from the data line of fbb.conf: keys without regard
  // to case, a later line winning, blanks around the value dropped.
  std::string conf = dir / "fbb.conf";
  tooltest::writeFile(conf, "# test\ncallsign = QX0BBS\ndata = /nowhere\nDATA  =  " + data + "/ \nimport = x\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string conf;
    std::string folder;  // as the line names it
  } cases[] = {
      {"data folder as argument", {data}, missingConf, data + "/wp"},
      {"WP folder as argument", {data + "/wp/"}, missingConf, data + "/wp"},
      {"data folder from fbb.conf", {}, conf, data + "/wp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink((data + "/wp/wp_sys.ndx").c_str());
    tooltest::RunResult r = runWith(kBin + "/wp-reindex", c.args, c.conf);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    long entries = indexEntries();
    EXPECT_GT(entries, 0);
    std::string start = "wp-reindex: " + c.folder + ": " + std::to_string(entries) + " records written in ";
    ASSERT_EQ(r.out.substr(0, start.size()), start);
    EXPECT_TRUE(std::regex_match(r.out.substr(start.size()), std::regex("[0-9]+\\.[0-9] s\n"))) << r.out;
  }
}

TEST_F(WpReindexRun, FailuresExitNonZeroWithOneLineOnStandardError) {
  // No wp.sys: ndxbuild's fatal end (its status 0) with what it could not open.
  tooltest::RunResult noDatabase = runWith(kBin + "/wp-reindex", {data}, "");
  EXPECT_EQ(noDatabase.status, 1);
  EXPECT_EQ(noDatabase.out, "");
  EXPECT_EQ(noDatabase.err, "wp-reindex: " + data + "/wp: index not rebuilt: Failure opening or accessing file (Unable to open " +
                                data + "/wp/wp.sys for reading)\n");
  EXPECT_FALSE(tooltest::fileExists(data + "/wp/wp_sys.ndx"));

  makeDatabase();
  tooltest::RunResult noConf = runWith(kBin + "/wp-reindex", {}, missingConf);
  EXPECT_EQ(noConf.status, 2);
  EXPECT_EQ(noConf.out, "");
  EXPECT_EQ(noConf.err, "wp-reindex: cannot read " + missingConf + ": error 2 (file not found)\n");
  EXPECT_FALSE(tooltest::fileExists(data + "/wp/wp_sys.ndx"));

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{data, data}, {"-x"}, {""}}) {
    tooltest::RunResult usage = runWith(kBin + "/wp-reindex", args, missingConf);
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err.rfind("usage: wp-reindex [data folder]\n", 0), 0u) << usage.err;
  }
}

TEST_F(WpReindexRun, RunsOnlyTheNdxbuildBesideItOrInUsrBin) {
  // wp-reindex alone in a folder, a program called ndxbuild first on PATH:
  // that one never runs, whatever /usr/bin holds.
  makeDatabase();
  std::string alone = dir / "alone";
  std::string decoy = dir / "decoy";
  wptest::makeDirs(alone);
  wptest::makeDirs(decoy);
  ASSERT_TRUE(wptest::copyExecutable(kBin + "/wp-reindex", alone + "/wp-reindex"));
  tooltest::writeFile(decoy + "/ndxbuild", "#!/bin/sh\ntouch " + dir / "decoy-ran" + "\nexit 1\n");
  ::chmod((decoy + "/ndxbuild").c_str(), 0755);
  tooltest::RunResult r = runWith(alone + "/wp-reindex", {data}, missingConf, decoy + ":/usr/bin:/bin");
  EXPECT_FALSE(tooltest::fileExists(dir / "decoy-ran"));
  if (!tooltest::fileExists("/usr/bin/ndxbuild")) {
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "wp-reindex: cannot start /usr/bin/ndxbuild: No such file or directory\n");
  }
}

TEST(WpReindexFolder, IsTheDataFolderAndItsWpFolder) {
  struct Case {
    const char* data;
    const formats::BbsProfile* bbs;
    const char* wpFolder;
  } cases[] = {
      {"/var/ax25/fbb", &formats::kLinuxBbs, "/var/ax25/fbb/wp"},
      {"/var/ax25/fbb//", &formats::kLinuxBbs, "/var/ax25/fbb/wp"},
      {"/", &formats::kLinuxBbs, "/wp"},
      {"data", &formats::kLinuxBbs, "data/wp"},
      // init.srv's system folder, as the server makes its WP folder.
      {"C:\\FBB\\SYSTEM", &formats::kDosBbs, "C:\\FBB\\SYSTEM\\WP"},
      {"C:\\FBB\\SYSTEM\\", &formats::kDosBbs, "C:\\FBB\\SYSTEM\\WP"},
      {"C:/FBB/SYSTEM/", &formats::kDosBbs, "C:/FBB/SYSTEM\\WP"},
      {"C:\\", &formats::kDosBbs, "C:\\WP"},
  };
  for (const Case& c : cases) EXPECT_EQ(wp_reindex::wpFolderOf(c.data, *c.bbs), c.wpFolder) << c.data;
}

// An argument that holds wp.sys is the WP folder itself (in any spelling of
// the name); any other is a data folder.
TEST(WpReindexFolder, AnArgumentHoldingWpSysIsTheWpFolder) {
  tooltest::TempDir dir;
  std::string data = dir / "bbs";
  wptest::makeDirs(data + "/wp");
  tooltest::writeFile(data + "/wp/WP.SYS", "");
  EXPECT_EQ(wp_reindex::wpFolderOfArgument(data, formats::kLinuxBbs), data + "/wp");
  EXPECT_EQ(wp_reindex::wpFolderOfArgument(data + "/", formats::kLinuxBbs), data + "/wp");
  EXPECT_EQ(wp_reindex::wpFolderOfArgument(data + "/wp", formats::kLinuxBbs), data + "/wp");
  EXPECT_EQ(wp_reindex::wpFolderOfArgument(data + "/wp//", formats::kLinuxBbs), data + "/wp");
}

TEST(WpReindexSummary, TellsEachEndOfNdxbuild) {
  const std::string banner = "\n\nNDXBUILD.EXE version 0.2\nPELVANE WP Index program for all WP records.\n";
  const std::string reading = "\n\nReading  W\\WP.SYS\n   100\r   200\r   250\n";
  struct Case {
    const char* what;
    std::string console;
    wp_reindex::BuilderEnd end;
    std::string line;
    int status;
  } cases[] = {
      {"complete", banner + reading + "Writing  W\\WP_SYS.NDX\n\n\nSorting A\rSorting A   250\n\nTotal records written 250\n",
       {true, 1}, "wp-reindex: /w/wp: 250 records written in 1.5 s\n", 0},
      {"complete, no count seen", banner, {true, 1}, "wp-reindex: /w/wp: index written in 1.5 s\n", 0},
      {"cannot open", banner + "Unable to open W\\WP.SYS for reading\nFailure opening or accessing file\n", {true, 0},
       "wp-reindex: /w/wp: index not rebuilt: Failure opening or accessing file (Unable to open W\\WP.SYS for reading)\n",
       1},
      {"out of memory amid the progress", banner + reading + "   300\r\n\nOut of memory\n\n", {true, 0},
       "wp-reindex: /w/wp: index not rebuilt: Out of memory\n", 1},
      {"block store", banner + "Could not initialize virtual memory manager.\n", {true, 255},
       "wp-reindex: /w/wp: index not rebuilt: Could not initialize virtual memory manager.\n", 1},
      {"fatal line without its end", banner + "Unable to load block", {true, 0},
       "wp-reindex: /w/wp: index not rebuilt: Unable to load block\n", 1},
      {"killed", banner + reading, {false, 9}, "wp-reindex: /w/wp: index not rebuilt: ndxbuild ended by signal 9\n", 1},
      {"silent", "", {true, 0}, "wp-reindex: /w/wp: index not rebuilt: ndxbuild ended with status 0\n", 1},
      {"a count without status 1", banner + "Total records written 5\n", {true, 3},
       "wp-reindex: /w/wp: index not rebuilt: Total records written 5\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whole, and a byte at a time as a pipe may hand it over.
    for (size_t piece : {c.console.size() + 1, size_t{1}}) {
      wp_reindex::BuilderConsole console;
      for (size_t at = 0; at < c.console.size(); at += piece) {
        wp_reindex::takeConsole(console, std::string_view(c.console).substr(at, piece));
      }
      wp_reindex::endConsole(console);
      wp_reindex::Summary s = wp_reindex::summarize("/w/wp", c.end, console, 1.5);
      EXPECT_EQ(s.line, c.line);
      EXPECT_EQ(s.status, c.status);
      EXPECT_EQ(s.toError, c.status != 0);
    }
  }
}

// Each byte below 32 and DEL shows as "?", every other byte as it is, in the
// folder and in both lines taken from the console (which hold no CR or LF:
// those end its lines).
TEST(WpReindexSummary, ShowsControlBytesAsQuestionMarks) {
  std::string folder, folderShown, line, lineShown;
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const char shown = b < 32 || b == 127 ? '?' : c;
    folder += c;
    folderShown += shown;
    if (c == '\r' || c == '\n') continue;
    line += c;
    lineShown += shown;
  }
  wp_reindex::BuilderConsole console;
  wp_reindex::takeConsole(console, "Unable to open " + line + "\n" + line + "\n");
  wp_reindex::endConsole(console);
  EXPECT_EQ(wp_reindex::summarize(folder, {true, 0}, console, 0).line,
            "wp-reindex: " + folderShown + ": index not rebuilt: " + lineShown + " (Unable to open " + lineShown + ")\n");
  EXPECT_EQ(wp_reindex::summarize(folder, {true, 1}, wp_reindex::BuilderConsole{}, 0).line,
            "wp-reindex: " + folderShown + ": index written in 0.0 s\n");
}

}  // namespace
