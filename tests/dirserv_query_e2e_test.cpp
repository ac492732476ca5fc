// The server's query mode run as the BBS runs it: the dirserv binary started in
// a BBS tree made here (init.srv in the current folder, SYSTEM\WP\wp.sys and its
// index), with a message file as its argument, and the reply read back from
// the import file byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dirserv/tests/wp_fixture.h"
#if WP_POSIX_HOST
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

using qtest::Station;

const std::string kDirserv = std::string(WP_BIN_DIR) + "/dirserv";
const std::string kNdxbuild = std::string(WP_BIN_DIR) + "/ndxbuild";

// The stations of the tree, in index order (record i is entry i).
const std::vector<Station> kStations = {
    {"G0ABC", "G0BBS.GBR.EU", "Bob", "SW1A", "London"},
    {"K1AA", "W1BBS.MA.USA.NOAM", "Al", "02134", "Boston"},
    {"K1AB", "K1BBS.NH.USA.NOAM", "", "", ""},
    {"K1AC", "", "Gone", "1", "Nowhere"},  // no home BBS: shown as not found
    {"K1ACDEF", "K1BBS", "Seven", "03000", "Concord"},
    {"K2XY", "K2BBS", "Xavier", "10001", "New York", 946684800},
};

// How a run is started.
struct RunOptions {
  bool unprivileged = false;  // as nobody, when we are root
  long openFileLimit = -1;    // RLIMIT_NOFILE
  long fileSizeLimit = -1;    // RLIMIT_FSIZE, with SIGXFSZ ignored
};

// Text of a DOS-style path to a host folder: "C:" and backslashes.
std::string dosPath(const std::string& hostPath) {
  // A Windows host path has its drive already.
  std::string p = hostPath.size() > 1 && hostPath[1] == ':' ? hostPath : "C:" + hostPath;
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  return p;
}

class QueryE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qtest::makeDirs(dir_ / "system/wp");
    qtest::makeDirs(dir_ / "mail");
    writeConfig(dosPath(dir_ / "SYSTEM"), dosPath(dir_ / "MAIL/MAIL.IN"));
    useStations(kStations);
    importPath_ = dir_ / "mail/MAIL.IN";
  }

  void writeConfig(const std::string& systemFolder, const std::string& importFile) {
    std::string text = "# BBS configuration\r\n#\r\nF6FBB.FRA.EU\r\n";
    for (int n = 2; n <= 13; ++n) {
      text += n == 5 ? systemFolder : "value" + std::to_string(n);
      text += "\r\n";
      if (n == 7) text += "\r\n# more\r\n";
    }
    text += importFile + "\r\n";
    qtest::writeFile(dir_ / "init.srv", text);
  }

  void useStations(const std::vector<Station>& stations) {
    qtest::writeFile(dir_ / "system/wp/wp.sys", qtest::wpSysBytes(stations));
    qtest::writeFile(dir_ / "system/wp/wp_sys.ndx", qtest::indexOf(stations));
  }

  void writeMessage(const std::string& body, const std::string& subject = "query") {
    qtest::writeFile(dir_ / "msg.txt", "SP WP < K1XYZ $12345_K1XYZ\r\n" + subject + "\r\n" + body);
  }

  // Runs the server in the tree with `args` (default: the message file).
  qtest::ChildResult run(std::vector<std::string> args = {"msg.txt"}, const RunOptions& options = {}) {
#if !WP_POSIX_HOST  // no limits nor users to change here: the program as the BBS starts it
    (void)options;
    wptest::ChildOptions inTree;
    inTree.workingDirectory = dir_.path();
    return wptest::runProgram(kDirserv, args, inTree);
#else
    return qtest::runInChild([&] {
      if (::chdir(dir_.path().c_str()) != 0) ::_exit(120);
      ::close_range(3, ~0u, 0);  // only what the server opens itself counts against the limits
      if (options.fileSizeLimit >= 0) {
        std::signal(SIGXFSZ, SIG_IGN);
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
      std::vector<char*> argv{const_cast<char*>(kDirserv.c_str())};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(kDirserv.c_str(), argv.data());
      ::_exit(127);
    });
#endif
  }

  // A normal run: status 0 and nothing on the console.
  void runQuietly() {
    qtest::ChildResult r = run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }

  // A failed run: the number as status and in a one-line report on stderr.
  void expectFailure(const qtest::ChildResult& r, int status, const std::string& file) {
    EXPECT_EQ(r.status, status) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(std::to_string(status)), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }

  std::string reply() { return qtest::readFile(importPath_); }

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
      all += path + "\n" + qtest::readFile(path) + "\n";
    }
    return all;
  }

  qtest::TempDir dir_;
  std::string importPath_;
};

