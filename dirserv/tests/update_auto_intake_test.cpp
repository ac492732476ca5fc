// SPDX-License-Identifier: GPL-2.0-or-later
// WP AUTO-UPDATE lines into fbb.wp records, in this process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirserv/tests/update_fixture.h"
#include "dirserv/update/auto_update_intake.h"
#include "formats/update_record.h"

namespace dirserv::testing {
namespace {

constexpr size_t kUpdHomeBbsOffset = formats::kLayout194.update.homeBbsOffset;
using formats::kWpHomeBbsWidth;
constexpr size_t kUpdNameOffset = formats::kLayout194.update.nameOffset;
using formats::kWpNameWidth;
constexpr size_t kUpdQthOffset = formats::kLayout194.update.qthOffset;
using formats::kWpQthWidth;

constexpr int32_t k950315 = 795225600;
constexpr int32_t k000101 = 946684800;

// A line of the keyword form with one piece changed.
struct Pieces {
  std::string callsign = "QX1ABC-2";
  std::string homeBbs = "QX1BBS.ABC.DEF";
  std::string date = "950315";
  std::string name = "Jean";
  std::string zip = "94000";
  std::string line() const {
    return callsign + " QTH " + homeBbs + " On " + date + " Expires 960315 Name " + name + " Zip " + zip;
  }
};

Pieces withCallsign(std::string v) { Pieces p; p.callsign = std::move(v); return p; }
Pieces withHomeBbs(std::string v) { Pieces p; p.homeBbs = std::move(v); return p; }
Pieces withDate(std::string v) { Pieces p; p.date = std::move(v); return p; }
Pieces withName(std::string v) { Pieces p; p.name = std::move(v); return p; }
Pieces withZip(std::string v) { Pieces p; p.zip = std::move(v); return p; }

const std::string kWorked = Pieces().line();
const UpdateFields kWorkedFields = {k950315, 'U', "QX1ABC", "QX1BBS.ABC.DEF", "94000", "Jean", ""};

UpdateFields worked(void (*change)(UpdateFields&)) {
  UpdateFields f = kWorkedFields;
  change(f);
  return f;
}

class AutoUpdateIntake : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.writeIndex({{"QX1BBS", 1}, {"QZ9ZZ", 0}});
    tree.writeWpSys({homeBbsField("QZ9ZZ.QZ"), homeBbsField("QX1BBS.#NCA.CA.USA.NOAM", '*')});
  }
  UpdateTree tree;
};

struct LineCase {
  std::string line;
  UpdateFields fields;
};

TEST_F(AutoUpdateIntake, LinesBecomeRecordsOfTypeU) {
  const std::string home41 = "QX1BBS.ABCDEFGHIJ.KLMNOPQRST.UVWXYZ.ABCDE";
  ASSERT_EQ(home41.size(), 41u);
  const std::vector<LineCase> cases = {
      {kWorked, kWorkedFields},
      {withCallsign("qx1abc").line(), kWorkedFields},
      {withCallsign("QX1A").line(), worked([](UpdateFields& f) { f.callsign = "QX1A"; })},
      {withCallsign("QX1ABCD-15").line(), worked([](UpdateFields& f) { f.callsign = "QX1ABCD"; })},
      {withHomeBbs("qx1bbs.abc").line(), worked([](UpdateFields& f) { f.homeBbs = "QX1BBS.ABC"; })},
      {withHomeBbs("QX1BBS.#NCA.USA").line(), worked([](UpdateFields& f) { f.homeBbs = "QX1BBS.#NCA.USA"; })},
      {withHomeBbs("QX1BBS.ABC-X").line(), worked([](UpdateFields& f) { f.homeBbs = "QX1BBS.ABC"; })},
      {withHomeBbs(home41).line(), worked([](UpdateFields& f) { f.homeBbs = "QX1BBS.ABCDEFGHIJ.KLMNOPQRST.UVWXYZ.ABCDE"; })},
      {withDate("000101").line(), worked([](UpdateFields& f) { f.updateTime = k000101; })},
      {withName("?").line(), worked([](UpdateFields& f) { f.name = ""; })},
      {withName("jEaN").line(), worked([](UpdateFields& f) { f.name = "jEaN"; })},
      {withName("Maximiliansen").line(), worked([](UpdateFields& f) { f.name = "Maximiliansen"; })},
      {withZip("94000-1234").line(), worked([](UpdateFields& f) { f.zip = "94000"; })},
      {withZip("94000 ").line(), worked([](UpdateFields& f) { f.zip = "94000 "; })},
      {withZip("?").line(), worked([](UpdateFields& f) { f.zip = ""; })},
      {withZip("123456789").line(), worked([](UpdateFields& f) { f.zip = "123456789"; })},
      {withZip("").line(), worked([](UpdateFields& f) { f.zip = ""; })},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    fs::remove(tree.updateFile());
    tree.runWell(takeInAutoUpdates, {c.line});
    std::vector<std::string> records = tree.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(updateFieldsOf(records[0]), c.fields);
    EXPECT_EQ(records[0].substr(4, 2), std::string(2, '\0'));
    EXPECT_EQ(records[0].substr(kUpdQthOffset, kWpQthWidth), std::string(kWpQthWidth, '\0'));
  }
}

