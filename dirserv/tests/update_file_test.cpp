// Where the intakes' records land in fbb.wp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirserv/modes.h"
#include "dirserv/server.h"
#include "dirserv/tests/update_fixture.h"
#include "formats/update_record.h"

namespace dirserv::testing {
namespace {

constexpr size_t kRecord = formats::kLayout194.update.recordSize;

const std::string kUpdateLine = "On 950315 QX1ABC/U @ QX1BBS.ABC.DEF zip 94000 Jean Springfield Gardens";
const std::string kAutoLine = "QX2ABC QTH QX2BBS.ABC On 950315 Expires 960315 Name Anne Zip 1000";

// Bytes that no intake writes, so that an overwrite shows.
std::string oldBytes(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>('A' + i % 26);
  return bytes;
}

TEST(UpdateFile, NewRecordsFollowTheWholeRecordsAlreadyThere) {
  struct Case {
    size_t existingBytes;
    size_t firstNewOffset;
  };
  const std::vector<Case> cases = {
      {0, 0},
      {kRecord, kRecord},
      {3 * kRecord, 3 * kRecord},
      {400, 324},  // three records and 76 bytes: the partial one is overwritten
      {kRecord - 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.existingBytes);
    UpdateTree tree;
    std::string before = oldBytes(c.existingBytes);
    writeBytes(tree.updateFile(), before);
    tree.run(takeInUpdates, {kUpdateLine});
    tree.run(takeInAutoUpdates, {kAutoLine});
    std::string after = tree.updateBytes();
    ASSERT_EQ(after.size(), c.firstNewOffset + 2 * kRecord);
    EXPECT_EQ(after.substr(0, c.firstNewOffset), before.substr(0, c.firstNewOffset));
    EXPECT_EQ(fieldsOf(after.substr(c.firstNewOffset, kRecord)).callsign, "QX1ABC");
    EXPECT_EQ(fieldsOf(after.substr(c.firstNewOffset + kRecord, kRecord)).callsign, "QX2ABC");
  }
}

TEST(UpdateFile, PositionGoesPast32767Records) {
  UpdateTree tree;
  const size_t existing = 40000;
  fs::resize_file((writeBytes(tree.updateFile(), ""), tree.updateFile()), existing * kRecord + 50);
  tree.run(takeInUpdates, {kUpdateLine, kUpdateLine});
  ASSERT_EQ(fs::file_size(tree.updateFile()), (existing + 2) * kRecord);
  std::string bytes = tree.updateBytes();
  EXPECT_EQ(fieldsOf(bytes.substr(existing * kRecord, kRecord)).callsign, "QX1ABC");
  EXPECT_EQ(fieldsOf(bytes.substr((existing + 1) * kRecord, kRecord)).callsign, "QX1ABC");
}

TEST(UpdateFile, OffsetsFourAndFiveAreZeroWhateverTheBufferHeld) {
  for (Intake intake : {takeInUpdates, takeInAutoUpdates}) {
    UpdateTree tree;
    resetServer();
    server().updateRecord.bytes[4] = 0xAA;
    server().updateRecord.bytes[5] = 0x55;
    tree.run(intake, {intake == takeInUpdates ? kUpdateLine : kAutoLine}, false);
    std::vector<std::string> records = tree.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].substr(4, 2), std::string(2, '\0'));
  }
}

}  // namespace
}  // namespace dirserv::testing
