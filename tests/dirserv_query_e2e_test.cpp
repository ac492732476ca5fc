// SPDX-License-Identifier: GPL-2.0-or-later
// The server's query mode run as the BBS runs it: the dirserv binary started in
// a BBS tree made here (init.srv in the current folder, SYSTEM\WP\wp.sys and its
// index), with a message file as its argument, and the reply read back from
// the import file byte for byte; and what a run leaves besides: the message
// file deleted after every ordinary end, the import file's lock honoured and
// removed, and the import file exactly as it was after every failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "dirserv/message/ham_forms.h"
#include "formats/bbs_profile.h"
#include "tests/test_support.h"
#include "tests/wp_bytes.h"
#if WP_POSIX_HOST
#include <grp.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using wpbytes::Station;

const std::string kDirserv = std::string(WP_BIN_DIR) + "/dirserv";
const std::string kNdxbuild = std::string(WP_BIN_DIR) + "/ndxbuild";
const std::string kWpReindex = std::string(WP_BIN_DIR) + "/wp-reindex";

// The stations of the tree, in index order (record i is entry i).
const std::vector<Station> kStations = {
    {"Q0ABC", "Q0BBS.GBR.EU", "Bob", "SW1A", "London"},
    {"Q1AA", "Q9BBS.MA.USA.NOAM", "Al", "02134", "Boston"},
    {"Q1AB", "Q1BBS.NH.USA.NOAM", "", "", ""},
    {"Q1AC", "", "Gone", "1", "Nowhere"},  // no home BBS: shown as not found
    {"Q1ACDEF", "Q1BBS", "Seven", "03000", "Concord"},
    {"Q2XY", "Q2BBS", "Xavier", "10001", "New York", 946684800},
};

// Stations with callsigns no station holds, in index order.
const std::vector<Station> kQStations = {
    {"QX0BBS", "QX0BBS.#NCA.CA.USA.NOAM", "Sam", "94100", "Springfield"},
    {"QX1ABC", "QX1BBS.#NCA.CA.USA.NOAM", "Jean", "94000", "Springfield"},
    {"QX1ABD", "QX1BBS.#NCA.CA.USA.NOAM", "Marie", "94011", "Lakeside"},
    {"QX2DEF", "QX0BBS", "Ana", "94301", "Riverton"},
};

// How a run is started.
struct RunOptions {
  bool unprivileged = false;  // as nobody, when we are root
  long openFileLimit = -1;    // RLIMIT_NOFILE
  long fileSizeLimit = -1;    // RLIMIT_FSIZE, with SIGXFSZ at its default
  std::string program;        // the server to run, when not the built one
};

class QueryE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wptest::makeDirs(dir_ / "system/wp");
    wptest::makeDirs(dir_ / "mail");
    writeConfig(wpbytes::dosPath(dir_ / "SYSTEM"), wpbytes::dosPath(dir_ / "MAIL/MAIL.IN"));
    useStations(kStations);
    importPath_ = dir_ / "mail/MAIL.IN";
  }

  void writeConfig(const std::string& systemFolder, const std::string& importFile,
                   const std::string& bbs = "Q6FBB.FRA.EU") {
    std::string text = "# BBS configuration\r\n#\r\n" + bbs + "\r\n";
    for (int n = 2; n <= 13; ++n) {
      text += n == 5 ? systemFolder : "value" + std::to_string(n);
      text += "\r\n";
      if (n == 7) text += "\r\n# more\r\n";
    }
    text += importFile + "\r\n";
    wptest::writeFile(dir_ / "init.srv", text);
  }

  void useStations(const std::vector<Station>& stations) {
    wptest::writeFile(dir_ / "system/wp/wp.sys", wpbytes::wpSysBytes(stations));
    wptest::writeFile(dir_ / "system/wp/wp_sys.ndx", wpbytes::indexOf(stations));
  }

  // wp.sys of these stations and its index as the index builder makes it,
  // the way a sysop sets up the WP directory.
  void buildIndexOf(const std::vector<Station>& stations) {
    wptest::writeFile(dir_ / "system/wp/wp.sys", wpbytes::wpSysBytes(stations));
    wptest::removeTree(dir_ / "system/wp/wp_sys.ndx");
    wptest::ChildResult built = wptest::runProgram(kNdxbuild, {dir_ / "system/wp"});
    ASSERT_EQ(built.status, 1) << built.out;
  }

  // The message every run is handed: written afresh before each, since a run
  // that ends well deletes it.
  void writeMessage(const std::string& body, const std::string& subject = "query") {
    message_ = header_ + "\r\n" + subject + "\r\n" + body;
    wptest::writeFile(messagePath(), message_);
  }

  // The tree with callsigns no station holds: the BBS QX0BBS, the stations of
  // kQStations, messages from QX1XYZ.
  void useQCalls() {
    writeConfig(wpbytes::dosPath(dir_ / "SYSTEM"), wpbytes::dosPath(dir_ / "MAIL/MAIL.IN"), "QX0BBS.#NCA.CA.USA.NOAM");
    useStations(kQStations);
    header_ = "SP WP @ QX0BBS < QX1XYZ";
  }

  std::string messagePath() { return dir_ / "msg.txt"; }
  // The lock of MAIL.IN as the host's BBS spells it.
  std::string lockPath() { return dir_ / (formats::ownBbsProfile().lockCaseFollowsName ? "mail/MAIL.LCK" : "mail/MAIL.lck"); }

  // Runs the server in the tree with `args` (default: the message file).
  wptest::ChildResult run(std::vector<std::string> args = {"msg.txt"}, const RunOptions& options = {}) {
    if (!message_.empty()) wptest::writeFile(messagePath(), message_);
#if !WP_POSIX_HOST  // no limits nor users to change here: the program as the BBS starts it
    wptest::ChildOptions inTree;
    inTree.workingDirectory = dir_.path();
    return wptest::runProgram(options.program.empty() ? kDirserv : options.program, args, inTree);
#else
    return wptest::runInChild([&]() -> int {
      if (::chdir(dir_.path().c_str()) != 0) ::_exit(120);
      ::close_range(3, ~0u, 0);  // only what the server opens itself counts against the limits
      if (options.fileSizeLimit >= 0) {
        // SIGXFSZ keeps its default: the server itself must turn it into a failed write.
        std::signal(SIGXFSZ, SIG_DFL);
        rlim_t n = static_cast<rlim_t>(options.fileSizeLimit);
        struct rlimit rl = {n, n};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(121);
      }
      if (options.openFileLimit >= 0) {
        // A leak check at exit needs files of its own, which the limit denies.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string opts = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
        ::setenv("ASAN_OPTIONS", opts.c_str(), 1);
        rlim_t n = static_cast<rlim_t>(options.openFileLimit);
        struct rlimit rl = {n, n};
        if (::setrlimit(RLIMIT_NOFILE, &rl) != 0) ::_exit(122);
      }
      if (options.unprivileged && ::geteuid() == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(123);
      }
      const std::string& program = options.program.empty() ? kDirserv : options.program;
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      wptest::execProgram(program, argv.data());
      ::_exit(127);
    });
#endif
  }

  // A normal run: status 0 and nothing on the console.
  void runQuietly() {
    wptest::ChildResult r = run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }

  // A failed run: the number as status and in a one-line report on stderr.
  void expectFailure(const wptest::ChildResult& r, int status, const std::string& file) {
    EXPECT_EQ(r.status, status) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(std::to_string(status)), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }

  std::string reply() { return wptest::fileBytes(importPath_); }

  // Every file of the tree but the import file, with its bytes: a failed run
  // must leave all of them as they were and add none.
  std::string otherFiles() {
    std::string all;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir_.path(), ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::string path = it->path().string();
      // As paths, not texts: Windows writes either separator.
      if (it->path() == std::filesystem::path(importPath_) || !it->is_regular_file(ec)) continue;
      all += path + "\n" + wptest::fileBytes(path) + "\n";
    }
    return all;
  }