const std::string kHead =
    "SP K1XYZ @ W1BBS < F6FBB\r\n"
    "WP Reply\r\n"
    "DIRSERV 1.7 - WP server for the BBS\r\n";
const std::string kHeadNoRoute =
    "SP K1XYZ @ F6FBB < F6FBB\r\n"
    "WP Reply\r\n"
    "DIRSERV 1.7 - WP server for the BBS\r\n";
const std::string kTail = "[ From WP @ F6FBB ]\r\n\r\n/EX\r\n";

const std::string kG0abc = "On 950615 G0ABC @ G0BBS.GBR.EU zip SW1A Bob London\r\n";
const std::string kK1aa = "On 950615 K1AA @ W1BBS.MA.USA.NOAM zip 02134 Al Boston\r\n";
const std::string kK1ab = "On 950615 K1AB @ K1BBS.NH.USA.NOAM zip ? ? ?\r\n";
const std::string kK1acdef = "On 950615 K1ACDEF @ K1BBS zip 03000 Seven Concord\r\n";
const std::string kK2xy = "On 000101 K2XY @ K2BBS zip 10001 Xavier New York\r\n";

TEST_F(QueryE2eTest, ReplyBytes) {
  writeMessage(
      "R:950614/2300Z @:K1BBS.NH.USA.NOAM #1\r\n"
      "R:950615/0100Z 4711@W1BBS.MA.USA.NOAM\r\n"
      "k1aa ?\r\n"   // exact, found
      "K1ZZ\r\n"     // exact, not found
      "K1AC\r\n"     // found, but no home BBS
      "K1*\r\n"      // prefix
      "K3*\r\n"      // prefix, nothing
      "*\r\n"        // everything
      "K1AB>\r\n"    // after
      "K1AB<\r\n"    // before
      "K1AA*<\r\n"   // "<" behind "*" is cut away unseen
      "K1AB\r\n"
      "K1AB\r\n"     // answered twice
      "/EX\r\n"
      "G0ABC\r\n");  // read after "/EX"
  runQuietly();
  EXPECT_EQ(reply(), kHead + kK1aa + "*** K1ZZ not found.\r\n" + "*** K1AC not found.\r\n" +
                         kK1aa + kK1ab + "*** K1 not found.\r\n" + kK1acdef +  // K1*
                         "*** K3* not found.\r\n" +
                         kG0abc + kK1aa + kK1ab + "***  not found.\r\n" + kK1acdef + kK2xy +  // *
                         "*** K1AB not found.\r\n" + kK1acdef +                                   // K1AB> : 3, 4
                         kK1aa +                                                                  // K1AB< : 1
                         kK1aa +                                                                  // K1AA*<
                         kK1ab + kK1ab + kG0abc + kTail);
}

TEST_F(QueryE2eTest, EmptyBodyGivesTheSixLines) {
  writeMessage("");
  runQuietly();
  EXPECT_EQ(reply(), kHeadNoRoute + kTail);
}

TEST_F(QueryE2eTest, NothingTakenFromInputCanEndALine) {
  // An LF alone is an ordinary byte of a message line, and record fields may
  // hold anything: in the reply each such byte stands as a blank.
  qtest::writeFile(dir_ / "msg.txt",
                   "SP WP < K1XYZ\nSP\r\nquery\r\nR:950615/0100Z @:W1BBS\n/EX.MA\r\nK1AA\nX\r\n");
  useStations({{"K1AA", "W1\r\nBBS", "Al\x1a", "0\n", "Boston\r"}});
  runQuietly();
  EXPECT_EQ(reply(),
            "SP K1XYZ SP @ W1BBS /EX < F6FBB\r\n"
            "WP Reply\r\n"
            "DIRSERV 1.7 - WP server for the BBS\r\n"
            "*** K1AA X not found.\r\n" +
                kTail);
  qtest::writeFile(importPath_, "");
  writeMessage("K1AA\r\n");
  runQuietly();
  EXPECT_EQ(reply(), kHeadNoRoute + "On 950615 K1AA @ W1  BBS zip 0  Al  Boston \r\n" + kTail);
}

TEST_F(QueryE2eTest, ImportFileCreatedAppendedAndEndMarkCut) {
  writeMessage("K1AB\r\n");
  const std::string one = kHeadNoRoute + kK1ab + kTail;

  runQuietly();  // created, with the spelling init.srv gives
  EXPECT_EQ(reply(), one);
  EXPECT_EQ(qtest::readFile(dir_ / "mail/MAIL.IN"), one);

  runQuietly();  // appended
  EXPECT_EQ(reply(), one + one);

  const std::string text = "SP X @ Y < Z\r\nother message\r\n/EX\r\n" + std::string(200, 'x');
  qtest::writeFile(importPath_, text + "\x1a" + std::string(60, 'y') + "\x1a" + std::string(10, 'z'));
  runQuietly();  // the first byte 26 of the last 128 bytes, and all after it, go
  EXPECT_EQ(reply(), text + one);

  qtest::writeFile(importPath_, text + "\x1a" + std::string(128, 'y'));
  runQuietly();  // one further back is kept
  EXPECT_EQ(reply(), text + "\x1a" + std::string(128, 'y') + one);
}

