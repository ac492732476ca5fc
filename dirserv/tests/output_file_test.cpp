// SPDX-License-Identifier: GPL-2.0-or-later
// The import file and fbb.wp when another writer makes them between the
// server's failed open and its create: nothing of theirs is emptied, and the
// reply or the records follow what they wrote.
#include "dirserv/bbs/output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "dirserv/bbs/import_file.h"
#include "dirserv/tests/update_fixture.h"
#include "formats/ascii.h"
#include "formats/bbs_profile.h"
#include "host/fault.h"

namespace dirserv::testing {
namespace {

// The other writer: makes `name` with `bytes` just before the server's first
// create of that name.
struct Appearing {
  std::string name;
  std::string bytes;
  bool made = false;
};
Appearing appearing;

void appearBeforeCreate(host::FileOperation kind, const std::string& hostPath) {
  if (kind != host::FileOperation::kCreate || appearing.made) return;
  if (!formats::equalIgnoringAsciiCase(fs::path(hostPath).filename().string(), appearing.name)) return;
  appearing.made = true;
  wptest::writeFile(hostPath, appearing.bytes);
}

class OutputFileTest : public ::testing::Test {
 protected:
  void appearWith(const std::string& name, const std::string& bytes) {
    appearing = Appearing{name, bytes, false};
    host::setOperationHook(appearBeforeCreate);
  }
  void TearDown() override {
    host::setOperationHook(nullptr);
    host::injectFault(0, 0);
    host::recordOperations(false);
  }
  static std::string reply(const char* line) {
    std::string text;
    addReplyLine(text, line);
    return text;
  }
  // The number of the first write on a file named `name` in the recorded operations.
  static long firstWriteOn(const std::string& name) {
    const std::vector<host::RecordedOperation>& ops = host::recordedOperations();
    for (size_t n = 0; n < ops.size(); ++n) {
      if (ops[n].kind == host::FileOperation::kWrite &&
          formats::equalIgnoringAsciiCase(fs::path(ops[n].path).filename().string(), name)) {
        return static_cast<long>(n) + 1;
      }
    }
    return 0;
  }
};

TEST_F(OutputFileTest, AnImportFileMadeMeanwhileKeepsItsBytes) {
  struct Case {
    std::string theirs;
    std::string after;
  };
  const Case cases[] = {
      {"THEIR MESSAGE\r\n/EX\r\n", "THEIR MESSAGE\r\n/EX\r\nREPLY\r\n"},
      {"THEIR MESSAGE\r\n/EX\r\n\x1a", "THEIR MESSAGE\r\n/EX\r\nREPLY\r\n"},  // their end mark gives way
      {"", "REPLY\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theirs);
    UpdateTree tree;
    const std::string path = (tree.root() / "mail.in").string();
    appearWith("mail.in", c.theirs);
    Failure failure = appendReply(path, reply("REPLY"), formats::ownBbsProfile());
    EXPECT_FALSE(failure.failed()) << failureReport(failure);
    EXPECT_TRUE(appearing.made);
    EXPECT_EQ(wptest::fileBytes(path), c.after);
  }
}

TEST_F(OutputFileTest, AFailedReplyAfterTheRaceLeavesTheirFileAsTheyWroteIt) {
  // The file is theirs, not this run's: a failure takes back the reply and
  // keeps the file.
  const std::string theirs = "THEIR MESSAGE\r\n/EX\r\n\x1a";
  UpdateTree tree;
  const std::string path = (tree.root() / "mail.in").string();
  appearWith("mail.in", theirs);
  host::recordOperations(true);
  ASSERT_FALSE(appendReply(path, reply("REPLY"), formats::ownBbsProfile()).failed());
  const long write = firstWriteOn("mail.in");
  ASSERT_NE(write, 0);
  fs::remove(path);
  appearWith("mail.in", theirs);
  host::injectFault(write, EIO);
  EXPECT_EQ(appendReply(path, reply("REPLY"), formats::ownBbsProfile()).code, host::kWriteFault);
  EXPECT_EQ(wptest::fileBytes(path), theirs);
}

TEST_F(OutputFileTest, AnUpdateFileMadeMeanwhileKeepsItsRecords) {
  const size_t record = formats::kLayout194.update.recordSize;
  for (const IntakeForm& form : kIntakeForms) {
    SCOPED_TRACE(form.name);
    UpdateTree tree;
    // One whole record of theirs and the start of another, which is overwritten.
    const std::string theirs = std::string(record, 'T') + "partial";
    appearWith("fbb.wp", theirs);
    tree.runWell(form.intake, {form.line("QX1ABC", "QX1BBS.ABC.DEF")});
    EXPECT_TRUE(appearing.made);
    const std::string after = tree.updateBytes();
    ASSERT_EQ(after.size(), 2 * record);
    EXPECT_EQ(after.substr(0, record), theirs.substr(0, record));
    EXPECT_EQ(updateFieldsOf(after.substr(record)).callsign, "QX1ABC");
  }
}

#if WP_POSIX_HOST  // symbolic links
TEST_F(OutputFileTest, ALinkToAFileNotThereYetCreatesItsTarget) {
  UpdateTree tree;
  const fs::path target = tree.root() / "elsewhere.in";
  const fs::path link = tree.root() / "mail.in";
  fs::create_symlink(target, link);
  host::File f;
  OutputOpen opened = openOutputFile(f, link.string());
  EXPECT_EQ(opened.openError, host::kOk);
  EXPECT_EQ(opened.createError, host::kOk);
  EXPECT_TRUE(opened.created);
  host::closeFile(f);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
  EXPECT_EQ(fs::read_symlink(link), target);
}
#endif

}  // namespace
}  // namespace dirserv::testing
