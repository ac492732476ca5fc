// Real faults during an intake end the run by the failure rule; the records
// written before stay in fbb.wp. Each run that ends the process runs in a
// forked child (a death test in the default "fast" style: the child shares
// the test's tree), and the parent reads what it left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirserv/modes.h"
#include "dirserv/tests/update_fixture.h"
#include "formats/update_record.h"

namespace dirserv::testing {
namespace {

constexpr size_t kRecord = formats::kUpdateRecordSize;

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

#if WP_POSIX_HOST  // a death test that shares the test's tree needs fork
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
      EXPECT_EXIT(tree.run(form.intake, {form.plainLine, form.lookupLine, form.plainLine}),
                  ::testing::ExitedWithCode(fault.code), "error " + std::to_string(fault.code));
      std::string after = tree.updateBytes();
      ASSERT_EQ(after.size(), 3 * kRecord);
      EXPECT_EQ(after.substr(0, 2 * kRecord), earlier);
      EXPECT_EQ(fieldsOf(after.substr(2 * kRecord)).callsign, "QX1ABC");
    }
  }
}
#endif

}  // namespace
}  // namespace dirserv::testing
