// SPDX-License-Identifier: GPL-2.0-or-later
// The server's record layout for a run, as it decides it from wp.sys: fbb.wp
// follows the database's layout, a missing or empty database gives this
// BBS's own, and a database that is there but cannot be read stops the run
// before fbb.wp is touched.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "dirserv/bbs/wp_database.h"
#include "dirserv/tests/update_fixture.h"
#include "dirserv/update/update_intake.h"
#include "formats/bbs_profile.h"
#include "tests/wp_bytes.h"

namespace dirserv::testing {
namespace {

const std::string kLine = "On 950315 QX1ABC/U @ QX1BBS.ABC.DEF zip 94000 Jean Springfield Gardens";

const std::vector<wpbytes::Station> kStations = {
    {"QX0BBS", "QX0BBS.#NCA.CA.USA.NOAM", "Sysop", "94000", "Springfield"},
    {"QX1BBS", "QX1BBS.#NCA.CA.USA.NOAM", "Hub", "94001", "Lake Town"},
    {"QX2AB", "QX0BBS.#NCA.CA.USA.NOAM", "Al", "94002", "Hill"},
};

TEST(LayoutChoice, TheUpdateFileFollowsTheDatabase) {
  const formats::RecordLayout& own = formats::layoutOfTimeWidth(formats::ownBbsProfile().ownTimeWidth);
  const formats::RecordLayout& other = &own == &formats::kLayout194 ? formats::kLayout202 : formats::kLayout194;
  const std::string free202(10 * 202, '\0');  // free records only, whole at 202 bytes only
  const struct {
    const char* what;
    bool withWpSys;
    std::string wpSys;
    const formats::RecordLayout* expected;
    bool wholeUpdates;  // fbb.wp holds whole records of the expected size; else one and a part
  } cases[] = {
      {"194-byte records", true, wpbytes::wpSysBytes(kStations, formats::kLayout194.database), &formats::kLayout194, false},
      {"202-byte records", true, wpbytes::wpSysBytes(kStations, formats::kLayout202.database), &formats::kLayout202, false},
      {"an empty wp.sys", true, "", &own, false},
      {"no wp.sys", false, "", &own, false},
      // wp.sys tells nothing: an fbb.wp of whole records of one size only is
      // continued in that size, whichever the machine's own.
      {"an empty wp.sys, fbb.wp of the other size", true, "", &other, true},
      {"no wp.sys, fbb.wp of the other size", false, "", &other, true},
      {"no wp.sys, fbb.wp of this machine's size", false, "", &own, true},
      {"free records, fbb.wp of 112 bytes", true, free202, &formats::kLayout202, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateTree tree;
    tree.layout = nullptr;  // the run decides
    if (c.withWpSys) tree.writeWpFile("wp.sys", c.wpSys);
    // Earlier records: with a part of one, the first new record overwrites the part.
    const size_t size = c.expected->update.recordSize;
    tree.writeWpFile("fbb.wp", c.wholeUpdates ? std::string(2 * size, 'x') : std::string(size + 3, 'x'));
    const size_t earlier = c.wholeUpdates ? 2 : 1;
    tree.runWell(takeInUpdates, {kLine, kLine});
    EXPECT_EQ(tree.runLayout, c.expected);
    std::string bytes = tree.updateBytes();
    ASSERT_EQ(bytes.size(), (earlier + 2) * size);
    tree.layout = c.expected;
    std::vector<UpdateFields> fields = tree.recordFields();
    EXPECT_EQ(fields[earlier], fields[earlier + 1]);
    EXPECT_EQ(fields[earlier].name, "Jean");
    EXPECT_EQ(fields[earlier].updateTime, 795225600);
    const size_t zeros = earlier * size + c.expected->update.zerosOffset;
    EXPECT_EQ(bytes.substr(zeros, 2), std::string(2, '\0'));
  }
}

// fbb.wp of whole records of the other size only is the BBS's own: an
// update run stops before writing, naming both files, and leaves it as it
// was; a query goes on with wp.sys's layout.
TEST(LayoutChoice, AnUpdateFileOfTheOtherSizeIsNeverContinued) {
  const std::string db194 = wpbytes::wpSysBytes(kStations, formats::kLayout194.database);
  const std::string db202 = wpbytes::wpSysBytes(kStations, formats::kLayout202.database);
  const struct {
    const char* what;
    std::string wpSys;
    std::string fbbWp;
  } cases[] = {
      {"112 bytes beside 194-byte records", db194, std::string(112, 'x')},
      {"112 bytes beside 194-byte records and a part", db194 + db194.substr(0, 100), std::string(112, 'x')},
      {"two 112-byte records beside 194-byte ones", db194, std::string(224, 'x')},
      {"108 bytes beside 202-byte records", db202, std::string(108, 'x')},
      // Whole at neither size: a part of 108 bytes or more may be a whole record.
      {"a 112-byte record and 108 bytes beside 202-byte records", db202, std::string(220, 'x')},
      {"three 112-byte records and 111 bytes beside 202-byte records", db202, std::string(447, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateTree tree;
    tree.layout = nullptr;
    tree.writeWpFile("wp.sys", c.wpSys);
    tree.writeWpFile("fbb.wp", c.fbbWp);
    Failure failure = tree.run(takeInUpdates, {kLine});
    EXPECT_EQ(failure.code, 100);
    EXPECT_EQ(failure.file, tree.wpDirectory() + "fbb.wp");
    EXPECT_NE(failure.detail.find(tree.wpDirectory() + "wp.sys"), std::string::npos) << failure.detail;
    EXPECT_EQ(tree.updateBytes(), c.fbbWp);
    WpFiles wp = wpFilesIn(tree.wpDirectory(), formats::kLinuxBbs);
    EXPECT_FALSE(readWpRecord(wp, 0).failed());
  }
}

// A wp.sys shorter than one record tells nothing: fbb.wp's size decides, and
// it is continued in it; a part of a record of that size is overwritten.
TEST(LayoutChoice, APartialWpSysFollowsTheUpdateFile) {
  const std::string part = wpbytes::wpSysBytes(kStations, formats::kLayout194.database).substr(0, 150);
  for (const formats::RecordLayout* layout : {&formats::kLayout194, &formats::kLayout202}) {
    SCOPED_TRACE(layout->name);
    const size_t size = layout->update.recordSize;
    for (size_t extra : {size_t{0}, size_t{5}}) {
      UpdateTree tree;
      tree.layout = nullptr;
      tree.writeWpFile("wp.sys", part);
      // The first record's bytes as the BBS wrote them, then maybe a cut one.
      const std::string earlier = std::string(size, 'x') + std::string(extra, 'y');
      tree.writeWpFile("fbb.wp", earlier);
      // Whole at neither size, fbb.wp tells nothing: this machine's own.
      const formats::RecordLayout& own = formats::layoutOfTimeWidth(formats::ownBbsProfile().ownTimeWidth);
      if (extra != 0 && layout != &own) continue;
      tree.runWell(takeInUpdates, {kLine});
      EXPECT_EQ(tree.runLayout, layout);
      const std::string bytes = tree.updateBytes();
      ASSERT_EQ(bytes.size(), 2 * size);
      EXPECT_EQ(bytes.substr(0, size), earlier.substr(0, size));
    }
  }
}

// The first record a query reads decides from the same open file.
TEST(LayoutChoice, TheFirstRecordReadDecides) {
  for (const formats::RecordLayout* layout : {&formats::kLayout194, &formats::kLayout202}) {
    SCOPED_TRACE(layout->name);
    UpdateTree tree;
    tree.writeWpFile("wp.sys", wpbytes::wpSysBytes(kStations, layout->database));
    WpFiles wp = wpFilesIn(tree.wpDirectory(), formats::kLinuxBbs);
    const Result<formats::WpRecord> read = readWpRecord(wp, 2);
    ASSERT_FALSE(read.failed());
    const formats::WpRecord& r = *read;
    EXPECT_EQ(wp.layout, layout);
    EXPECT_EQ(formats::wpCallsign(layout->database, r), "QX2AB");
    EXPECT_EQ(formats::wpHomeBbs(layout->database, r), "QX0BBS.#NCA.CA.USA.NOAM");
  }
}

TEST(LayoutChoice, AWpSysThatCannotBeReadStopsTheRun) {
  UpdateTree tree;
  tree.layout = nullptr;
  ASSERT_TRUE(fs::create_directory(tree.wp() / "wp.sys"));  // opens as access denied
  Failure failure = tree.run(takeInUpdates, {kLine});
  EXPECT_EQ(failure.code, 5);
  EXPECT_EQ(failure.file, tree.wpDirectory() + "wp.sys");
  EXPECT_FALSE(fs::exists(tree.updateFile()));
}

// Each BBS's own choice on one machine: the DOS BBS keeps 194/108 whatever
// wp.sys holds; the Linux BBS reads it, and without a sign takes its own
// width, that of the machine's time_t.
TEST(LayoutChoice, EachBbsProfileChoosesItsOwnWay) {
  const formats::RecordLayout& machine = formats::layoutOfTimeWidth(sizeof(std::time_t));
  const struct {
    const formats::BbsProfile* profile;
    const formats::WpLayout* wpSys;  // null: none
    const formats::RecordLayout* expected;
  } cases[] = {
      {&formats::kDosBbs, &formats::kLayout202.database, &formats::kLayout194},
      {&formats::kDosBbs, nullptr, &formats::kLayout194},
      {&formats::kLinuxBbs, &formats::kLayout202.database, &formats::kLayout202},
      {&formats::kLinuxBbs, &formats::kLayout194.database, &formats::kLayout194},
      {&formats::kLinuxBbs, nullptr, &machine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.profile->name) + (c.wpSys ? "" : ", no wp.sys"));
    UpdateTree tree;
    if (c.wpSys != nullptr) tree.writeWpFile("wp.sys", wpbytes::wpSysBytes(kStations, *c.wpSys));
    WpFiles wp = wpFilesIn(tree.wpDirectory(), *c.profile);
    const Result<const formats::RecordLayout*> layout = recordLayout(wp);
    ASSERT_FALSE(layout.failed());
    EXPECT_EQ(*layout, c.expected);
  }
}

}  // namespace
}  // namespace dirserv::testing
