// Real faults during an intake end the run by the failure rule; the records
// written before stay in fbb.wp. Each run that ends the process runs in a
// forked child (a death test in the default "fast" style: the child shares
// the test's tree), and the parent reads what it left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirserv/modes.h"
#include "dirserv/tests/update_fixture.h"
#include "dirserv/tests/wp_fixture.h"
#include "formats/update_record.h"

namespace dirserv::testing {
namespace {

constexpr size_t kRecord = formats::kLayout194.update.recordSize;

// A line of each form that needs no lookup, and one that looks up QX1BBS.
struct Form {
  const char* name;
  Intake intake;
  std::string plainLine;
  std::string lookupLine;
};

const std::vector<Form> kForms = {
    {"WP UPDATE", takeInUpdates, "On 950315 QX1ABC/U @ QX1BBS.ABC zip 94000 Jean Springfield",
     "On 950315 QX2ABC/U @ QX1BBS zip 94000 Anne Lake"},
    {"WP AUTO-UPDATE", takeInAutoUpdates, "QX1ABC QTH QX1BBS.ABC On 950315 Expires 960315 Name Jean Zip 94000",
     "QX2ABC QTH QX1BBS On 950315 Expires 960315 Name Anne Zip 1000"},
};

std::vector<std::string> filesNamedUpdateFile(const fs::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().filename() == "fbb.wp") found.push_back(entry.path().string());
  }
  return found;
}

TEST(UpdateFailure, MissingWpDirectoryStopsWith103BeforeTheBody) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    UpdateTree tree(false);
    // Read first, the lookup line would stop the run with 2 (no index).
    EXPECT_EXIT(tree.run(form.intake, {form.lookupLine}), ::testing::ExitedWithCode(103), "error 103");
    EXPECT_TRUE(filesNamedUpdateFile(tree.root()).empty());
    EXPECT_FALSE(fs::exists("fbb.wp"));
  }
}

#if WP_POSIX_HOST  // /dev/full
TEST(UpdateFailure, FullDiskStopsWith101) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    UpdateTree tree;
    fs::create_symlink("/dev/full", tree.updateFile());
    EXPECT_EXIT(tree.run(form.intake, {form.plainLine}), ::testing::ExitedWithCode(101), "error 101");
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
  for (const Form& form : kForms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(form.name) + ": " + c.what);
      UpdateTree tree;
      const std::string earlier(c.earlier, 'e');
      writeBytes(tree.updateFile(), earlier);
      wptest::ChildOptions limited;
      limited.fileSizeLimit = static_cast<long>(c.limit);
      wptest::ChildResult r = wptest::runInChild(
          [&] {
            tree.run(form.intake, {form.plainLine, form.plainLine, form.plainLine});
            return 0;
          },
          limited);
      EXPECT_EQ(r.status, 101) << r.err;
      EXPECT_NE(r.err.find("error 101"), std::string::npos) << r.err;
      const size_t start = c.earlier / kRecord * kRecord;
      std::string after = tree.updateBytes();
      EXPECT_EQ(after.size(), start + c.whole * kRecord);
      if (after.size() < start + c.whole * kRecord) continue;
      EXPECT_EQ(after.substr(0, start), earlier.substr(0, start));
      for (size_t n = 0; n < c.whole; ++n) EXPECT_EQ(fieldsOf(after.substr(start + n * kRecord)).callsign, "QX1ABC");
    }
  }
}
#endif

TEST(UpdateFailure, LookupFaultsStopTheRunAndKeepEarlierRecords) {
  struct Fault {
    const char* what;
    bool writeIndex;
    int code;
  };
  // The index names record 1, but wp.sys holds only record 0.
  const std::vector<Fault> faults = {{"record past the end of wp.sys", true, 100}, {"index missing", false, 2}};
  for (const Form& form : kForms) {
    for (const Fault& fault : faults) {
      SCOPED_TRACE(std::string(form.name) + ": " + fault.what);
      UpdateTree tree;
      if (fault.writeIndex) tree.writeIndex({{"QX1BBS", 1}});
      tree.writeWpSys({homeBbsField("QX1BBS.ABC")});
      std::string earlier(2 * kRecord, 'e');
      writeBytes(tree.updateFile(), earlier);
      // In a child that shares the tree (in this process on Windows).
      qtest::ChildResult r = qtest::runInChild(
          [&] { tree.run(form.intake, {form.plainLine, form.lookupLine, form.plainLine}); });
      EXPECT_EQ(r.status, fault.code);
      EXPECT_NE(r.err.find("error " + std::to_string(fault.code)), std::string::npos) << r.err;
      std::string after = tree.updateBytes();
      ASSERT_EQ(after.size(), 3 * kRecord);
      EXPECT_EQ(after.substr(0, 2 * kRecord), earlier);
      EXPECT_EQ(fieldsOf(after.substr(2 * kRecord)).callsign, "QX1ABC");
    }
  }
}

}  // namespace
}  // namespace dirserv::testing
