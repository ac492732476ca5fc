// The import file: the reply appended in one write, created or appended to,
// an end mark near its end given up to the reply; line ends inside a text
// written as blanks; the lock taken, waited for and removed; and every
// failure leaving the file exactly as it was.
#include "dirserv/import_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <string>
#include <vector>

#include "dirserv/import_lock.h"
#include "dirserv/server.h"
#include "dirserv/tests/wp_fixture.h"
#include "host/bbs_host.h"
#include "host/console.h"
#include "host/fault.h"
#include "host/wait.h"
#if WP_POSIX_HOST
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#endif

namespace dirserv {
namespace {

std::vector<int> waits;
void countWait(int milliseconds) { waits.push_back(milliseconds); }

// Sets a file's times `seconds` into the past.
void ageFile(const std::string& path, long seconds) {
#if !WP_POSIX_HOST
  wptest::setWrittenAgo(path, seconds);
#else
  struct timeval then[2];
  then[0].tv_sec = then[1].tv_sec = std::time(nullptr) - seconds;
  then[0].tv_usec = then[1].tv_usec = 0;
  ::utimes(path.c_str(), then);
#endif
}

class ImportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetServer();
    path_ = dir_ / "mail.in";
    lock_ = dir_ / "mail.lck";
    server().importFilePath = path_;
  }

  // After a failed append: the import file as it was (null: none) and no lock.
  void expectAsBefore(const char* before) {
    if (before == nullptr) {
      EXPECT_FALSE(qtest::fileExists(path_));
    } else {
      EXPECT_EQ(qtest::readFile(path_), before);
    }
    EXPECT_FALSE(qtest::fileExists(lock_));
  }

  void compose(std::initializer_list<const char*> lines) {
    server().reply.clear();
    for (const char* line : lines) writeReplyLine(line);
  }

  // Composes `lines` and appends them to the import file as it stands.
  void append(std::initializer_list<const char*> lines) {
    compose(lines);
    appendReply();
  }

  qtest::TempDir dir_;
  std::string path_;
  std::string lock_;
};

TEST_F(ImportFileTest, CreatedWhenMissingThenAppendedTo) {
  append({"one", ""});
  EXPECT_EQ(qtest::readFile(path_), "one\r\n\r\n");
  append({"two"});
  EXPECT_EQ(qtest::readFile(path_), "one\r\n\r\ntwo\r\n");
  EXPECT_FALSE(qtest::fileExists(lock_));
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
    qtest::writeFile(path_, c.before);
    append({"REPLY"});
    EXPECT_EQ(qtest::readFile(path_), c.after + "REPLY\r\n") << c.before.size();
  }
}

TEST_F(ImportFileTest, LineEndsAndEndMarksInsideATextBecomeBlanks) {
  append({"a\rb\nc\x1a" "d\r\n", "\xff\x01\t"});
  EXPECT_EQ(qtest::readFile(path_), std::string("a b c d  \r\n\xff\x01\t\r\n"));
}

TEST_F(ImportFileTest, ALineIsCutToItsFirst255Characters) {
  const std::string long_(300, 'L');
  server().reply.clear();
  writeReplyLine(long_);
  writeReplyLine(std::string(255, 'x'));
  EXPECT_EQ(server().reply, std::string(255, 'L') + "\r\n" + std::string(255, 'x') + "\r\n");
}

TEST_F(ImportFileTest, LockNames) {
  // The Linux BBS always writes "lck"; the DOS spelling follows the name.
  const std::string caps = host::lockExtensionFollowsName() ? "LCK" : "lck";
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
  for (const auto& [importPath, lock] : cases) EXPECT_EQ(lockPathOf(importPath), lock) << importPath;
}

// The import file before each failing append: an earlier message, with and
// without an end mark and what follows it, and no file at all.
const char* const kMissing = nullptr;
const std::vector<const char*> kBefore = {"OLD MESSAGE\r\n/EX\r\n", "OLD MESSAGE\r\n/EX\r\n\x1a", "OLD\r\n/EX\r\n\x1azz",
                                          kMissing};

TEST_F(ImportFileTest, EveryFailingOperationLeavesTheFileAsItWas) {
  for (const char* before : kBefore) {
    // The operations of a clean append, then each failing in turn.
    if (before != kMissing) qtest::writeFile(path_, before);
    qtest::ChildResult clean = qtest::runInChild([&] {
      host::recordOperations(true);
      append({"first", "second", "/EX"});
      std::printf("%zu\n", host::recordedOperations().size());
    });
    ASSERT_EQ(clean.status, 0) << clean.err;
    const long operations = std::stol(clean.out);
    ::unlink(path_.c_str());
    for (long failing = 1; failing <= operations; ++failing) {
      SCOPED_TRACE(std::string(before == kMissing ? "no file" : before) + ", operation " + std::to_string(failing));
      if (before != kMissing) qtest::writeFile(path_, before);
      qtest::ChildResult r = qtest::runInChild([&] {
        host::recordOperations(true);
        host::injectFault(failing, EIO);
        append({"first", "second", "/EX"});
        // The lock's removal is the last operation: it fails quietly.
        const host::RecordedOperation& last = host::recordedOperations().back();
        host::exitProcess(last.kind == host::FileOperation::kDelete ? 42 : 0);
      });
      if (r.status == 42) {
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(qtest::fileExists(lock_));
        ::unlink(lock_.c_str());
        ::unlink(path_.c_str());
        continue;
      }
      EXPECT_NE(r.status, 0) << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
      expectAsBefore(before);
      ::unlink(path_.c_str());
    }
  }
}

