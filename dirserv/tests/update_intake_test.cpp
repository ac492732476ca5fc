// SPDX-License-Identifier: GPL-2.0-or-later
// WP UPDATE lines into fbb.wp records, in this process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirserv/tests/update_fixture.h"
#include "dirserv/update/update_intake.h"
#include "formats/update_record.h"

namespace dirserv::testing {
namespace {

constexpr size_t kUpdCallsignOffset = formats::kLayout194.update.callsignOffset;
using formats::kWpCallsignWidth;
constexpr size_t kUpdHomeBbsOffset = formats::kLayout194.update.homeBbsOffset;
using formats::kWpHomeBbsWidth;
constexpr size_t kUpdNameOffset = formats::kLayout194.update.nameOffset;
using formats::kWpNameWidth;

constexpr int32_t k950315 = 795225600;
constexpr int32_t k960229 = 825552000;
constexpr int32_t k000101 = 946684800;

const std::string kWorked = "On 950315 QX1ABC/U @ QX1BBS.ABC.DEF zip 94000 Jean Springfield Gardens";
const UpdateFields kWorkedFields = {k950315, 'U', "QX1ABC", "QX1BBS.ABC.DEF", "94000", "Jean", "Springfield Gardens"};

// Every test's tree has an index, so that bare home BBS texts are looked up
// and not found unless a test says otherwise.
class UpdateIntake : public ::testing::Test {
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

TEST_F(UpdateIntake, LinesBecomeRecordsFieldByField) {
  const std::string name13 = "Maximiliansen";
  const std::string qth31 = "Springfield Gardens North Sides";
  const std::string home41 = "QX1BBS.ABCDEFGHIJ.KLMNOPQRST.UVWXYZ.ABCDE";
  ASSERT_EQ(name13.size(), 13u);
  ASSERT_EQ(qth31.size(), 31u);
  ASSERT_EQ(home41.size(), 41u);
  const std::vector<LineCase> cases = {
      {kWorked, kWorkedFields},
      {"ON 960229 QX2AB/D @ QX2BBS.X zip 1000 Anne Lake", {k960229, 'D', "QX2AB", "QX2BBS.X", "1000", "Anne", "Lake"}},
      {"on 000101 QX3A/U @ QX3BBS.X zip 7 Bo Hill", {k000101, 'U', "QX3A", "QX3BBS.X", "7", "Bo", "Hill"}},
      // "?" stands for unknown: zip and name only when exactly "?", the QTH
      // whenever it begins with one.
      {"On 950315 QX1ABC/U @ QX1BBS.X zip ? ? ?", {k950315, 'U', "QX1ABC", "QX1BBS.X", "", "", ""}},
      {"On 950315 QX1ABC/U @ QX1BBS.X zip ?? ?a ?somewhere", {k950315, 'U', "QX1ABC", "QX1BBS.X", "??", "?a", ""}},
      // Texts as long as their fields fill them.
      {"On 950315 QX1ABCD/U @ " + home41 + " zip 123456789 " + name13 + " " + qth31,
       {k950315, 'U', "QX1ABCD", home41, "123456789", name13, qth31}},
      // A longer QTH keeps its first 31 characters.
      {"On 950315 QX1ABC/U @ QX1BBS.X zip 94000 Jean " + qth31 + " and more",
       {k950315, 'U', "QX1ABC", "QX1BBS.X", "94000", "Jean", qth31}},
      // Case is kept as typed; only the first two letters qualify the line.
      {"On 950315 qx1abc/u @ qx1bbs.abc zip 94000 jean springfield", {k950315, 'u', "qx1abc", "qx1bbs.abc", "94000", "jean", "springfield"}},
      // No "/": an empty callsign, the type is what followed the date.
      {"On 950315 U @ QX1BBS.ABC zip 94000 Jean Springfield", {k950315, 'U', "", "QX1BBS.ABC", "94000", "Jean", "Springfield"}},
      // A sentence that starts with "On" and a date is parsed all the same.
      {"On 950315 we met", {k950315, 'w', "", "", "", "", ""}},
      // Too few blanks: the missing pieces are empty, the QTH takes the rest.
      {"On 950315 QX1ABC/U @ QX1BBS.X zip 94000", {k950315, 'U', "QX1ABC", "QX1BBS.X", "", "", "94000"}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    fs::remove(tree.updateFile());
    tree.runWell(takeInUpdates, {c.line});
    std::vector<std::string> records = tree.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(updateFieldsOf(records[0]), c.fields);
    EXPECT_EQ(records[0][4], '\0');
    EXPECT_EQ(records[0][5], '\0');
  }
}

TEST_F(UpdateIntake, PassedOverLinesWriteNothingAndKeepThePosition) {
  const std::vector<std::string> passedOver = {
      "",
      "Hello, here are my updates",
      "oN 950315 QX1ABC/U @ QX1BBS.ABC zip 94000 Jean Springfield",
      " On 950315 QX1ABC/U @ QX1BBS.ABC zip 94000 Jean Springfield",
      "O",
      // Over-long pieces.
      "On 950315 QX1ABCDE/U @ QX1BBS.ABC zip 94000 Jean Springfield",
      "On 950315 QX1ABC/U @ QX1BBS.ABCDEFGHIJ.KLMNOPQRST.UVWXYZ.ABCDEF zip 94000 Jean Springfield",
      "On 950315 QX1ABC/U @ QX1BBS.ABC zip 94000-1234 Jean Springfield",
      "On 950315 QX1ABC/U @ QX1BBS.ABC zip 94000 Maximiliansens Springfield",
      // Nothing after the "/".
      "On 950315 QX1ABC/",
      // Dates without a time value: a year below 72 outside 2000-2037, no number.
      "On 700315 QX1ABC/U @ QX1BBS.ABC zip 94000 Jean Springfield",
      "On 400101 QX1ABC/U @ QX1BBS.ABC zip 94000 Jean Springfield",
      "On 9X0315 QX1ABC/U @ QX1BBS.ABC zip 94000 Jean Springfield",
      "Only one line here",
  };
  for (const std::string& line : passedOver) {
    SCOPED_TRACE(line);
    fs::remove(tree.updateFile());
    tree.runWell(takeInUpdates, {kWorked, line, kWorked});
    EXPECT_EQ(tree.recordFields(), (std::vector<UpdateFields>{kWorkedFields, kWorkedFields}));
  }
}

TEST_F(UpdateIntake, BytesBehindTerminatorsCarryOverFromEarlierLines) {
  tree.runWell(takeInUpdates, {
                              "On 950315 QX1ABCD/U @ QX1BBS.X zip 94000 Maximilian Springfield",
                              "On 950315 QX1ABC/U @ QX1BBS.X zip 94000 Beatrix Springfield",
                          });
  std::vector<std::string> records = tree.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].substr(kUpdNameOffset, kWpNameWidth), std::string("Maximilian\0\0\0", 13));
  // The seven characters, their NUL, then the first name's "an", its NUL and two zeros.
  EXPECT_EQ(records[1].substr(kUpdNameOffset, kWpNameWidth), std::string("Beatrix\0an\0\0\0", 13));
  EXPECT_EQ(records[1].substr(kUpdCallsignOffset, kWpCallsignWidth), std::string("QX1ABC\0", 7));
}

TEST_F(UpdateIntake, SkippedLineLeavesItsFirstPiecesInTheBuffer) {
  // The middle line is skipped at its zip, after its callsign went in.
  tree.runWell(takeInUpdates, {
                              "On 950315 QX1ABCD/U @ QX1BBS.X zip 94000 Jean Springfield",
                              "On 950315 QX9/U @ QX1BBS.X zip 94000-1234 Jean Springfield",
                              "On 950315 Q1/U @ QX1BBS.X zip 94000 Jean Springfield",
                          });
  std::vector<std::string> records = tree.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].substr(kUpdCallsignOffset, kWpCallsignWidth), std::string("Q1\0\0BCD", 7));
}

