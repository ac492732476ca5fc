// SPDX-License-Identifier: GPL-2.0-or-later
// Real faults during an intake end the run by the failure rule; the records
// written before stay in fbb.wp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirserv/tests/update_fixture.h"
#include "formats/update_record.h"

namespace dirserv::testing {
namespace {

constexpr size_t kRecord = formats::kLayout194.update.recordSize;

// A line that needs no lookup, and one that looks up QX1BBS.
std::string plainLine(const IntakeForm& form) { return form.line("QX1ABC", "QX1BBS.ABC"); }
std::string lookupLine(const IntakeForm& form) { return form.line("QX2ABC", "QX1BBS"); }

std::vector<std::string> filesNamedUpdateFile(const fs::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().filename() == "fbb.wp") found.push_back(entry.path().string());
  }
  return found;
}

TEST(UpdateFailure, MissingWpDirectoryStopsWith103BeforeTheBody) {
  for (const IntakeForm& form : kIntakeForms) {
    SCOPED_TRACE(form.name);
    UpdateTree tree(false);
    // Read first, the lookup line would stop the run with 2 (no index).
    Failure failure = tree.run(form.intake, {lookupLine(form)});
    EXPECT_EQ(failure.code, 103);
    EXPECT_EQ(failure.file, tree.wpDirectory() + "fbb.wp");
    EXPECT_TRUE(filesNamedUpdateFile(tree.root()).empty());
    EXPECT_FALSE(fs::exists("fbb.wp"));
  }
}

#if WP_POSIX_HOST  // /dev/full
TEST(UpdateFailure, FullDiskStopsWith101) {
  for (const IntakeForm& form : kIntakeForms) {
    SCOPED_TRACE(form.name);
    UpdateTree tree;
    fs::create_symlink("/dev/full", tree.updateFile());
    EXPECT_EQ(tree.run(form.intake, {plainLine(form)}).code, 101);
  }
}
#endif

#if WP_POSIX_HOST  // resource limits
TEST(UpdateFailure, WriteCutShortByTheFileSizeLimitLeavesWholeRecords) {
  // A real short write: the size limit ends inside a record of this run. The
  // file is cut back to the last record written whole, never below where the
  // run began to write: after an earlier fragment, that is the fragment's start.
  struct Case {
    const char* what;
    size_t earlier;  // bytes in fbb.wp before the run
    size_t limit;
    size_t whole;  // records of the run that stay
  };
  const std::vector<Case> cases = {
      {"inside the second record", 2 * kRecord, 3 * kRecord + 40, 1},
      {"inside the first record", 2 * kRecord, 2 * kRecord + 40, 0},
      {"after a fragment, inside the first record", 2 * kRecord + 60, 2 * kRecord + 90, 0},
      {"after a fragment, inside the second record", 2 * kRecord + 60, 3 * kRecord + 90, 1},
  };
  for (const IntakeForm& form : kIntakeForms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(form.name) + ": " + c.what);
      UpdateTree tree;
      const std::string earlier(c.earlier, 'e');
      tree.writeWpFile("fbb.wp", earlier);
      wptest::ChildOptions limited;
      limited.fileSizeLimit = static_cast<long>(c.limit);
      wptest::ChildResult r = wptest::runInChild(
          [&] { return tree.run(form.intake, {plainLine(form), plainLine(form), plainLine(form)}).code; }, limited);
      EXPECT_EQ(r.status, 101) << r.err;
      const size_t start = c.earlier / kRecord * kRecord;
      std::string after = tree.updateBytes();
      EXPECT_EQ(after.size(), start + c.whole * kRecord);
      if (after.size() < start + c.whole * kRecord) continue;
      EXPECT_EQ(after.substr(0, start), earlier.substr(0, start));
      for (size_t n = 0; n < c.whole; ++n) EXPECT_EQ(updateFieldsOf(after.substr(start + n * kRecord)).callsign, "QX1ABC");
    }
  }
}
#endif

TEST(UpdateFailure, LookupFaultsStopTheRunAndKeepEarlierRecords) {
  struct Fault {
    const char* what;
    bool writeIndex;
  };
  // wp.sys is gone: the index names a record of it, or there is no index
  // either (and nothing to make one from), which is reported as it always was.
  const std::vector<Fault> faults = {{"wp.sys missing", true}, {"wp.sys and the index missing", false}};
  for (const IntakeForm& form : kIntakeForms) {
    for (const Fault& fault : faults) {
      SCOPED_TRACE(std::string(form.name) + ": " + fault.what);
      UpdateTree tree;
      if (fault.writeIndex) tree.writeIndex({{"QX1BBS", 0}});
      std::string earlier(2 * kRecord, 'e');
      tree.writeWpFile("fbb.wp", earlier);
      Failure failure = tree.run(form.intake, {plainLine(form), lookupLine(form), plainLine(form)});
      EXPECT_EQ(failure.code, 2);
      EXPECT_EQ(failure.file, tree.wpDirectory() + (fault.writeIndex ? "wp.sys" : "wp_sys.ndx"));
      std::string after = tree.updateBytes();
      ASSERT_EQ(after.size(), 3 * kRecord);
      EXPECT_EQ(after.substr(0, 2 * kRecord), earlier);
      EXPECT_EQ(updateFieldsOf(after.substr(2 * kRecord)).callsign, "QX1ABC");
    }
  }
}

}  // namespace
}  // namespace dirserv::testing
