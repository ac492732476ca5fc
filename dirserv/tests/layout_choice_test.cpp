// The server's record layout for a run, as it decides it from wp.sys: fbb.wp
// follows the database's layout, a missing or empty database gives this
// host's own, and a database that is there but cannot be read stops the run
// before fbb.wp is touched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "dirserv/modes.h"
#include "dirserv/server.h"
#include "dirserv/tests/update_fixture.h"
#include "dirserv/tests/wp_fixture.h"
#include "dirserv/wp_database.h"
#include "host/wp_layout.h"

namespace dirserv::testing {
namespace {

const std::string kLine = "On 950315 QX1ABC/U @ QX1BBS.ABC.DEF zip 94000 Jean Springfield Gardens";

const std::vector<qtest::Station> kStations = {
    {"QX0BBS", "QX0BBS.#NCA.CA.USA.NOAM", "Sysop", "94000", "Springfield"},
    {"QX1BBS", "QX1BBS.#NCA.CA.USA.NOAM", "Hub", "94001", "Lake Town"},
    {"QX2AB", "QX0BBS.#NCA.CA.USA.NOAM", "Al", "94002", "Hill"},
};

TEST(LayoutChoice, TheUpdateFileFollowsTheDatabase) {
  const formats::RecordLayout& own = formats::layoutOfTimeWidth(host::wpTimeWidth().own);
  const struct {
    const char* what;
    bool withWpSys;
    std::string wpSys;
    const formats::RecordLayout* expected;
  } cases[] = {
      {"194-byte records", true, qtest::wpSysBytes(kStations, formats::kLayout194.database), &formats::kLayout194},
      {"202-byte records", true, qtest::wpSysBytes(kStations, formats::kLayout202.database), &formats::kLayout202},
      {"an empty wp.sys", true, "", &own},
      {"no wp.sys", false, "", &own},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateTree tree;
    tree.layout = nullptr;  // the run decides
    if (c.withWpSys) writeBytes(tree.wp() / "wp.sys", c.wpSys);
    // An earlier record and part of one: the first new record overwrites the part.
    writeBytes(tree.updateFile(), std::string(c.expected->update.recordSize + 3, 'x'));
    tree.run(takeInUpdates, {kLine, kLine});
    EXPECT_EQ(server().layout, c.expected);
    std::string bytes = tree.updateBytes();
    ASSERT_EQ(bytes.size(), 3 * c.expected->update.recordSize);
    tree.layout = c.expected;
    std::vector<UpdateFields> fields = tree.recordFields();
    EXPECT_EQ(fields[1], fields[2]);
    EXPECT_EQ(fields[1].name, "Jean");
    EXPECT_EQ(fields[1].updateTime, 795225600);
    const size_t zeros = c.expected->update.recordSize + c.expected->update.zerosOffset;
    EXPECT_EQ(bytes.substr(zeros, 2), std::string(2, '\0'));
  }
}

// The first record a query reads decides from the same open file.
TEST(LayoutChoice, TheFirstRecordReadDecides) {
  for (const formats::RecordLayout* layout : {&formats::kLayout194, &formats::kLayout202}) {
    SCOPED_TRACE(layout->name);
    UpdateTree tree;
    writeBytes(tree.wp() / "wp.sys", qtest::wpSysBytes(kStations, layout->database));
    resetServer();
    server().wpDirectory = tree.wpDirectory();
    formats::WpRecord r = readWpRecord(2);
    EXPECT_EQ(server().layout, layout);
    EXPECT_EQ(formats::wpCallsign(layout->database, r), "QX2AB");
    EXPECT_EQ(formats::wpHomeBbs(layout->database, r), "QX0BBS.#NCA.CA.USA.NOAM");
  }
}

TEST(LayoutChoice, AWpSysThatCannotBeReadStopsTheRun) {
  UpdateTree tree;
  tree.layout = nullptr;
  ASSERT_EQ(::mkdir((tree.wp() / "wp.sys").c_str(), 0755), 0);  // opens as access denied
  qtest::ChildResult r = qtest::runInChild([&] { tree.run(takeInUpdates, {kLine}); });
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_NE(r.err.find("wp.sys"), std::string::npos) << r.err;
  EXPECT_FALSE(qtest::fileExists(tree.updateFile().string()));
}

}  // namespace
}  // namespace dirserv::testing