#if WP_POSIX_HOST
  // The built server copied into the tree, for runs as an unprivileged user
  // (the build folder may lie in a folder only its owner can enter); empty,
  // and the test to be skipped, when that user cannot reach the copy, the
  // tree's init.srv or its mail folder.
  std::string serverForNobody() {
    ::chmod(dir_.path().c_str(), 0755);
    ::chmod((dir_ / "mail").c_str(), 0777);
    std::string copy = dir_ / "dirserv";
    if (!wptest::copyExecutable(kDirserv, copy)) return "";
    if (!wptest::nobodyCanAccess(copy, X_OK) || !wptest::nobodyCanAccess(dir_ / "init.srv", R_OK) ||
        !wptest::nobodyCanAccess(dir_ / "mail", W_OK)) {
      return "";
    }
    return copy;
  }
#endif

  wptest::TempDir dir_;
  std::string importPath_;
  std::string header_ = "SP WP < Q1XYZ $12345_Q1XYZ";
  std::string message_;
};

const std::string kHead =
    "SP Q1XYZ @ Q9BBS < Q6FBB\r\n"
    "WP Reply\r\n"
    "DIRSERV 1.7 - WP server for the BBS\r\n";
const std::string kHeadNoRoute =
    "SP Q1XYZ @ Q6FBB < Q6FBB\r\n"
    "WP Reply\r\n"
    "DIRSERV 1.7 - WP server for the BBS\r\n";
const std::string kTail = "[ From WP @ Q6FBB ]\r\n\r\n/EX\r\n";

const std::string kQ0abc = "On 950615 Q0ABC @ Q0BBS.GBR.EU zip SW1A Bob London\r\n";
const std::string kQ1aa = "On 950615 Q1AA @ Q9BBS.MA.USA.NOAM zip 02134 Al Boston\r\n";
const std::string kQ1ab = "On 950615 Q1AB @ Q1BBS.NH.USA.NOAM zip ? ? ?\r\n";
const std::string kQ1acdef = "On 950615 Q1ACDEF @ Q1BBS zip 03000 Seven Concord\r\n";
const std::string kQ2xy = "On 000101 Q2XY @ Q2BBS zip 10001 Xavier New York\r\n";

TEST_F(QueryE2eTest, ReplyBytes) {
  writeMessage(
      "R:950614/2300Z @:Q1BBS.NH.USA.NOAM #1\r\n"
      "R:950615/0100Z 4711@Q9BBS.MA.USA.NOAM\r\n"
      "q1aa ?\r\n"   // exact, found
      "Q1ZZ\r\n"     // exact, not found
      "Q1AC\r\n"     // found, but no home BBS
      "Q1*\r\n"      // prefix
      "Q3*\r\n"      // prefix, nothing
      "*\r\n"        // everything
      "Q1AB>\r\n"    // after
      "Q1AB<\r\n"    // before
      "Q1AA*<\r\n"   // "<" behind "*" is cut away unseen
      "Q1AB\r\n"
      "Q1AB\r\n"     // answered twice
      "/EX\r\n"
      "Q0ABC\r\n");  // read after "/EX"
  runQuietly();
  EXPECT_EQ(reply(), kHead + kQ1aa + "*** Q1ZZ not found.\r\n" + "*** Q1AC not found.\r\n" +
                         kQ1aa + kQ1ab + "*** Q1 not found.\r\n" + kQ1acdef +  // Q1*
                         "*** Q3* not found.\r\n" +
                         kQ0abc + kQ1aa + kQ1ab + "***  not found.\r\n" + kQ1acdef + kQ2xy +  // *
                         "*** Q1AB not found.\r\n" + kQ1acdef +                                   // Q1AB> : 3, 4
                         kQ1aa +                                                                  // Q1AB< : 1
                         kQ1aa +                                                                  // Q1AA*<
                         kQ1ab + kQ1ab + kQ0abc + kTail);
}

// What a reply says instead of no answer line at all.
std::string helpText() {
  std::string text;
  for (const std::string& line : dirserv::helpLines()) text += line + "\r\n";
  return text;
}

TEST_F(QueryE2eTest, BodiesWithoutAnswerLinesGetTheHelpText) {
  ASSERT_LE(dirserv::helpLines().size(), 6u);
  const char* bodies[] = {
      "",
      "Good morning from Lyon\r\nThanks in advance and 73\r\n",  // greetings only
      "/EX\r\n",
      "R:950615/0100Z @:Q9BBS.MA\r\nQ1ABCDEFG\r\n",  // a route line and a line no rule reads
      "Q0ABC<\r\n",  // a before listing from the first entry: nothing in it
  };
  for (const char* body : bodies) {
    writeMessage(body);
    runQuietly();
    const std::string head = std::string(body).rfind("R:", 0) == 0 ? kHead : kHeadNoRoute;
    EXPECT_EQ(reply(), head + helpText() + kTail) << '"' << body << '"';
    wptest::writeFile(importPath_, "");
  }
  // One line answered, even "not found": no help text.
  writeMessage("Hello\r\nQ9ZZ\r\n");
  runQuietly();
  EXPECT_EQ(reply(), kHeadNoRoute + "*** HELLO not found.\r\n" + "*** Q9ZZ not found.\r\n" + kTail);
}

TEST_F(QueryE2eTest, NothingTakenFromInputCanEndALine) {
  // An LF alone is an ordinary byte of a message line, and record fields may
  // hold anything: in the reply each such byte stands as a blank.
  wptest::writeFile(dir_ / "msg.txt",
                   "SP WP < Q1XYZ\nSP\r\nquery\r\nR:950615/0100Z @:Q9BBS\n/EX.MA\r\nQ1AA\nX\r\n");
  useStations({{"Q1AA", "Q9\r\nBBS", "Al\x1a", "0\n", "Boston\r"}});
  runQuietly();
  // Where the host's BBS ends lines with a bare LF too (formats::BbsProfile),
  // the same bytes are seven lines.
  EXPECT_EQ(reply(), formats::ownBbsProfile().bareLfEndsLine ? "SP Q1XYZ @  < Q6FBB\r\n"
                                       "WP Reply\r\n"
                                       "DIRSERV 1.7 - WP server for the BBS\r\n"
                                       "*** QUERY not found.\r\n"
                                       "*** /EX.MA not found.\r\n"
                                       "On 950615 Q1AA @ Q9  BBS zip 0  Al  Boston \r\n"
                                       "*** X not found.\r\n" + kTail
                                     : "SP Q1XYZ SP @ Q9BBS /EX < Q6FBB\r\n"
                                       "WP Reply\r\n"
                                       "DIRSERV 1.7 - WP server for the BBS\r\n"
                                       "*** Q1AA X not found.\r\n" + kTail);
  wptest::writeFile(importPath_, "");
  writeMessage("Q1AA\r\n");
  runQuietly();
  EXPECT_EQ(reply(), kHeadNoRoute + "On 950615 Q1AA @ Q9  BBS zip 0  Al  Boston \r\n" + kTail);
}

