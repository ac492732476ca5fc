// SPDX-License-Identifier: GPL-2.0-or-later
// The import file: the reply appended in one write, created or appended to,
// an end mark near its end given up to the reply; line ends inside a text
// written as blanks; the lock taken, waited for and removed; and every
// failure leaving the file exactly as it was.
#include "dirserv/bbs/import_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "dirserv/bbs/import_lock.h"
#include "formats/bbs_profile.h"
#include "host/fault.h"
#include "host/wait.h"
#include "tests/test_support.h"
#if WP_POSIX_HOST
#include <sys/resource.h>
#endif

namespace dirserv {
namespace {

std::vector<int> waits;
void countWait(int milliseconds) { waits.push_back(milliseconds); }

class ImportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "mail.in";
    lock_ = dir_ / "mail.lck";
  }
  void TearDown() override {
    host::injectFault(0, 0);
    host::recordOperations(false);
    host::setSleepHook(nullptr);
    waits.clear();
  }

  // After a failed append: the import file as it was (null: none) and no lock.
  void expectAsBefore(const char* before) {
    if (before == nullptr) {
      EXPECT_FALSE(wptest::fileExists(path_));
    } else {
      EXPECT_EQ(wptest::fileBytes(path_), before);
    }
    EXPECT_FALSE(wptest::fileExists(lock_));
  }

  static std::string compose(std::initializer_list<const char*> lines) {
    std::string reply;
    for (const char* line : lines) addReplyLine(reply, line);
    return reply;
  }

  // Composes `lines` and appends them to the import file as it stands.
  Failure append(std::initializer_list<const char*> lines) {
    return appendReply(path_, compose(lines), formats::ownBbsProfile());
  }

  wptest::TempDir dir_;
  std::string path_;
  std::string lock_;
};

TEST_F(ImportFileTest, CreatedWhenMissingThenAppendedTo) {
  EXPECT_FALSE(append({"one", ""}).failed());
  EXPECT_EQ(wptest::fileBytes(path_), "one\r\n\r\n");
  EXPECT_FALSE(append({"two"}).failed());
  EXPECT_EQ(wptest::fileBytes(path_), "one\r\n\r\ntwo\r\n");
  EXPECT_FALSE(wptest::fileExists(lock_));
}

struct MarkCase {
  std::string before;
  std::string after;  // what stands in front of the new line
};

TEST_F(ImportFileTest, EndMarkWithinTheLast128BytesIsCutAtTheFirst) {
  const std::string text(200, 'x');
  const MarkCase cases[] = {
      {text + "\x1a", text},
      {"\x1a", ""},
      {"ab\x1a" "cd\x1a", "ab"},
      {text + "\x1a" + std::string(127, 'y'), text},                      // 128th byte from the end
      {text + "\x1a" + std::string(128, 'y'), text + "\x1a" + std::string(128, 'y')},  // 129th: kept
      {text + "\x1a" + std::string(100, 'y') + "\x1a", text},              // the first in the window
      {std::string("\x1a") + std::string(100, 'y'), ""},                                // a short file: all of it
      {std::string("\x1a") + text + "\x1a", std::string("\x1a") + text},                             // one further back stays
  };
  for (const MarkCase& c : cases) {
    wptest::writeFile(path_, c.before);
    append({"REPLY"});
    EXPECT_EQ(wptest::fileBytes(path_), c.after + "REPLY\r\n") << c.before.size();
  }
}

TEST_F(ImportFileTest, LineEndsAndEndMarksInsideATextBecomeBlanks) {
  append({"a\rb\nc\x1a" "d\r\n", "\xff\x01\t"});
  EXPECT_EQ(wptest::fileBytes(path_), std::string("a b c d  \r\n\xff\x01\t\r\n"));
}

TEST_F(ImportFileTest, ALineIsCutToItsFirst255Characters) {
  std::string reply;
  addReplyLine(reply, std::string(300, 'L'));
  addReplyLine(reply, std::string(255, 'x'));
  EXPECT_EQ(reply, std::string(255, 'L') + "\r\n" + std::string(255, 'x') + "\r\n");
}

TEST_F(ImportFileTest, LockNames) {
  // The Linux BBS always writes "lck"; the DOS spelling follows the name.
  for (const formats::BbsProfile* profile : {&formats::kDosBbs, &formats::kLinuxBbs}) {
  const std::string caps = profile == &formats::kDosBbs ? "LCK" : "lck";
  const std::pair<const char*, std::string> cases[] = {
      {"MAIL.IN", "MAIL." + caps},
      {"mail.in", "mail.lck"},
      {"import", "import.lck"},
      {"C:\\FBB\\MAIL.IN", "C:\\FBB\\MAIL." + caps},
      {"C:\\FBB.D\\MAIL", "C:\\FBB.D\\MAIL." + caps},   // a dot in a folder is no extension
      {"/var/fbb/Mail.In", "/var/fbb/Mail.lck"},
      {"D:MAIL.A.B", "D:MAIL.A." + caps},               // only the last dot starts the extension
      {"mail.lck", "mail.lck.lck"},                     // never the import file itself
      {"MAIL.Lck", "MAIL.Lck.lck"},
  };
  for (const auto& [importPath, lock] : cases) {
    EXPECT_EQ(lockPathOf(importPath, *profile), lock) << profile->name << " " << importPath;
  }
  }
}

// The import file before each failing append: an earlier message, with and
// without an end mark and what follows it, and no file at all.
const char* const kMissing = nullptr;
const std::vector<const char*> kBefore = {"OLD MESSAGE\r\n/EX\r\n", "OLD MESSAGE\r\n/EX\r\n\x1a", "OLD\r\n/EX\r\n\x1azz",
                                          kMissing};