TEST_F(QueryE2eTest, TheIndexBuilderAndTheServerTogether) {
  // A new user's way: the sysop builds the index, then the BBS asks.
  std::vector<Station> stations = {
      {"K2XY", "K2BBS", "Xavier", "10001", "New York", 946684800},
      {"G0ABC", "G0BBS.GBR.EU", "Bob", "SW1A", "London"},
      {"K1AB", "K1BBS.NH.USA.NOAM", "", "", ""},
      {"K1AA", "W1BBS.MA.USA.NOAM", "Al", "02134", "Boston"},
  };
  qtest::writeFile(dir_ / "system/wp/wp.sys", qtest::wpSysBytes(stations));
  ::unlink((dir_ / "system/wp/wp_sys.ndx").c_str());
  qtest::ChildResult built = wptest::runProgram(kNdxbuild, {dir_ / "system/wp"});
  ASSERT_EQ(built.status, 1) << built.out;
  writeMessage("K1*\r\nK2XY\r\nG0<\r\n");
  runQuietly();
  EXPECT_EQ(reply(), kHeadNoRoute + kK1aa + kK1ab + kK2xy + kTail);
}

TEST_F(QueryE2eTest, BannerWithoutArgument) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{" "}}) {
    qtest::ChildResult r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.out.rfind("DIRSERV 1.7", 0), 0u) << r.out;
    EXPECT_EQ(r.out.substr(r.out.find('\n')),
              "\n\n"
              "This program is a server for the FBB BBS to replace the built in WP server\n"
              "in the 5.15c release of VELMOR's BBS program.\n"
              "This program is not for use from the DOS command line.\n");
  }
  EXPECT_FALSE(qtest::fileExists(importPath_));
}

