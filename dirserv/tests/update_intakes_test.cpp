// SPDX-License-Identifier: GPL-2.0-or-later
// What the WP UPDATE and WP AUTO-UPDATE intakes share, over one table of the
// two: an empty body, which home BBS texts are looked up in the index, and
// the lookup where the index's runs do not join.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirserv/tests/update_fixture.h"
#include "formats/update_record.h"

namespace dirserv::testing {
namespace {

constexpr size_t kUpdHomeBbsOffset = formats::kLayout194.update.homeBbsOffset;

TEST(UpdateIntakes, EmptyBodyLeavesAnEmptyNewFile) {
  for (const IntakeForm& form : kIntakeForms) {
    SCOPED_TRACE(form.name);
    UpdateTree tree;
    tree.runWell(form.intake, {});
    ASSERT_TRUE(fs::exists(tree.updateFile()));
    EXPECT_EQ(fs::file_size(tree.updateFile()), 0u);
  }
}

// Without an index, a lookup fails with 2 (file not found); a home BBS that
// is not looked up stays as written.
TEST(UpdateIntakes, OnlyABareHomeBbsShortEnoughIsLookedUp) {
  for (const IntakeForm& form : kIntakeForms) {
    for (const std::string homeBbs : {"QX1BBS.X", "QX1BB", "QX1BBS", "QX1BBSA", "QX1BBSAB"}) {
      SCOPED_TRACE(std::string(form.name) + " " + homeBbs);
      const bool lookedUp = homeBbs.find('.') == std::string::npos && homeBbs.size() <= form.longestLookedUp;
      UpdateTree tree;
      Failure failure = tree.run(form.intake, {form.line("QX1ABC", homeBbs)});
      if (lookedUp) {
        EXPECT_EQ(failure.code, 2);
        EXPECT_EQ(failure.file, tree.wpDirectory() + "wp_sys.ndx");
        continue;
      }
      EXPECT_FALSE(failure.failed()) << failureReport(failure);
      std::vector<UpdateFields> fields = tree.recordFields();
      ASSERT_EQ(fields.size(), 1u);
      EXPECT_EQ(fields[0].homeBbs, homeBbs);
    }
  }
}

TEST(UpdateIntakes, BareHomeBbsIsFoundWhereTheIndexRunsDoNotJoin) {
  // The first probe is a key out of byte order at the end of an earlier run
  // (lower case, 0x80); a search over the whole index would turn away from
  // the 'Q' run there.
  const std::vector<std::vector<IndexKey>> indexes = {
      {{"A1", 0}, {"A2", 0}, {"a1", 0}, {"QX1BBS", 1}, {"QZ9ZZ", 0}},
      {{"1A", 0}, {"2A", 0}, {"\x80" "A", 0}, {"QX1BBS", 1}, {"QZ9ZZ", 0}},
  };
  for (const IntakeForm& form : kIntakeForms) {
    for (const auto& index : indexes) {
      SCOPED_TRACE(std::string(form.name) + " after " + index[2].key);
      UpdateTree tree;
      tree.writeIndex(index);
      tree.writeWpSys({homeBbsField("QZ9ZZ.QZ"), homeBbsField("QX1BBS.#NCA.CA.USA.NOAM", '*')});
      tree.runWell(form.intake, {form.line("QX1ABC", "QX1BBS")});
      std::vector<std::string> records = tree.records();
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0].substr(kUpdHomeBbsOffset, formats::kWpHomeBbsWidth),
                homeBbsField("QX1BBS.#NCA.CA.USA.NOAM", '*'));
    }
  }
}

}  // namespace
}  // namespace dirserv::testing