TEST_F(AutoUpdateIntake, LinesFailingAnyCheckArePassedOver) {
  const std::vector<std::string> passedOver = {
      "",
      "Hello, my WP entry follows",
      // A keyword missing, or in another case.
      "QX1ABC QTH QX1BBS.ABC On 950315 Expires 960315 Name Jean",
      "QX1ABC qth QX1BBS.ABC On 950315 Expires 960315 Name Jean Zip 94000",
      "QX1ABC QTH QX1BBS.ABC on 950315 Expires 960315 Name Jean Zip 94000",
      "QX1ABC QTH QX1BBS.ABC On 950315 Name Jean Zip 94000",
      "QX1ABC QTH QX1BBS.ABC On 950315 Expires 960315 name Jean Zip 94000",
      // The callsign: too short, too long, a sign outside "0" to "Z".
      withCallsign("QX1").line(),
      withCallsign("QX1-ABCD").line(),
      withCallsign("QX1ABCDE").line(),
      withCallsign("QX1/ABC").line(),
      withCallsign("QX1_ABC").line(),
      // The home BBS: a sign outside, too long, or a bare one the index lacks.
      withHomeBbs("QX1BBS_ABC.X").line(),
      withHomeBbs("QX1BBS/ABC").line(),
      withHomeBbs("QX1BBS.ABCDEFGHIJ.KLMNOPQRST.UVWXYZ.ABCDEF").line(),
      withHomeBbs("QX2BBS").line(),
      // The date: a letter, no time value for it, too short.
      withDate("95O315").line(),
      withDate("700315").line(),
      withDate("400101").line(),
      "QX1ABC QTH QX1BBS.ABC Expires 960315 Name Jean Zip 94000 On 95031",
      // The name or the zip longer than its field.
      withName("Maximiliansens").line(),
      withZip("94000 Paris").line(),
      withZip("1234567890").line(),
  };
  for (const std::string& line : passedOver) {
    SCOPED_TRACE(line);
    fs::remove(tree.updateFile());
    tree.runWell(takeInAutoUpdates, {kWorked, line, kWorked});
    EXPECT_EQ(tree.recordFields(), (std::vector<UpdateFields>{kWorkedFields, kWorkedFields}));
  }
}

TEST_F(AutoUpdateIntake, PassedOverLineLeavesItsFirstPiecesInTheBuffer) {
  // The middle line fails at its zip, after its name went in.
  tree.runWell(takeInAutoUpdates, {withName("Maximilian").line(), withName("Beatrix").line() + " Paris",
                               withName("Bo").line()});
  std::vector<std::string> records = tree.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].substr(kUpdNameOffset, kWpNameWidth), std::string("Maximilian\0\0\0", 13));
  EXPECT_EQ(records[1].substr(kUpdNameOffset, kWpNameWidth), std::string("Bo\0trix\0an\0\0\0", 13));
}

TEST_F(AutoUpdateIntake, SixCharacterHomeBbsIsExpandedThroughTheIndex) {
  tree.runWell(takeInAutoUpdates, {withHomeBbs("qx1bbs").line()});
  std::vector<std::string> records = tree.records();
  ASSERT_EQ(records.size(), 1u);
  // Upper-cased before the lookup; then the record's whole field, filler included.
  EXPECT_EQ(records[0].substr(kUpdHomeBbsOffset, kWpHomeBbsWidth),
            homeBbsField("QX1BBS.#NCA.CA.USA.NOAM", '*'));
}

}  // namespace
}  // namespace dirserv::testing