TEST_F(QueryE2eTest, ImportFileCreatedAppendedAndEndMarkCut) {
  writeMessage("Q1AB\r\n");
  const std::string one = kHeadNoRoute + kQ1ab + kTail;

  runQuietly();  // created, with the spelling init.srv gives
  EXPECT_EQ(reply(), one);
  EXPECT_EQ(wptest::fileBytes(dir_ / "mail/MAIL.IN"), one);

  runQuietly();  // appended
  EXPECT_EQ(reply(), one + one);

  const std::string text = "SP X @ Y < Z\r\nother message\r\n/EX\r\n" + std::string(200, 'x');
  wptest::writeFile(importPath_, text + "\x1a" + std::string(60, 'y') + "\x1a" + std::string(10, 'z'));
  runQuietly();  // the first byte 26 of the last 128 bytes, and all after it, go
  EXPECT_EQ(reply(), text + one);

  wptest::writeFile(importPath_, text + "\x1a" + std::string(128, 'y'));
  runQuietly();  // one further back is kept
  EXPECT_EQ(reply(), text + "\x1a" + std::string(128, 'y') + one);
}

TEST_F(QueryE2eTest, TheIndexBuilderAndTheServerTogether) {
  // A new user's way: the sysop builds the index, then the BBS asks.
  std::vector<Station> stations = {
      {"Q2XY", "Q2BBS", "Xavier", "10001", "New York", 946684800},
      {"Q0ABC", "Q0BBS.GBR.EU", "Bob", "SW1A", "London"},
      {"Q1AB", "Q1BBS.NH.USA.NOAM", "", "", ""},
      {"Q1AA", "Q9BBS.MA.USA.NOAM", "Al", "02134", "Boston"},
  };
  ASSERT_NO_FATAL_FAILURE(buildIndexOf(stations));
  writeMessage("Q1*\r\nQ2XY\r\nQ0<\r\n");
  runQuietly();
  EXPECT_EQ(reply(), kHeadNoRoute + kQ1aa + kQ1ab + kQ2xy + kTail);
}

TEST_F(QueryE2eTest, StationsBehindAnOddCallsignAreFound) {
  // A callsign of 0x80 sorts at the end of the '0' run, so the index no
  // longer ascends as a whole; its entry is the search's first probe.
  std::vector<Station> stations = {
      {"Q1AB", "Q1BBS.NH.USA.NOAM", "", "", ""},
      {"\x80XY", "Q0BBS", "Odd", "1", "Junk"},
      {"1AB", "Q0BBS", "One", "1", "Here"},
      {"Q1AA", "Q9BBS.MA.USA.NOAM", "Al", "02134", "Boston"},
      {"2AB", "Q0BBS", "Two", "2", "There"},
  };
  ASSERT_NO_FATAL_FAILURE(buildIndexOf(stations));
  writeMessage("Q1AA\r\nq1ab ?\r\nQ1*\r\n");
  runQuietly();
  EXPECT_EQ(reply(), kHeadNoRoute + kQ1aa + kQ1ab + kQ1aa + kQ1ab + kTail);
}

TEST_F(QueryE2eTest, BannerWithoutArgument) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{" "}}) {
    wptest::ChildResult r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.out.rfind("DIRSERV 1.7", 0), 0u) << r.out;
    EXPECT_EQ(r.out.substr(r.out.find('\n')),
              "\n\n"
              "This program is a server for the FBB BBS to replace the built in WP server\n"
              "in the 5.15c release of VELMOR's BBS program.\n"
              "This program is not for use from the DOS command line.\n");
  }
  EXPECT_FALSE(wptest::fileExists(importPath_));
}