TEST_F(UpdateIntake, BareHomeBbsIsExpandedThroughTheIndex) {
  const std::string wholeField = homeBbsField("QX1BBS.#NCA.CA.USA.NOAM", '*');
  struct Case {
    std::string homeBbs;
    std::string storedField;  // all 41 bytes, or the text when not expanded
  };
  const std::vector<Case> cases = {
      {"QX1BBS", wholeField},  // found: the record's whole field, filler included
      {"QX2BBS", "QX2BBS"},    // not in the index: stays as written
      {"qx1bbs", "qx1bbs"},    // looked up unchanged, so the case must match
      {"QX1BBSA", "QX1BBSA"},  // looked up, but no key has seven characters (update_intakes_test.cpp)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.homeBbs);
    fs::remove(tree.updateFile());
    tree.runWell(takeInUpdates, {"On 950315 QX1ABC/U @ " + c.homeBbs + " zip 94000 Jean Springfield"});
    std::vector<std::string> records = tree.records();
    ASSERT_EQ(records.size(), 1u);
    if (c.storedField.size() == kWpHomeBbsWidth) {
      EXPECT_EQ(records[0].substr(kUpdHomeBbsOffset, kWpHomeBbsWidth), c.storedField);
    } else {
      EXPECT_EQ(updateFieldsOf(records[0]).homeBbs, c.storedField);
    }
    EXPECT_EQ(updateFieldsOf(records[0]).zip, "94000");
  }
}

TEST_F(UpdateIntake, LowerCaseHomeBbsIsFoundAtItsRunsEnd) {
  // A lower-case key at the end of the 'A' run is the first probe; a search
  // over the whole index would turn away from the 'Q' run there.
  tree.writeIndex({{"A1", 0}, {"A2", 1}, {"a1", 2}, {"QX1BBS", 3}, {"QZ9ZZ", 4}, {"qx1bbs", 5}});
  tree.writeWpSys({homeBbsField("A1.QZ"), homeBbsField("A2.QZ"), homeBbsField("a1.QZ"),
                   homeBbsField("QX1BBS.#NCA.CA.USA.NOAM", '*'), homeBbsField("QZ9ZZ.QZ"),
                   homeBbsField("QX2BBS.LOWER", '+')});
  tree.runWell(takeInUpdates, {"On 950315 QX1ABC/U @ QX1BBS zip 94000 Jean Springfield",
                           "On 950315 QX1ABC/U @ qx1bbs zip 94000 Jean Springfield"});
  std::vector<std::string> records = tree.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].substr(kUpdHomeBbsOffset, kWpHomeBbsWidth), homeBbsField("QX1BBS.#NCA.CA.USA.NOAM", '*'));
  EXPECT_EQ(records[1].substr(kUpdHomeBbsOffset, kWpHomeBbsWidth), homeBbsField("QX2BBS.LOWER", '+'));
}

}  // namespace
}  // namespace dirserv::testing
