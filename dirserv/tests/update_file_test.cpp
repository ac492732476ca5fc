// SPDX-License-Identifier: GPL-2.0-or-later
// Where the intakes' records land in fbb.wp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirserv/tests/update_fixture.h"
#include "dirserv/update/auto_update_intake.h"
#include "dirserv/update/update_intake.h"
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
    tree.writeWpFile("fbb.wp", before);
    tree.runWell(takeInUpdates, {kUpdateLine});
    tree.runWell(takeInAutoUpdates, {kAutoLine});
    std::string after = tree.updateBytes();
    ASSERT_EQ(after.size(), c.firstNewOffset + 2 * kRecord);
    EXPECT_EQ(after.substr(0, c.firstNewOffset), before.substr(0, c.firstNewOffset));
    EXPECT_EQ(updateFieldsOf(after.substr(c.firstNewOffset, kRecord)).callsign, "QX1ABC");
    EXPECT_EQ(updateFieldsOf(after.substr(c.firstNewOffset + kRecord, kRecord)).callsign, "QX2ABC");
  }
}

TEST(UpdateFile, PositionGoesPast32767Records) {
  UpdateTree tree;
  const size_t existing = 40000;
  tree.writeWpFile("fbb.wp", "");
  fs::resize_file(tree.updateFile(), existing * kRecord + 50);
  tree.runWell(takeInUpdates, {kUpdateLine, kUpdateLine});
  ASSERT_EQ(fs::file_size(tree.updateFile()), (existing + 2) * kRecord);
  std::string bytes = tree.updateBytes();
  EXPECT_EQ(updateFieldsOf(bytes.substr(existing * kRecord, kRecord)).callsign, "QX1ABC");
  EXPECT_EQ(updateFieldsOf(bytes.substr((existing + 1) * kRecord, kRecord)).callsign, "QX1ABC");
}

TEST(UpdateFile, OffsetsFourAndFiveAreZeroInEveryRecord) {
  // Fields as long as they go, and a home BBS copied whole from wp.sys, on
  // lines after lines: no field reaches the BBS's flag.
  const std::string full = "On 950315 QX1ABCD/U @ QX1BBS.ABCDEFGHIJ.KLMNOPQRST.UVWXYZ.ABCDE zip 123456789 "
                           "Maximiliansen Springfield Gardens North Sides";
  for (Intake intake : {takeInUpdates, takeInAutoUpdates}) {
    UpdateTree tree;
    tree.writeIndex({{"QX1BBS", 0}});
    tree.writeWpSys({std::string(formats::kWpHomeBbsWidth, 'H')});
    const std::string expanded = intake == takeInUpdates ? "On 950315 QX1ABC/U @ QX1BBS zip 1 A B"
                                                         : "QX2ABC QTH QX1BBS On 950315 Expires 960315 Name A Zip 1";
    tree.runWell(intake, {intake == takeInUpdates ? full : kAutoLine, expanded, kUpdateLine, kAutoLine});
    std::vector<std::string> records = tree.records();
    ASSERT_GE(records.size(), 2u);
    for (const std::string& record : records) EXPECT_EQ(record.substr(4, 2), std::string(2, '\0'));
  }
}

}  // namespace
}  // namespace dirserv::testing