TEST_F(QueryE2eTest, TheSubjectChoosesTheMode) {
  writeMessage("Q1AB\r\n", "Re: wp update and WP AUTO-UPDATE");  // both: no mode
  runQuietly();
  EXPECT_FALSE(wptest::fileExists(importPath_));
  writeMessage("Q1AB\r\n", "WPUPDATE wp auto update");  // neither: a query
  runQuietly();
  EXPECT_EQ(reply(), kHeadNoRoute + kQ1ab + kTail);
  // The tests look at the whole subject, a NUL in it included: an update, no reply.
  writeMessage("Q1AB\r\n", std::string("x\0 WP UPDATE", 12));
  runQuietly();
  EXPECT_EQ(reply(), kHeadNoRoute + kQ1ab + kTail);
  writeMessage("Q1AB\r\n");
  // Only the first word of the command line names the message.
  wptest::writeFile(importPath_, "");
  wptest::ChildResult r = run({"msg.txt missing.txt", "other"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(reply(), kHeadNoRoute + kQ1ab + kTail);
}

// A message path with blanks, as Windows hands over a quoted one: the first
// argument whole when it names a file, else its first word as always.
TEST_F(QueryE2eTest, AMessagePathWithBlanksWhenItNamesAFile) {
  writeMessage("Q1AB\r\n");
  wptest::makeDirs(dir_ / "bbs data/temp");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string file;  // where the message lies; "" for none
    int status;
    std::string named;  // in the failure report
  } cases[] = {
      {"a folder with a blank, quoted", {"bbs data\\temp\\q 1.msg"}, "bbs data/temp/q 1.msg", 0, ""},
      {"the whole path of it", {wpbytes::dosPath(dir_ / "bbs data/temp/q.msg")}, "bbs data/temp/q.msg", 0, ""},
      {"quoted, more words after it", {"bbs data\\temp\\q.msg", "other"}, "bbs data/temp/q.msg", 0, ""},
      {"not quoted: the first word", {"bbs", "data\\temp\\q.msg"}, "bbs data/temp/q.msg", 2, "bbs"},
      {"quoted, no such file", {"bbs data\\temp\\none.msg"}, "", 2, "bbs"},
      {"quoted, a folder", {"bbs data\\temp"}, "", 2, "bbs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wptest::writeFile(importPath_, "");
    if (!c.file.empty()) wptest::writeFile(dir_ / c.file, message_);
    wptest::ChildResult r = run(c.args);
    if (c.status == 0) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(reply(), kHeadNoRoute + kQ1ab + kTail);
      EXPECT_FALSE(wptest::fileExists(dir_ / c.file)) << "the message is deleted";
    } else {
      expectFailure(r, c.status, c.named);
      EXPECT_EQ(reply(), "");
      if (!c.file.empty()) {
        EXPECT_TRUE(wptest::fileExists(dir_ / c.file)) << "the message stays";
      }
    }
    if (!c.file.empty()) ::remove((dir_ / c.file).c_str());
  }
}

TEST_F(QueryE2eTest, MissingFilesAndFolders) {
  writeMessage("Q1AA\r\nQ1AB\r\n");
  struct Case {
    const char* what;
    int status;
    std::string file;  // named in the report
  };
  std::vector<Case> cases = {
      {"message file", 2, "nosuch.txt"},
      {"message folder", 3, "msg.txt"},
      {"wp.sys", 2, "wp.sys"},
      {"wp folder", 3, "wp_sys.ndx"},
      {"import folder", 3, "MAIL.IN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(importPath_.c_str());
    std::string what = c.what;
    std::vector<std::string> args = {"msg.txt"};
    if (what == "message file") args = {"nosuch.txt"};
    if (what == "message folder") args = {"nosuch\\msg.txt"};
    if (what == "wp.sys") ::rename((dir_ / "system/wp/wp.sys").c_str(), (dir_ / "away").c_str());
    if (what == "wp folder") ::rename((dir_ / "system/wp").c_str(), (dir_ / "away").c_str());
    if (what == "import folder") ::rename((dir_ / "mail").c_str(), (dir_ / "away").c_str());
    const std::string before = otherFiles();
    expectFailure(run(args), c.status, c.file);
    EXPECT_EQ(otherFiles(), before);  // the message file among them: it stays
    EXPECT_FALSE(wptest::fileExists(importPath_)) << "a reply begun";
    EXPECT_FALSE(wptest::fileExists(lockPath()));
    if (what == "wp.sys") ::rename((dir_ / "away").c_str(), (dir_ / "system/wp/wp.sys").c_str());
    if (what == "wp folder") ::rename((dir_ / "away").c_str(), (dir_ / "system/wp").c_str());
    if (what == "import folder") {
      EXPECT_EQ(wptest::listFolder(dir_ / "away"), std::vector<std::string>{});
      ::rename((dir_ / "away").c_str(), (dir_ / "mail").c_str());
    }
  }
}

// What the import file holds before a failing run: nothing (no file), an
// earlier message, and one closed by an end mark with bytes behind it.
const std::vector<std::string> kImportBefore = {"<none>", "SP X @ Y < Z\r\nother\r\n/EX\r\n",
                                                "SP X @ Y < Z\r\nother\r\n/EX\r\n\x1a" "after the mark"};

// Runs a failing query over each kImportBefore and checks that the import
// file is then exactly as it was, or not there, and that no lock stays.
#define EXPECT_IMPORT_UNTOUCHED(failingRun, status, file)                         \
  for (const std::string& before : kImportBefore) {                               \
    SCOPED_TRACE(before);                                                         \
    ::unlink(importPath_.c_str());                                                \
    if (before != "<none>") wptest::writeFile(importPath_, before);                \
    const std::string others = otherFiles();                                      \
    expectFailure(failingRun, status, file);                                      \
    if (before == "<none>") {                                                     \
      EXPECT_FALSE(wptest::fileExists(importPath_));                               \
    } else {                                                                      \
      EXPECT_EQ(reply(), before);                                                 \
    }                                                                             \
    EXPECT_EQ(otherFiles(), others);                                              \
    EXPECT_FALSE(wptest::fileExists(lockPath()));                                  \
  }

// The tree of a BBS whose index has fallen behind wp.sys in every way it
// can: each message is answered as against a fresh index, and the index is
// made fresh (or, with refresh_index = no, kept as it was).
std::vector<Station> manyStations() {
  std::vector<Station> out;
  for (int i = 0; i < 48; ++i) {  // a message asks for each of the 36 left and more: at most 50 keys
    // Appended: GCC 12 misreads "literal" + a temporary string (-Wrestrict).
    std::string call = "Q";
    call += std::to_string(i % 3);
    call += char('A' + i / 9 % 10);
    call += char('A' + i % 9);
    std::string home = "Q";
    home += std::to_string(i % 5) + "BBS.EU";
    out.push_back({call, home, std::string("Op") + char('a' + i % 26), std::to_string(10000 + i), "Town"});
  }
  std::sort(out.begin(), out.end(), [](const Station& a, const Station& b) { return a.callsign < b.callsign; });
  return out;
}

// Every kind of callsign question about `stations`, and one about a station
// that is gone.
std::string everyQuestion(const std::vector<Station>& stations, const std::string& gone) {
  std::string body;
  for (const Station& st : stations) body += st.callsign + "\r\n";
  body += gone + "\r\nQ1*\r\nQ2B*\r\n*\r\nQ1CC<\r\nQ1CC>\r\nQ0<>\r\n" + stations.back().callsign + ">\r\n";
  return body;
}

TEST_F(QueryE2eTest, EveryStaleIndexAnswersAsAFreshOne) {
  std::vector<Station> stations = manyStations();
  const std::vector<Station> all = stations;
  std::vector<Station> fewer;  // a purge took every fourth station
  for (size_t i = 0; i < all.size(); ++i) {
    if (i % 4 != 1) fewer.push_back(all[i]);
  }
  std::vector<Station> other = fewer;  // another BBS's database of the same size
  for (Station& st : other) st.callsign[0] = 'R';
  std::vector<Station> moved(fewer.begin() + 1, fewer.end());  // one station gone, one come, as many records
  moved.push_back({"Q9ZZ", "Q9BBS.EU", "New", "99999", "Town"});
  const std::string wp = dir_ / "system/wp";
  const std::string gone = all[1].callsign;
  writeMessage(everyQuestion(fewer, gone));

  // What a fresh index gives.
  buildIndexOf(fewer);
  const std::string freshIndex = wptest::fileBytes(wp + "/wp_sys.ndx");
  ::unlink(importPath_.c_str());
  runQuietly();
  const std::string fresh = reply();
  ASSERT_NE(fresh.find(fewer[0].callsign + " @ "), std::string::npos) << fresh;
  ASSERT_NE(fresh.find("*** " + gone + " not found."), std::string::npos);

  using Clock = std::filesystem::file_time_type::clock;
  struct Case {
    const char* name;
    std::string index;  // "" for none
    bool indexNewer;    // the index written after wp.sys, so only its entries tell
  };
  const Case cases[] = {
      {"fresh", freshIndex, true},
      {"missing", "", false},
      {"older, entries still right", freshIndex, false},
      {"records removed since", wpbytes::indexOf(all), false},
      {"records removed, the index written later", wpbytes::indexOf(all), true},
      {"records added since", wpbytes::indexOf(std::vector<Station>(fewer.begin(), fewer.end() - 20)), false},
      {"one station gone and one come, the index written later", wpbytes::indexOf(moved), true},
      {"a record number past the end", wpbytes::indexBytes({{fewer[0].callsign, 0}, {fewer[5].callsign, 400}}), true},
      {"made for another database", wpbytes::indexOf(other), true},
  };
  for (bool refresh : {true, false}) {
    if (!refresh) wptest::writeFile(wp + "/dirserv.ini", "refresh_index = no\r\n");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (refresh ? "" : ", refresh_index = no"));
      ::unlink((wp + "/wp_sys.ndx").c_str());
      if (!c.index.empty()) wptest::writeFile(wp + "/wp_sys.ndx", c.index);
      const auto now = Clock::now();
      std::filesystem::last_write_time(wp + "/wp.sys", now - std::chrono::hours(c.indexNewer ? 2 : 1));
      if (!c.index.empty()) std::filesystem::last_write_time(wp + "/wp_sys.ndx", now - std::chrono::hours(c.indexNewer ? 1 : 2));
      ::unlink(importPath_.c_str());
      runQuietly();
      EXPECT_EQ(reply(), fresh);
      EXPECT_FALSE(wptest::fileExists(messagePath()));
      if (refresh) {
        EXPECT_EQ(wptest::fileBytes(wp + "/wp_sys.ndx"), freshIndex);
      } else if (c.index.empty()) {
        EXPECT_FALSE(wptest::fileExists(wp + "/wp_sys.ndx"));
      } else {
        EXPECT_EQ(wptest::fileBytes(wp + "/wp_sys.ndx"), c.index);
      }
      std::vector<std::string> names = {"dirserv.ini", "wp.sys", "wp_sys.ndx"};
      if (refresh) names.erase(names.begin());
      if (!refresh && c.index.empty()) names.pop_back();
      std::vector<std::string> listed = wptest::listFolder(wp);
      for (std::string& name : listed) {  // a new index in the builder's spelling (DOS: WP_SYS.NDX)
        for (char& ch : name) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
      }
      std::sort(listed.begin(), listed.end());
      EXPECT_EQ(listed, names);
    }
  }
}