#if WP_POSIX_HOST  // resource limits
TEST_F(ImportFileTest, AReplyCutShortByTheFileSizeLimitIsTakenBack) {
  // A real short write: the limit lets a few bytes of the reply through.
  for (const char* before : kBefore) {
    SCOPED_TRACE(before == kMissing ? "no file" : before);
    if (before != kMissing) qtest::writeFile(path_, before);
    const rlim_t limit = (before == kMissing ? 0 : std::string(before).size()) + 10;
    qtest::ChildResult r = qtest::runInChild([&] {
      std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit rl = {limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &rl);
      append({"first line", "second line"});
    });
    EXPECT_EQ(r.status, 101);
    EXPECT_NE(r.err.find(path_), std::string::npos) << r.err;
    expectAsBefore(before);
    ::unlink(path_.c_str());
  }
}
#endif

TEST_F(ImportFileTest, AFreshLockIsWaitedForOnceASecondForAMinute) {
  const std::string before = "OLD\r\n\x1a";
  qtest::writeFile(path_, before);
  // Another program's lock, in another spelling: the name is matched without
  // regard to case, as every name is. Fifty minutes old is still fresh.
  const std::string theirs = dir_ / "MAIL.LCK";
  qtest::writeFile(theirs, "");
  ageFile(theirs, 3000);
  qtest::ChildResult r = qtest::runInChild([&] {
    host::setSleepHook(countWait);
    compose({"REPLY"});
#if WP_POSIX_HOST  // the child's end tells what it counted
    std::atexit([] {
      int total = 0;
      for (int w : waits) total += w;
      std::printf("%zu waits, %d ms", waits.size(), total);
    });
#endif
    appendReply();
  });
#if !WP_POSIX_HOST  // the run took place in this process: what it counted is here
  int total = 0;
  for (int w : waits) total += w;
  r.out = std::to_string(waits.size()) + " waits, " + std::to_string(total) + " ms";
  host::setSleepHook(nullptr);
  waits.clear();
#endif
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.out, "60 waits, 60000 ms");
  EXPECT_NE(r.err.find("error 5 "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("mail.lck"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(qtest::readFile(path_), before);
  EXPECT_TRUE(qtest::fileExists(theirs));  // not ours to remove

  // A lock that goes during the wait: the reply follows at the next look.
  static std::string going;
  going = theirs;
  r = qtest::runInChild([&] {
    host::setSleepHook([](int milliseconds) {
      waits.push_back(milliseconds);
      if (waits.size() == 3) ::unlink(going.c_str());
    });
    append({"REPLY"});
    std::printf("%zu waits", waits.size());
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "3 waits");
  EXPECT_EQ(qtest::readFile(path_), "OLD\r\nREPLY\r\n");
  EXPECT_EQ(wptest::listFolder(dir_.path()), std::vector<std::string>{"mail.in"});
}

TEST_F(ImportFileTest, ALockOlderThanAnHourIsRemovedAndTheReplyAppended) {
  qtest::writeFile(lock_, "");
  ageFile(lock_, 7200);
  qtest::ChildResult r = qtest::runInChild([&] {
    host::setSleepHook(countWait);
    append({"REPLY"});
    std::printf("%zu waits", waits.size());
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0 waits");
  EXPECT_EQ(qtest::readFile(path_), "REPLY\r\n");
  EXPECT_FALSE(qtest::fileExists(lock_));
}

TEST_F(ImportFileTest, OpenFailures) {
  struct Case {
    std::string path;
    int status;
    std::string named;  // in the report
  };
  qtest::makeDirs(dir_ / "folder.d");
  const Case cases[] = {
      {dir_ / "missing/mail.in", 3, dir_ / "missing/mail.in"},  // a missing folder is no missing file
      {dir_ / "folder.d", 5, dir_ / "folder.d"},                 // a folder is no file
  };
  for (const Case& c : cases) {
    server().importFilePath = c.path;
    qtest::ChildResult r = qtest::runInChild([&] { append({"REPLY"}); });
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_EQ(wptest::listFolder(dir_.path()), std::vector<std::string>{"folder.d"}) << "the lock left behind";
  }
}

}  // namespace
}  // namespace dirserv