TEST_F(QueryE2eTest, TheSubjectChoosesTheMode) {
  writeMessage("K1AB\r\n", "Re: wp update and WP AUTO-UPDATE");  // both: no mode
  runQuietly();
  EXPECT_FALSE(qtest::fileExists(importPath_));
  writeMessage("K1AB\r\n", "WPUPDATE wp auto update");  // neither: a query
  runQuietly();
  EXPECT_EQ(reply(), kHeadNoRoute + kK1ab + kTail);
  // The tests look at the whole subject, a NUL in it included: an update, no reply.
  writeMessage("K1AB\r\n", std::string("x\0 WP UPDATE", 12));
  runQuietly();
  EXPECT_EQ(reply(), kHeadNoRoute + kK1ab + kTail);
  writeMessage("K1AB\r\n");
  // Only the first word of the command line names the message.
  qtest::writeFile(importPath_, "");
  qtest::ChildResult r = run({"msg.txt missing.txt", "other"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(reply(), kHeadNoRoute + kK1ab + kTail);
}

TEST_F(QueryE2eTest, MissingFilesAndFolders) {
  writeMessage("K1AA\r\nK1AB\r\n");
  struct Case {
    const char* what;
    int status;
    std::string file;        // named in the report
    std::string written;     // what the import file then holds
  };
  const std::string noReply = "<missing>";
  const std::string head = kHeadNoRoute;
  std::vector<Case> cases = {
      {"message file", 2, "nosuch.txt", noReply},
      {"message folder", 3, "msg.txt", noReply},
      {"wp.sys", 2, "wp.sys", head},
      {"index", 2, "wp_sys.ndx", head},
      {"wp folder", 3, "wp_sys.ndx", head},
      {"import folder", 3, "MAIL.IN", noReply},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(importPath_.c_str());
    std::string what = c.what;
    std::vector<std::string> args = {"msg.txt"};
    if (what == "message file") args = {"nosuch.txt"};
    if (what == "message folder") args = {"nosuch\\msg.txt"};
    if (what == "wp.sys") ::rename((dir_ / "system/wp/wp.sys").c_str(), (dir_ / "away").c_str());
    if (what == "index") ::rename((dir_ / "system/wp/wp_sys.ndx").c_str(), (dir_ / "away").c_str());
    if (what == "wp folder") ::rename((dir_ / "system/wp").c_str(), (dir_ / "away").c_str());
    if (what == "import folder") ::rename((dir_ / "mail").c_str(), (dir_ / "away").c_str());
    const std::string before = otherFiles();
    expectFailure(run(args), c.status, c.file);
    EXPECT_EQ(otherFiles(), before);
    if (c.written == noReply) {
      EXPECT_FALSE(qtest::fileExists(importPath_));
    } else {
      EXPECT_EQ(reply(), c.written);
    }
    if (what == "wp.sys") ::rename((dir_ / "away").c_str(), (dir_ / "system/wp/wp.sys").c_str());
    if (what == "index") ::rename((dir_ / "away").c_str(), (dir_ / "system/wp/wp_sys.ndx").c_str());
    if (what == "wp folder") ::rename((dir_ / "away").c_str(), (dir_ / "system/wp").c_str());
    if (what == "import folder") {
      EXPECT_FALSE(qtest::fileExists(dir_ / "away/MAIL.IN"));
      ::rename((dir_ / "away").c_str(), (dir_ / "mail").c_str());
    }
  }
}

TEST_F(QueryE2eTest, RecordPastTheEndOfTheDatabaseIsAFailedRead) {
  // An index built from a longer database names record 9 of a file of six.
  std::vector<qtest::Entry> entries = {{"G0ABC", 0}, {"K1AA", 1}, {"K1AB", 9}, {"K2XY", 5}};
  qtest::writeFile(dir_ / "system/wp/wp_sys.ndx", qtest::indexBytes(entries));
  writeMessage("K1AA\r\nK1AB\r\nK2XY\r\n");
  const std::string before = otherFiles();
  expectFailure(run(), 100, "wp.sys");
  EXPECT_EQ(reply(), kHeadNoRoute + kK1aa);  // cut where the failure came
  EXPECT_EQ(otherFiles(), before);
}

#if WP_POSIX_HOST  // /dev/full
TEST_F(QueryE2eTest, FullImportFileIsAFailedWrite) {
  writeConfig(dosPath(dir_ / "SYSTEM"), "/dev/full");
  writeMessage("K1AA\r\n");
  const std::string before = otherFiles();
  expectFailure(run(), 101, "/dev/full");
  EXPECT_EQ(otherFiles(), before);
}
#endif

#if WP_POSIX_HOST  // resource limits
TEST_F(QueryE2eTest, FileSizeLimitLeavesTheEarlierContentAndWholeLines) {
  // The limit falls inside the K1AA line: the lines before it stay, what
  // reached the file of that line is taken back, the earlier message is intact.
  const std::string before = "SP X @ Y < Z\r\nother\r\n/EX\r\n";
  qtest::writeFile(importPath_, before);
  writeMessage("K1AB\r\nK1AA\r\nK2XY\r\n");
  RunOptions o;
  o.fileSizeLimit = static_cast<long>(before.size() + kHeadNoRoute.size() + kK1ab.size() + 20);
  const std::string others = otherFiles();
  expectFailure(run({"msg.txt"}, o), 101, "MAIL.IN");
  EXPECT_EQ(reply(), before + kHeadNoRoute + kK1ab);
  EXPECT_EQ(otherFiles(), others);
}
#endif

#if WP_POSIX_HOST  // resource limits
TEST_F(QueryE2eTest, TooManyOpenFiles) {
  // A range listing holds the index open while it reads wp.sys: with standard
  // input, output and error, the import file and the index, a limit of five
  // leaves no room for wp.sys.
  writeMessage("K1AA\r\nK1*\r\n");
  RunOptions o;
  o.openFileLimit = 5;
  expectFailure(run({"msg.txt"}, o), 4, "wp.sys");
  EXPECT_EQ(reply(), kHeadNoRoute + kK1aa);
}
#endif

#if WP_POSIX_HOST  // set-uid
TEST_F(QueryE2eTest, AccessDenied) {
  // The server opens wp.sys for reading and writing: a read-only wp.sys is
  // access denied, for a user who is not root.
  writeMessage("K1AA\r\n");
  ::chmod(dir_.path().c_str(), 0755);
  ::chmod((dir_ / "mail").c_str(), 0777);
  ::chmod((dir_ / "system/wp/wp.sys").c_str(), 0444);
  ::chmod((dir_ / "system/wp/wp_sys.ndx").c_str(), 0666);
  RunOptions o;
  o.unprivileged = true;
  qtest::ChildResult probe = qtest::runInChild([&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(1);
    ::_exit(::access((dir_ / "init.srv").c_str(), R_OK) == 0 && ::access((dir_ / "mail").c_str(), W_OK) == 0 ? 0
                                                                                                            : 1);
  });
  if (probe.status != 0) GTEST_SKIP() << "cannot run the server as an unprivileged user on this tree";
  expectFailure(run({"msg.txt"}, o), 5, "wp.sys");
  EXPECT_EQ(reply(), kHeadNoRoute);
}
#endif

}  // namespace