#if WP_POSIX_HOST  // /dev/full
TEST_F(QueryE2eTest, FullImportFileIsAFailedWrite) {
  // The import file is the full device; its lock stands beside the link.
  ASSERT_EQ(::symlink("/dev/full", importPath_.c_str()), 0);
  writeMessage("Q1AA\r\n");
  const std::string before = otherFiles();
  expectFailure(run(), 101, "MAIL.IN");
  EXPECT_EQ(otherFiles(), before);
  EXPECT_FALSE(wptest::fileExists(lockPath()));
  EXPECT_EQ(std::filesystem::read_symlink(importPath_), "/dev/full");
}
#endif

#if WP_POSIX_HOST  // resource limits
TEST_F(QueryE2eTest, FileSizeLimitLeavesTheImportFileAsItWas) {
  // The limit falls inside the reply: what reached the file is taken back.
  writeMessage("Q1AB\r\nQ1AA\r\nQ2XY\r\n");
  RunOptions o;
  o.fileSizeLimit = static_cast<long>(kImportBefore[2].size() + kHeadNoRoute.size() + 20);
  EXPECT_IMPORT_UNTOUCHED(run({"msg.txt"}, o), 101, "MAIL.IN");
}
#endif

#if WP_POSIX_HOST  // symbolic links, resource limits
TEST_F(QueryE2eTest, FailedAppendThroughADanglingLinkLeavesTheLinkAlone) {
  // The import file is a link to a file not there yet: the create makes the
  // link's target, and that file, not the link, is what must go again.
  const std::string target = dir_ / "mail/elsewhere.in";
  ASSERT_EQ(::symlink(target.c_str(), importPath_.c_str()), 0);
  writeMessage("Q1AB\r\nQ1AA\r\n");
  RunOptions o;
  o.fileSizeLimit = 50;
  expectFailure(run({"msg.txt"}, o), 101, "MAIL.IN");
  EXPECT_FALSE(wptest::fileExists(target));
  EXPECT_EQ(std::filesystem::read_symlink(importPath_), target);
  EXPECT_FALSE(wptest::fileExists(lockPath()));
}
#endif

#if WP_POSIX_HOST  // resource limits
TEST_F(QueryE2eTest, TooManyOpenFiles) {
  // With standard input, output and error open, a limit of three leaves no
  // room for the message file. (The server holds at most two files open at
  // once, the message and init.srv, or the index and wp.sys; a limit of four
  // fails init.srv, which sounds the alarm.)
  writeMessage("Q1AA\r\nQ1*\r\n");
  RunOptions o;
  o.openFileLimit = 3;
  if (run({}, o).status != 0) GTEST_SKIP() << "the server does not start under that limit (shared libraries to load)";
  EXPECT_IMPORT_UNTOUCHED(run({"msg.txt"}, o), 4, "msg.txt");
}
#endif

#if WP_POSIX_HOST  // set-uid
TEST_F(QueryE2eTest, AccessDenied) {
  // The server only reads wp.sys and the index: read-only files owned by
  // another user answer; a wp.sys it may not read is access denied.
  writeMessage("Q1AA\r\n");
  ::chmod((dir_ / "system/wp/wp.sys").c_str(), 0444);
  ::chmod((dir_ / "system/wp/wp_sys.ndx").c_str(), 0444);
  ::chmod(messagePath().c_str(), 0644);
  RunOptions o;
  o.unprivileged = true;
  o.program = serverForNobody();
  if (o.program.empty()) GTEST_SKIP() << "an unprivileged user cannot reach the test folder";
  if (::geteuid() != 0) GTEST_SKIP() << "the files must belong to another user than the server's";
  wptest::ChildResult answered = run({"msg.txt"}, o);
  EXPECT_EQ(answered.status, 0) << answered.err;
  EXPECT_EQ(reply(), kHeadNoRoute + kQ1aa + kTail);

  ::unlink(importPath_.c_str());
  ::chmod((dir_ / "system/wp/wp.sys").c_str(), 0);
  expectFailure(run({"msg.txt"}, o), 5, "wp.sys");
  EXPECT_FALSE(wptest::fileExists(importPath_));
  EXPECT_TRUE(wptest::fileExists(messagePath()));
}

