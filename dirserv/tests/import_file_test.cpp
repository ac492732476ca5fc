// The import file: created or appended to, an end mark near its end cut away,
// line ends inside a text written as blanks, and a failed write leaving only
// whole lines behind.
#include "dirserv/import_file.h"

#include <gtest/gtest.h>


#include <cerrno>
#include <csignal>
#include <string>

#include "dirserv/server.h"
#include "dirserv/tests/wp_fixture.h"
#include "host/fault.h"
#if WP_POSIX_HOST
#include <sys/resource.h>
#endif

namespace dirserv {
namespace {

class ImportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetServer();
    path_ = dir_ / "mail.in";
    server().importFilePath = path_;
  }

  // Writes `lines` into the import file as it stands.
  void append(std::initializer_list<const char*> lines) {
    openImportFile();
    for (const char* line : lines) writeReplyLine(line);
    closeImportFile();
  }

  qtest::TempDir dir_;
  std::string path_;
};

TEST_F(ImportFileTest, CreatedWhenMissingThenAppendedTo) {
  append({"one", ""});
  EXPECT_EQ(qtest::readFile(path_), "one\r\n\r\n");
  append({"two"});
  EXPECT_EQ(qtest::readFile(path_), "one\r\n\r\ntwo\r\n");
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
      {"\x1a" + std::string(100, 'y'), ""},                                // a short file: all of it
      {"\x1a" + text + "\x1a", "\x1a" + text},                             // one further back stays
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

TEST_F(ImportFileTest, FailedWriteLeavesOnlyWholeLines) {
  // The fault seam fails each write of the run in turn; what stood in the file
  // and the lines before the failing one stay, nothing of that line does.
  const std::string before = "OLD MESSAGE\r\n/EX\r\n";
  for (long failing = 1; failing <= 3; ++failing) {
    qtest::writeFile(path_, before);
    qtest::ChildResult r = qtest::runInChild([&] {
      openImportFile();
      host::injectFault(failing, ENOSPC);
      writeReplyLine("first");
      writeReplyLine("second");
      writeReplyLine("third");
      closeImportFile();
    });
    EXPECT_EQ(r.status, 101) << failing;
    EXPECT_NE(r.err.find("101"), std::string::npos) << r.err;
    std::string expected = before;
    const char* lines[] = {"first\r\n", "second\r\n"};
    for (long i = 1; i < failing; ++i) expected += lines[i - 1];
    EXPECT_EQ(qtest::readFile(path_), expected) << failing;
  }
}

#if WP_POSIX_HOST  // resource limits
TEST_F(ImportFileTest, LineCutShortByTheFileSizeLimitIsTakenBack) {
  // A real short write: the size limit lets three bytes of "second" through.
  const std::string before = "OLD\r\n";
  qtest::writeFile(path_, before);
  const rlim_t limit = before.size() + 10;
  qtest::ChildResult r = qtest::runInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl = {limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    openImportFile();
    writeReplyLine("first");
    writeReplyLine("second");
  });
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(qtest::readFile(path_), before + "first\r\n");
}
#endif

TEST_F(ImportFileTest, OpenFailures) {
  struct Case {
    std::string path;
    int status;
  };
  qtest::makeDirs(dir_ / "folder");
  const Case cases[] = {
      {dir_ / "missing/mail.in", 3},  // a missing folder is no missing file
      {dir_ / "folder", 5},           // a folder is no file
  };
  for (const Case& c : cases) {
    server().importFilePath = c.path;
    qtest::ChildResult r = qtest::runInChild([] { openImportFile(); });
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_NE(r.err.find(c.path), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

}  // namespace
}  // namespace dirserv