TEST_F(ImportFileTest, EveryFailingOperationLeavesTheFileAsItWas) {
  for (const char* before : kBefore) {
    // The operations of a clean append, then each failing in turn.
    if (before != kMissing) wptest::writeFile(path_, before);
    host::recordOperations(true);
    ASSERT_FALSE(append({"first", "second", "/EX"}).failed());
    const long operations = static_cast<long>(host::recordedOperations().size());
    wptest::removeTree(path_);
    for (long failing = 1; failing <= operations; ++failing) {
      SCOPED_TRACE(std::string(before == kMissing ? "no file" : before) + ", operation " + std::to_string(failing));
      if (before != kMissing) wptest::writeFile(path_, before);
      host::recordOperations(true);
      host::injectFault(failing, EIO);
      Failure failure = append({"first", "second", "/EX"});
      host::injectFault(0, 0);
      // The lock's removal is the last operation: it fails quietly.
      if (host::recordedOperations().back().kind == host::FileOperation::kDelete && !failure.failed()) {
        EXPECT_TRUE(wptest::fileExists(lock_));
        wptest::removeTree(lock_);
        wptest::removeTree(path_);
        continue;
      }
      EXPECT_TRUE(failure.failed());
      EXPECT_EQ(failureReport(failure).find('\n'), failureReport(failure).size() - 1);
      expectAsBefore(before);
      wptest::removeTree(path_);
    }
  }
}

#if WP_POSIX_HOST  // resource limits
TEST_F(ImportFileTest, AReplyCutShortByTheFileSizeLimitIsTakenBack) {
  // A real short write: the limit lets a few bytes of the reply through.
  for (const char* before : kBefore) {
    SCOPED_TRACE(before == kMissing ? "no file" : before);
    if (before != kMissing) wptest::writeFile(path_, before);
    const rlim_t limit = (before == kMissing ? 0 : std::string(before).size()) + 10;
    wptest::ChildResult r = wptest::runInChild([&] {
      std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit rl = {limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &rl);
      Failure failure = append({"first line", "second line"});
      std::printf("%s", failure.file.c_str());
      return failure.code;
    });
    EXPECT_EQ(r.status, 101);
    EXPECT_EQ(r.out, path_);
    expectAsBefore(before);
    wptest::removeTree(path_);
  }
}
#endif

TEST_F(ImportFileTest, AFreshLockIsWaitedForOnceASecondForAMinute) {
  const std::string before = "OLD\r\n\x1a";
  wptest::writeFile(path_, before);
  // Another program's lock, in another spelling: the name is matched without
  // regard to case, as every name is. Fifty minutes old is still fresh.
  const std::string theirs = dir_ / "MAIL.LCK";
  wptest::writeFile(theirs, "");
  ASSERT_TRUE(wptest::setWrittenAgo(theirs, 3000));
  host::setSleepHook(countWait);
  Failure failure = append({"REPLY"});
  int total = 0;
  for (int w : waits) total += w;
  EXPECT_EQ(waits.size(), 60u);
  EXPECT_EQ(total, 60000);
  EXPECT_EQ(failure.code, 5);
  EXPECT_EQ(failure.file, dir_ / "mail.lck");
  EXPECT_NE(failureReport(failure).find("error 5 "), std::string::npos) << failureReport(failure);
  EXPECT_EQ(wptest::fileBytes(path_), before);
  EXPECT_TRUE(wptest::fileExists(theirs));  // not ours to remove

  // A lock that goes during the wait: the reply follows at the next look.
  static std::string going;
  going = theirs;
  waits.clear();
  host::setSleepHook([](int milliseconds) {
    waits.push_back(milliseconds);
    if (waits.size() == 3) wptest::removeTree(going);
  });
  EXPECT_FALSE(append({"REPLY"}).failed());
  EXPECT_EQ(waits.size(), 3u);
  EXPECT_EQ(wptest::fileBytes(path_), "OLD\r\nREPLY\r\n");
  EXPECT_EQ(wptest::listFolder(dir_.path()), std::vector<std::string>{"mail.in"});
}

TEST_F(ImportFileTest, ALockOlderThanAnHourIsRemovedAndTheReplyAppended) {
  wptest::writeFile(lock_, "");
  ASSERT_TRUE(wptest::setWrittenAgo(lock_, 7200));
  host::setSleepHook(countWait);
  EXPECT_FALSE(append({"REPLY"}).failed());
  EXPECT_EQ(waits.size(), 0u);
  EXPECT_EQ(wptest::fileBytes(path_), "REPLY\r\n");
  EXPECT_FALSE(wptest::fileExists(lock_));
}

TEST_F(ImportFileTest, OpenFailures) {
  struct Case {
    std::string path;
    int status;
    std::string named;  // in the report
  };
  wptest::makeDirs(dir_ / "folder.d");
  const Case cases[] = {
      {dir_ / "missing/mail.in", 3, dir_ / "missing/mail.in"},  // a missing folder is no missing file
      {dir_ / "folder.d", 5, dir_ / "folder.d"},                 // a folder is no file
  };
  for (const Case& c : cases) {
    Failure failure = appendReply(c.path, compose({"REPLY"}), formats::ownBbsProfile());
    EXPECT_EQ(failure.code, c.status) << c.path;
    EXPECT_EQ(failure.file, c.named);
    EXPECT_EQ(wptest::listFolder(dir_.path()), std::vector<std::string>{"folder.d"}) << "the lock left behind";
  }
}

}  // namespace
}  // namespace dirserv