// A WP folder the server may not write, with a stale index: the answers are
// those of a fresh index, made in memory from one pass over wp.sys, and
// nothing in the folder changes.
TEST_F(QueryE2eTest, AReadOnlyWpFolderStillAnswersRight) {
  const std::vector<Station> stations = manyStations();
  const std::vector<Station> fewer(stations.begin() + 12, stations.end());
  writeMessage(everyQuestion(fewer, stations[0].callsign));
  buildIndexOf(fewer);
  runQuietly();
  const std::string fresh = reply();
  ::unlink(importPath_.c_str());

  const std::string wp = dir_ / "system/wp";
  wptest::writeFile(wp + "/wp_sys.ndx", wpbytes::indexOf(stations));  // the index of before a purge
  std::filesystem::last_write_time(wp + "/wp_sys.ndx", std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
  RunOptions o;
  o.unprivileged = true;
  o.program = serverForNobody();
  if (o.program.empty()) GTEST_SKIP() << "an unprivileged user cannot reach the test folder";
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the server as a user who may not write the folder";
  ::chmod(wp.c_str(), 0555);
  ::chmod((wp + "/wp.sys").c_str(), 0444);
  ::chmod((wp + "/wp_sys.ndx").c_str(), 0444);
  const auto before = wptest::snapshot(wp);
  wptest::ChildResult r = run({"msg.txt"}, o);
  ::chmod(wp.c_str(), 0755);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(reply(), fresh);
  EXPECT_EQ(wptest::snapshot(wp), before);
}

// The first index made by root (the timer, a sysop's sudo) takes the owner,
// group and mode of wp.sys, so the BBS's user can use it; that user's server
// may replace it when it is stale, and the new one keeps them.
TEST_F(QueryE2eTest, ARootMadeFirstIndexServesTheBbsUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make the index as root and serve as another user";
  RunOptions o;
  o.unprivileged = true;
  o.program = serverForNobody();
  if (o.program.empty()) GTEST_SKIP() << "an unprivileged user cannot reach the test folder";
  const std::string wp = dir_ / "system/wp";
  const std::vector<Station> stations = manyStations();
  wptest::writeFile(wp + "/wp.sys", wpbytes::wpSysBytes(stations));
  ::unlink((wp + "/wp_sys.ndx").c_str());
  ASSERT_EQ(::chown(wp.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chown((wp + "/wp.sys").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod((wp + "/wp.sys").c_str(), 0640), 0);
  ::umask(022);
  wptest::ChildResult built = wptest::runProgram(kNdxbuild, {wp});
  ASSERT_EQ(built.status, 1) << built.out;
  struct stat st;
  ASSERT_EQ(::stat((wp + "/wp_sys.ndx").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  writeMessage(stations[3].callsign + "\r\n");
  wptest::ChildResult r = run({"msg.txt"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(reply().find("On 950615 " + stations[3].callsign + " @ "), std::string::npos) << reply();

  // Stale now: the BBS's user replaces it, and it stays the BBS's.
  ::unlink(importPath_.c_str());
  std::vector<Station> more = stations;
  more.push_back(Station{"Q3ZZZ", "Q0BBS", "New", "1", "Here"});
  wptest::writeFile(wp + "/wp.sys", wpbytes::wpSysBytes(more));
  std::filesystem::last_write_time(wp + "/wp.sys", std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
  writeMessage("Q3ZZZ\r\n");
  r = run({"msg.txt"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(reply().find("On 950615 Q3ZZZ @ Q0BBS"), std::string::npos) << reply();
  ASSERT_EQ(::stat((wp + "/wp_sys.ndx").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(wptest::fileBytes(wp + "/wp_sys.ndx"), wpbytes::indexOf(more));
}
#endif

#if WP_POSIX_HOST  // several runs at once
// Servers and the nightly wp-reindex refreshing the same stale index at
// once: every reply is right, and the index left is whole.
TEST_F(QueryE2eTest, ServersRefreshingAtOnceEachSeeAWholeIndex) {
  std::vector<Station> stations;
  for (int i = 0; i < 30000; ++i) {
    char call[8];
    std::snprintf(call, sizeof call, "Q%dA%03d", i % 10, i / 10 % 1000);
    stations.push_back({call + std::string(i / 10000 > 0 ? 1 : 0, char('A' + i / 10000)), "Q1BBS", "Op", "1", "Town"});
  }
  std::sort(stations.begin(), stations.end(), [](const Station& a, const Station& b) { return a.callsign < b.callsign; });
  const std::string wp = dir_ / "system/wp";
  const std::vector<Station> asked = {stations[5], stations[17000], stations[29990]};
  std::string body;
  for (const Station& st : asked) body += st.callsign + "\r\nQ5A12*\r\n";
  buildIndexOf(stations);
  const std::string freshIndex = wptest::fileBytes(wp + "/wp_sys.ndx");
  writeMessage(body);
  runQuietly();
  const std::string one = reply();
  ::unlink(importPath_.c_str());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    wptest::writeFile(wp + "/wp_sys.ndx", wpbytes::indexOf(std::vector<Station>(stations.begin(), stations.begin() + 100)));
    std::filesystem::last_write_time(wp + "/wp.sys", std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    std::vector<pid_t> children;
    // wp-reindex starts ndxbuild, which an emulator (qemu-user) does not run.
    const int runs = wptest::underEmulator() ? 3 : 4;
    for (int k = 0; k < runs; ++k) {
      const std::string name = "msg" + std::to_string(k) + ".txt";
      wptest::writeFile(dir_ / name, message_);
      pid_t pid = ::fork();
      if (pid == 0) {
        if (::chdir(dir_.path().c_str()) != 0) ::_exit(120);
        if (k == 3) {  // the nightly job, on the data folder
          const std::string data = dir_ / "system";
          char* argv[] = {const_cast<char*>(kWpReindex.c_str()), const_cast<char*>(data.c_str()), nullptr};
          if (::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(121);
          wptest::execProgram(kWpReindex, argv);
        } else {
          char* argv[] = {const_cast<char*>(kDirserv.c_str()), const_cast<char*>(name.c_str()), nullptr};
          wptest::execProgram(kDirserv, argv);
        }
        ::_exit(127);
      }
      children.push_back(pid);
    }
    for (size_t k = 0; k < children.size(); ++k) {
      int status = 0;
      ::waitpid(children[k], &status, 0);
      EXPECT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0) << k;
    }
    EXPECT_EQ(reply(), one + one + one);
    EXPECT_EQ(wptest::fileBytes(wp + "/wp_sys.ndx"), freshIndex);
    EXPECT_EQ(wptest::listFolder(wp), (std::vector<std::string>{"wp.sys", "wp_sys.ndx"}));
    ::unlink(importPath_.c_str());
  }
}
#endif

// The opening and closing lines of a reply in the tree of useQCalls, to a
// message without a route line.
const std::string kQHead = "SP QX1XYZ @ QX0BBS < QX0BBS\r\nWP Reply\r\nDIRSERV 1.7 - WP server for the BBS\r\n";
const std::string kQTail = "[ From WP @ QX0BBS ]\r\n\r\n/EX\r\n";
const std::string kQx1abc = "On 950615 QX1ABC @ QX1BBS.#NCA.CA.USA.NOAM zip 94000 Jean Springfield\r\n";

TEST_F(QueryE2eTest, TheMessageFileGoesAfterEveryOrdinaryEnd) {
  useQCalls();
  const char* subjects[] = {"WP query", "WP UPDATE", "wp auto-update", "WP UPDATE and WP AUTO-UPDATE"};
  for (const char* subject : subjects) {
    SCOPED_TRACE(subject);
    writeMessage("QX1ABC\r\nOn 950315 QX1ABC/U @ QX1BBS zip 94000 Jean Springfield\r\n", subject);
    runQuietly();
    EXPECT_FALSE(wptest::fileExists(messagePath()));
  }
  EXPECT_EQ(reply(), kQHead + kQx1abc + kQTail);
  EXPECT_EQ(wptest::fileBytes(dir_ / "system/wp/fbb.wp").size(), 108u);  // the WP UPDATE line
}

TEST_F(QueryE2eTest, TheMessageFileStaysAfterAFailureAndAfterTheAlarm) {
  useQCalls();
  writeMessage("QX1ABC\r\n");
  ::rename((dir_ / "system/wp/wp.sys").c_str(), (dir_ / "away").c_str());
  expectFailure(run(), 2, "wp.sys");
  EXPECT_EQ(wptest::fileBytes(messagePath()), message_);
  ::rename((dir_ / "away").c_str(), (dir_ / "system/wp/wp.sys").c_str());

  wptest::writeFile(dir_ / "init.srv", "QX0BBS\r\n");  // ends before its 14th line
  EXPECT_EQ(run().status, 100);
  EXPECT_EQ(wptest::fileBytes(messagePath()), message_);

  // No init.srv at all: the alarm, and the message stays for the sysop.
  if (wptest::fileExists("/fbb") || wptest::fileExists("/FBB")) GTEST_SKIP() << "this host has a \\fbb folder";
  ::unlink((dir_ / "init.srv").c_str());
  runQuietly();
  EXPECT_EQ(wptest::fileBytes(messagePath()), message_);
  EXPECT_FALSE(wptest::fileExists(importPath_));
}

#if WP_POSIX_HOST  // set-uid
TEST_F(QueryE2eTest, AMessageFileThatCannotBeDeletedChangesNothing) {
  // Its folder is read-only: only root could delete it, so the run is made
  // as an unprivileged user.
  useQCalls();
  wptest::makeDirs(dir_ / "inbox");
  writeMessage("QX1ABC\r\n");
  const std::string message = dir_ / "inbox/msg.txt";
  wptest::writeFile(message, message_);
  message_.clear();
  ::chmod((dir_ / "inbox").c_str(), 0555);
  ::chmod((dir_ / "system/wp/wp.sys").c_str(), 0666);
  ::chmod((dir_ / "system/wp/wp_sys.ndx").c_str(), 0666);
  RunOptions o;
  o.unprivileged = true;
  o.program = serverForNobody();
  if (o.program.empty()) GTEST_SKIP() << "an unprivileged user cannot reach the test folder";
  wptest::ChildResult r = run({"inbox\\msg.txt"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(wptest::fileExists(message));
  EXPECT_EQ(reply(), kQHead + kQx1abc + kQTail);
  EXPECT_FALSE(wptest::fileExists(lockPath()));
}
#endif

TEST_F(QueryE2eTest, ALockHeldByAnotherProgramIsWaitedFor) {
  // Another program holds the import file's lock for two seconds: the server
  // waits, writes nothing meanwhile, then appends its reply.
  useQCalls();
  const std::string earlier = "SP QX0SYS @ QX0BBS < QX1ABD\r\nClub meeting\r\n/EX\r\n";
  wptest::writeFile(importPath_, earlier + "\x1a");
  writeMessage("QX1ABC\r\n");
  wptest::writeFile(lockPath(), "");
#if !WP_POSIX_HOST  // no fork: the other program is a thread of this one
  bool untouched = false;
  std::thread holder([&] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    untouched = wptest::fileBytes(importPath_) == earlier + "\x1a";
    std::remove(lockPath().c_str());
  });
  runQuietly();
  holder.join();
  EXPECT_TRUE(untouched) << "the import file changed while the lock was held";
#else
  pid_t holder = ::fork();
  if (holder == 0) {
    ::sleep(2);
    bool untouched = wptest::fileBytes(importPath_) == earlier + "\x1a";
    ::unlink(lockPath().c_str());
    ::_exit(untouched ? 0 : 1);
  }
  runQuietly();
  int wstatus = 0;
  ASSERT_EQ(::waitpid(holder, &wstatus, 0), holder);
  EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << "the import file changed while the lock was held";
#endif
  EXPECT_EQ(reply(), earlier + kQHead + kQx1abc + kQTail);
  EXPECT_FALSE(wptest::fileExists(lockPath()));
  EXPECT_FALSE(wptest::fileExists(messagePath()));
}

TEST_F(QueryE2eTest, ALockTwoHoursOldIsRemoved) {
  useQCalls();
  writeMessage("QX1ABC\r\n");
  wptest::writeFile(lockPath(), "");
#if !WP_POSIX_HOST
  ASSERT_TRUE(wptest::setWrittenAgo(lockPath(), 7200));
#else
  struct timeval then[2] = {{std::time(nullptr) - 7200, 0}, {std::time(nullptr) - 7200, 0}};
  ASSERT_EQ(::utimes(lockPath().c_str(), then), 0);
#endif
  runQuietly();
  EXPECT_EQ(reply(), kQHead + kQx1abc + kQTail);
  EXPECT_EQ(wptest::listFolder(dir_ / "mail"), std::vector<std::string>{"MAIL.IN"});
}

TEST_F(QueryE2eTest, TheFirstLineIsCutToItsFirst255Characters) {
  // A header of 255 characters gives a sender of 247, and a first line of
  // 268 characters before the cut.
  useQCalls();
  const std::string sender = "QX" + std::string(245, 'Z');
  header_ = "SP WP < " + sender;
  writeMessage("QX1ABC\r\n");
  runQuietly();
  const std::string first = ("SP " + sender + " @ QX0BBS < QX0BBS").substr(0, 255);
  ASSERT_EQ(first.size(), 255u);
  EXPECT_EQ(reply(), first + "\r\nWP Reply\r\nDIRSERV 1.7 - WP server for the BBS\r\n" + kQx1abc + kQTail);
}

// ---- The forms hams write from the old guides --------------------------

// Stations for the hams' forms: the Q calls and a short one.
const std::vector<Station> kHamStations = {
    {"K1AB", "QX1BBS", "Kay", "01001", "Amherst"},
    {"QX0BBS", "QX0BBS.#NCA.CA.USA.NOAM", "Sam", "94100", "Springfield"},
    {"QX1ABC", "QX1BBS.#NCA.CA.USA.NOAM", "Jean", "94000", "Springfield"},
    {"QX1ABD", "QX1BBS.#NCA.CA.USA.NOAM", "Marie", "94011", "Lakeside"},
    {"QX1ACE", "QX0BBS.#NCA.CA.USA.NOAM", "Tom", "", ""},
    {"QX2DEF", "QX0BBS", "Ana", "94301", "Riverton"},
    {"QX3GHI", "QX1BBS", "Paul", "94512", "Hillcrest"},
};

struct FormCase {
  const char* line;
  std::vector<std::string> plain;  // the lines it is answered as
};

TEST_F(QueryE2eTest, HamFormsAreAnsweredAsThePlainKeys) {
  useQCalls();
  useStations(kHamStations);
  auto ask = [&](const std::string& body) {
    writeMessage(body);
    runQuietly();
    std::string answer = reply();
    wptest::writeFile(importPath_, "");
    return answer;
  };
  const FormCase cases[] = {
      {"QX1ABC QTH?", {"QX1ABC"}},
      {"qx1abc qth ?", {"QX1ABC"}},
      {"QX1ABC\tQTH?", {"QX1ABC"}},
      {"QX1ABC \t QTH \t?", {"QX1ABC"}},
      {"QX1ABC-5", {"QX1ABC"}},
      {"QX1ABC-0", {"QX1ABC"}},
      {"QX1ABC-15 QTH?", {"QX1ABC"}},
      {"QX1ABC-5 ?", {"QX1ABC"}},
      {"K1AB-5", {"K1AB"}},    // a key of 6 the plain rule takes, not found as it stands
      {"K1AB-5 QTH ?", {"K1AB"}},
      {"QX1ACE   ", {"QX1ACE"}},
      {"QX1ACE\t", {"QX1ACE"}},
      {"QX1ACE ?  ", {"QX1ACE"}},
      {"QX1ABC QX2DEF QX3GHI", {"QX1ABC", "QX2DEF", "QX3GHI"}},
      {"qx1abc\tqx2def-7  qx9zz", {"QX1ABC", "QX2DEF", "QX9ZZ"}},
      {"QX1* ", {"QX1*"}},
      {"QX1ABC-5>", {"QX1ABC>"}},
      {"QX1ABC-5<", {"QX1ABC<"}},
      {"QX1ABC-9*", {"QX1ABC*"}},
      {"QX9ZZ QTH?", {"QX9ZZ"}},  // a station not there: the plain not-found line
      // None of the forms: answered as the plain rule answers them.
      {"QX1ABC-16", {}},  // no SSID: a line of 9 characters, passed over
      {"QX1ABC-05", {}},
      {"QX1ABC QTH", {}},
      {"QX1ABC QX2DEF XYZ", {}},  // a word that is no callsign
      {" QX1ABC QX2DEF", {}},
  };
  for (const FormCase& c : cases) {
    std::string plain;
    for (const std::string& key : c.plain) plain += key + "\r\n";
    EXPECT_EQ(ask(std::string(c.line) + "\r\n"), ask(plain)) << '"' << c.line << '"';
  }
  // The lines the plain rule answers keep their bytes, also where the forms
  // would read them otherwise but find nothing.
  const std::string kx1abc = "On 950615 QX1ABC @ QX1BBS.#NCA.CA.USA.NOAM zip 94000 Jean Springfield\r\n";
  const std::string kx1abd = "On 950615 QX1ABD @ QX1BBS.#NCA.CA.USA.NOAM zip 94011 Marie Lakeside\r\n";
  const std::string kx1ace = "On 950615 QX1ACE @ QX0BBS.#NCA.CA.USA.NOAM zip ? Tom ?\r\n";
  const struct {
    const char* line;
    std::string answer;
  } kept[] = {
      {"QX1ABC", kx1abc},
      {"qx1abc ?", kx1abc},
      {"QX1*", kx1abc + kx1abd + kx1ace},
      {"NAME jean", kx1abc},
      {"K9ZZ-5", "*** K9ZZ-5 not found.\r\n"},
      {"QX9ZZ ", "*** QX9ZZ  not found.\r\n"},
      {"K1AB-16", "*** K1AB-16 not found.\r\n"},
      {" ?", "***  not found.\r\n"},
      {"   ", "***     not found.\r\n"},
  };
  for (const auto& c : kept) {
    EXPECT_EQ(ask(std::string(c.line) + "\r\n"), kQHead + c.answer + kQTail) << '"' << c.line << '"';
  }
}

TEST_F(QueryE2eTest, HamFormsCountAmongTheFiftyKeys) {
  useQCalls();
  useStations(kHamStations);
  std::string body;
  for (int i = 0; i < 49; ++i) body += "QX9ZZ\r\n";
  body += "QX1ABC QX2DEF QX3GHI\r\n";  // only the first of the three is the 50th key
  writeMessage(body);
  runQuietly();
  std::string expected = kQHead;
  for (int i = 0; i < 49; ++i) expected += "*** QX9ZZ not found.\r\n";
  EXPECT_EQ(reply(), expected + kQx1abc + kQTail);
}

struct DeCase {
  const char* body;
  const char* firstLine;
};

TEST_F(QueryE2eTest, ADeLineAddressesTheReply) {
  useQCalls();
  useStations(kHamStations);
  const DeCase cases[] = {
      {"QX1ABC\r\nDE QX1ACE @ QX1BBS.#NCA.CA.USA.NOAM\r\n", "SP QX1ACE @ QX1BBS.#NCA.CA.USA.NOAM < QX0BBS"},
      {"QX1ABC\r\nde qx1ace @ qx1bbs\r\n", "SP QX1ACE @ QX1BBS < QX0BBS"},
      {"QX1ABC\r\nDE QX1ACE-5@QX1BBS.#NCA  \r\n", "SP QX1ACE @ QX1BBS.#NCA < QX0BBS"},
      {"QX1ABC\r\nDE QX1ACE\r\n", "SP QX1ACE @ QX0BBS < QX0BBS"},
      // the callsign alone keeps the route line's BBS
      {"R:261201/1432Z @:QX5BBS.#NCA.CA\r\nQX1ABC\r\nDE QX1ACE\r\n", "SP QX1ACE @ QX5BBS < QX0BBS"},
      // the address given wins over the route lines, before it and after it
      {"R:261201/1432Z @:QX5BBS.#NCA.CA\r\nDE QX1ACE @ QX1BBS.CA\r\nR:261201/1433Z @:QX6BBS.CA\r\nQX1ABC\r\n",
       "SP QX1ACE @ QX1BBS.CA < QX0BBS"},
      // the last one wins, whole
      {"DE QX1ACE @ QX1BBS\r\nQX1ABC\r\nDE QX2DEF @ QX0BBS.#NCA\r\n", "SP QX2DEF @ QX0BBS.#NCA < QX0BBS"},
      {"DE QX1ACE @ QX1BBS\r\nQX1ABC\r\nDE QX2DEF\r\n", "SP QX2DEF @ QX0BBS < QX0BBS"},
      // not well formed: they change nothing (and a bad one after a good one leaves it)
      {"QX1ABC\r\nDE QX1ACE @\r\n", "SP QX1XYZ @ QX0BBS < QX0BBS"},
      {"QX1ABC\r\nDE QX1ACE @ QX1BBS..CA\r\n", "SP QX1XYZ @ QX0BBS < QX0BBS"},
      {"QX1ABC\r\nDE QX1ACE @ QX1BBS.TOOLONG\r\n", "SP QX1XYZ @ QX0BBS < QX0BBS"},
      {"QX1ABC\r\nDE QX1ACE @ BBS.CA\r\n", "SP QX1XYZ @ QX0BBS < QX0BBS"},
      {"QX1ABC\r\nDE QX1ACE QX1BBS\r\n", "SP QX1XYZ @ QX0BBS < QX0BBS"},
      {"QX1ABC\r\nDE QX1ACE-16\r\n", "SP QX1XYZ @ QX0BBS < QX0BBS"},
      {"QX1ABC\r\nDE MARIE @ QX1BBS\r\n", "SP QX1XYZ @ QX0BBS < QX0BBS"},
      {"DE QX1ACE @ QX1BBS\r\nQX1ABC\r\nDE QX2DEF @ QX1BBS.\r\n", "SP QX1ACE @ QX1BBS < QX0BBS"},
  };
  for (const DeCase& c : cases) {
    writeMessage(c.body);
    runQuietly();
    const std::string r = reply();
    EXPECT_EQ(r.substr(0, r.find("\r\n")), c.firstLine) << '"' << c.body << '"';
    // A DE line is no key, well formed or not: QX1ABC is the one answer.
    EXPECT_EQ(r.substr(r.find("\r\n", r.find("DIRSERV")) + 2), kQx1abc + kQTail) << '"' << c.body << '"';
    wptest::writeFile(importPath_, "");
  }
  // A DE line short enough for a key is no key either.
  writeMessage("DE K1AB\r\n");
  runQuietly();
  EXPECT_EQ(reply(), "SP K1AB @ QX0BBS < QX0BBS\r\nWP Reply\r\nDIRSERV 1.7 - WP server for the BBS\r\n" + helpText() +
                         kQTail);
}

}  // namespace
