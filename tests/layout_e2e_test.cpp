// SPDX-License-Identifier: GPL-2.0-or-later
// Both record layouts end to end, through the built programs: the same
// stations as a wp.sys of 194-byte records (32-bit times) and of 202-byte
// records (64-bit times, stale bytes behind the NULs), each indexed by
// ndxbuild and then queried and updated by dirserv as the BBS runs it. Every
// result must be the same in both: the index byte for byte, the console, the
// replies byte for byte, and the update records field for field, written as
// 108-byte records beside the first database and 112-byte ones beside the
// second.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "formats/bbs_profile.h"
#include "formats/endian.h"
#include "formats/layout_choice.h"
#include "formats/fixed_text.h"
#include "formats/record_layout.h"
#include "formats/update_record.h"
#include "formats/wp_record.h"
#include "tests/bbs_wp_files.h"
#include "tests/ndxbuild_expect.h"
#include "tests/test_support.h"
#include "tests/wp_bytes.h"

namespace {

using formats::RecordLayout;

const std::string kBin = WP_BIN_DIR;
const RecordLayout* const kLayouts[] = {&formats::kLayout194, &formats::kLayout202};

using wpbytes::UpdateFields;

// The records of an fbb.wp, which must be whole.
std::vector<UpdateFields> updateFields(const std::string& file, const formats::UpdateLayout& l) {
  EXPECT_EQ(file.size() % l.recordSize, 0u);
  return wpbytes::updateFileFields(file, l);
}

// A BBS tree of its own: init.srv, SYSTEM/WP with the database, MAIL/MAIL.IN.
class Tree {
 public:
  explicit Tree(const std::string& wpSys) {
    wptest::makeDirs(dir_ / "system/wp");
    wptest::makeDirs(dir_ / "mail");
    std::string config = "QX0BBS.#NCA.CA.USA.NOAM\r\n";
    for (int n = 2; n <= 13; ++n) config += (n == 5 ? wpbytes::dosPath(dir_ / "SYSTEM") : "value" + std::to_string(n)) + "\r\n";
    config += wpbytes::dosPath(dir_ / "MAIL/MAIL.IN") + "\r\n";
    wptest::writeFile(dir_ / "init.srv", config);
    wptest::writeFile(wp() + "/wp.sys", wpSys);
  }

  std::string wp() const { return dir_ / "system/wp"; }

  // ndxbuild's console, with this tree's folder written as <tree>.
  std::string buildIndex() const {
    wptest::ChildResult r = wptest::runProgram(kBin + "/ndxbuild", {wp()});
    EXPECT_EQ(r.status, 1) << r.out;
    std::string shown = r.out, folder = dir_.path();
    if (!formats::ownBbsProfile().systemSpelledPaths) folder = ndxexpect::upperCased(folder);
    for (size_t at; (at = shown.find(folder)) != std::string::npos;) shown.replace(at, folder.size(), "<tree>");
    return shown;
  }
  std::string index() const { return wptest::readFile(wp() + "/" + ndxexpect::newIndexName()); }

  // One message through the server; its status and console must be 0 and
  // empty unless another status is expected.
  void send(const std::string& subject, const std::vector<std::string>& body, int status = 0) const {
    std::string message = "SP WP @ QX0BBS < QX1XYZ\r\n" + subject + "\r\n";
    for (const std::string& line : body) message += line + "\r\n";
    message += "/EX\r\n";
    wptest::writeFile(dir_ / "msg.txt", message);
    wptest::ChildOptions o;
    o.workingDirectory = dir_.path();
    wptest::ChildResult r = wptest::runProgram(kBin + "/dirserv", {"msg.txt"}, o);
    EXPECT_EQ(r.status, status) << r.err;
    EXPECT_EQ(r.out, "");
    if (status == 0) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find("error " + std::to_string(status) + " "), std::string::npos) << r.err;
    }
  }
  void writeWpSys(const std::string& bytes) const { wptest::writeFile(wp() + "/wp.sys", bytes); }
  std::string reply() const { return wptest::readFile(dir_ / "mail/MAIL.IN"); }
  std::string updates() const { return wptest::readFile(wp() + "/fbb.wp"); }
  void writeUpdates(const std::string& bytes) const { wptest::writeFile(wp() + "/fbb.wp", bytes); }

 private:
  wptest::TempDir dir_;
};

// Everything a set of runs produced on one layout.
struct Outcome {
  std::string console, index, reply;
  std::vector<UpdateFields> updates;
};

// An earlier record of fbb.wp in the layout, which the runs must leave alone.
std::string earlierUpdate(const formats::UpdateLayout& l) {
  std::string r(l.recordSize, '\0');
  formats::encodeTime(reinterpret_cast<unsigned char*>(r.data()) + l.timeOffset, l.timeWidth, 63072000);
  r[l.typeOffset] = 'U';
  r.replace(l.callsignOffset, 7, std::string("QX9OLD\0", 7));
  return r;
}

// Indexes the database, sends each query and each update message, and
// gathers what came of them.
Outcome runAll(const RecordLayout& layout, const std::string& wpSys, const std::vector<std::string>& queries,
               const std::vector<std::pair<std::string, std::vector<std::string>>>& updateMessages) {
  Tree tree(wpSys);
  Outcome o;
  o.console = tree.buildIndex();
  o.index = tree.index();
  std::vector<std::string> body = {"R:950615/0100Z @:QX1BBS.#NCA.CA.USA.NOAM"};
  body.insert(body.end(), queries.begin(), queries.end());
  tree.send("query", body);
  o.reply = tree.reply();
  tree.writeUpdates(earlierUpdate(layout.update));
  for (const auto& [subject, lines] : updateMessages) tree.send(subject, lines);
  std::string file = tree.updates();
  EXPECT_EQ(file.compare(0, layout.update.recordSize, earlierUpdate(layout.update)), 0);
  o.updates = updateFields(file, layout.update);
  return o;
}

void expectSameOutcomes(const Outcome& a, const Outcome& b) {
  EXPECT_EQ(b.console, a.console);
  EXPECT_EQ(b.index, a.index);
  EXPECT_EQ(b.reply, a.reply);
  EXPECT_EQ(b.updates, a.updates);
  for (const UpdateFields& f : b.updates) EXPECT_TRUE(f.flagZero) << f;
}

// Stations with the edge cases of the listing line: a 7-character callsign,
// empty fields, no home BBS, a time past 1999, and callsigns that share a key.
const std::vector<wpbytes::Station> kStations = {
    {"QX0BBS", "QX0BBS.#NCA.CA.USA.NOAM", "Sysop", "94000", "Springfield"},
    {"QX1AB", "QX1BBS.#NCA.CA.USA.NOAM", "", "", ""},
    {"QX1ABCD", "QX0BBS", "Seven", "03000", "Concord"},
    {"QX1ABCE", "QX0BBS", "Shadow", "03001", "Not listed"},
    {"QX1BBS", "QX1BBS.#NCA.CA.USA.NOAM", "Hub", "94001", "Lake Town"},
    {"QX2CD", "", "Gone", "1", "Nowhere"},
    {"QX3EF", "QX3BBS.ABC", "Anne", "10001", "Big City", 1700000000},
    {"QX4GH", "QX4BBS", "Bob", "SW1A 1AA", "London"},
};

const std::vector<std::pair<std::string, std::vector<std::string>>> kUpdateMessages = {
    {"WP Update",
     {"On 950315 QX5ABC/U @ QX1BBS zip 94000 Jean Springfield Gardens",  // expanded from QX1BBS's record
      "On 960229 QX5ABD/I @ QX5BBS.ABC zip ? ? ?", "On 240101 QX5ABE/U @ QX9BBS zip 1 Ann Far"}},
    {"WP AUTO-UPDATE",
     {"QX6ABC-2 QTH QX0BBS On 950316 Expires 960316 Name Max Zip 94002",  // expanded
      "QX6ABD QTH QX7BBS.#TST On 950317 Expires 960317 Name Eve Zip ?"}},
};

TEST(LayoutE2E, TheSameStationsGiveTheSameResultsInBothLayouts) {
  const std::vector<std::string> queries = {"QX1AB", "QX1ABCD", "QX2CD", "QX3EF", "QX9ZZ", "QX1*", "QX3EF<",
                                            "QX1BBS>", "qx4gh"};
  std::vector<Outcome> outcomes;
  for (const RecordLayout* layout : kLayouts) {
    SCOPED_TRACE(layout->name);
    outcomes.push_back(runAll(*layout, wpbytes::wpSysBytes(kStations, layout->database), queries, kUpdateMessages));
  }
  const Outcome& o = outcomes[0];
  EXPECT_NE(o.reply.find("\r\nOn 950615 QX1ABCD @ QX0BBS zip 03000 Seven Concord\r\n"), std::string::npos) << o.reply;
  EXPECT_NE(o.reply.find("\r\nOn 231114 QX3EF @ QX3BBS.ABC zip 10001 Anne Big City\r\n"), std::string::npos)
      << o.reply;
  EXPECT_NE(o.reply.find("\r\n*** QX2CD not found.\r\n"), std::string::npos) << o.reply;
  ASSERT_EQ(o.updates.size(), 6u);  // the earlier record and five new ones
  EXPECT_EQ(o.updates[1].homeBbs, "QX1BBS.#NCA.CA.USA.NOAM");
  EXPECT_EQ(o.updates[4].homeBbs, "QX0BBS.#NCA.CA.USA.NOAM");
  EXPECT_EQ(o.updates[5].zip, "");
  SCOPED_TRACE("202 against 194");
  expectSameOutcomes(outcomes[0], outcomes[1]);
}

// A database whose first records are mostly without a callsign (deleted
// stations, or a test database of edge cases) fits neither layout by its
// callsigns: its size tells it, and both layouts still give the same results.
TEST(LayoutE2E, MostlyEmptyCallsignsStillGiveTheSameResultsInBothLayouts) {
  std::vector<wpbytes::Station> stations(100, wpbytes::Station{"", "QX0BBS", "Gone", "0", "Nowhere"});
  stations.insert(stations.end(), kStations.begin(), kStations.end());
  const std::vector<std::string> queries = {"QX1ABCD", "QX4GH", "QX1*"};
  std::vector<Outcome> outcomes;
  for (const RecordLayout* layout : kLayouts) {
    SCOPED_TRACE(layout->name);
    outcomes.push_back(runAll(*layout, wpbytes::wpSysBytes(stations, layout->database), queries, kUpdateMessages));
  }
  const Outcome& o = outcomes[0];
  EXPECT_EQ(o.index.size(), 10u * 8);  // the empty key once, then the seven keys of the stations
  EXPECT_NE(o.reply.find("\r\nOn 950615 QX1ABCD @ QX0BBS zip 03000 Seven Concord\r\n"), std::string::npos) << o.reply;
  EXPECT_NE(o.reply.find("\r\nOn 950615 QX4GH @ QX4BBS zip SW1A 1AA Bob London\r\n"), std::string::npos) << o.reply;
  SCOPED_TRACE("202 against 194");
  expectSameOutcomes(outcomes[0], outcomes[1]);
}

// An index older than a database that has since lost records names a record
// past its end: the run stops with the same status in both layouts.
TEST(LayoutE2E, AStaleIndexIsAnsweredAlikeInBothLayouts) {
  std::vector<std::string> replies;
  for (const RecordLayout* layout : kLayouts) {
    SCOPED_TRACE(layout->name);
    Tree tree(wpbytes::wpSysBytes(kStations, layout->database));
    tree.buildIndex();
    tree.writeWpSys(wpbytes::wpSysBytes({kStations.begin(), kStations.begin() + 5}, layout->database));
    tree.send("query", {"R:950615/0100Z @:QX1BBS.#NCA.CA.USA.NOAM", "QX1BBS", "QX4GH", "QX0BBS"}, 0);
    replies.push_back(tree.reply());
  }
  // The index made afresh from the five stations left answers.
  EXPECT_NE(replies[0].find("QX0BBS @ "), std::string::npos) << replies[0];
  EXPECT_EQ(replies[1], replies[0]);
}

// A database that tells nothing (the BBS just set up, no station yet) takes
// the layout of the BBS built for this machine, which keeps its times as the
// machine's time_t: 32-bit machines (armhf, i386) write 108-byte update
// records, 64-bit ones 112. The cross builds' tests run this on each.
TEST(LayoutE2E, AnEmptyDatabaseTakesTheLayoutOfThisMachinesBbs) {
  const RecordLayout& own = sizeof(std::time_t) == 4 ? formats::kLayout194 : formats::kLayout202;
  SCOPED_TRACE(std::to_string(sizeof(void*) * 8) + "-bit machine, " + std::to_string(sizeof(std::time_t) * 8) +
               "-bit time_t");
  Tree tree("");
  tree.send("WP Update", {"On 950315 QX5ABC/U @ QX5BBS.#NCA.CA.USA.NOAM zip 94000 Jean Springfield"});
  std::string file = tree.updates();
  ASSERT_EQ(file.size(), own.update.recordSize);
  std::vector<UpdateFields> fields = updateFields(file, own.update);
  EXPECT_EQ(fields[0], (UpdateFields{795225600, 'U', "QX5ABC", "QX5BBS.#NCA.CA.USA.NOAM", "94000", "Jean",
                                     "Springfield", true}));
}

// The generated database of the tests and benchmarks in both layouts: a few
// thousand stations, among them odd callsigns, repeats and 7-character ones.
TEST(LayoutE2E, AGeneratedDatabaseGivesTheSameResultsInBothLayouts) {
  wptest::TempDir scratch;
  std::vector<std::string> files;
  for (const RecordLayout* layout : kLayouts) {
    std::string path = scratch / ("wp" + std::to_string(layout->name));
    wptest::ChildResult r = wptest::runProgram(
        kBin + "/wpgen", {"--count", "6000", "--seed", "4", "--layout", std::to_string(layout->name), path});
    ASSERT_EQ(r.status, 0) << r.err;
    files.push_back(wptest::readFile(path));
  }
  ASSERT_EQ(files[1].size(), 6000u * 202);

  // Queries for stations the file holds: whole callsigns, prefixes and
  // windows around them, and a BBS that has a record of its own to expand.
  const formats::WpLayout& l = formats::kLayout194.database;
  std::vector<std::string> queries = {"QX9ZZZ"};
  std::string ownBbs;
  for (size_t n = 0; n < 6000; ++n) {
    formats::WpRecord r;
    std::memcpy(r.bytes, files[0].data() + n * l.recordSize, l.recordSize);
    std::string call(formats::wpCallsign(l, r));
    if (call.size() < 4 || call.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") != std::string::npos) continue;
    std::string home(formats::wpHomeBbs(l, r));
    if (ownBbs.empty() && call.size() <= 6 && home.rfind(call + ".", 0) == 0) ownBbs = call;
    if (n % 600 == 7) queries.push_back(call);
    if (n % 1500 == 11) queries.push_back(call.substr(0, 3) + "*");
    if (n % 2000 == 13) queries.push_back(call + "<");
    if (n % 2000 == 17) queries.push_back(call + ">");
  }
  ASSERT_FALSE(ownBbs.empty());
  const std::vector<std::pair<std::string, std::vector<std::string>>> updates = {
      {"WP UPDATE", {"On 950315 QX5ABC/U @ " + ownBbs + " zip 94000 Jean Springfield Gardens"}},
      {"WP AUTO-UPDATE", {"QX6ABC QTH " + ownBbs + " On 950316 Expires 960316 Name Max Zip 94002"}},
  };

  std::vector<Outcome> outcomes;
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(kLayouts[i]->name);
    outcomes.push_back(runAll(*kLayouts[i], files[i], queries, updates));
  }
  EXPECT_NE(outcomes[0].console.find("\rRecords     6000\n"), std::string::npos) << outcomes[0].console;
  EXPECT_GT(outcomes[0].reply.size(), 2000u);
  ASSERT_EQ(outcomes[0].updates.size(), 3u);
  EXPECT_NE(outcomes[0].updates[1].homeBbs, ownBbs);  // expanded to the full address
  SCOPED_TRACE("202 against 194");
  expectSameOutcomes(outcomes[0], outcomes[1]);
}

// Files as the BBS leaves them, in both layouts and in many shapes (few
// records and hundreds, free records in front and scattered, the remains
// behind NULs, a partial last record), each read in its own layout by both
// programs: the builder's index is the one of that record size, a query
// finds a station of the file, and an update appends one record of the size
// that goes with it. A file that gives no sign at all (its records read
// alike at both widths and its size whole at neither) takes this machine's
// own layout instead.
TEST(LayoutE2E, FilesAsTheBbsLeavesThemAreReadInTheirOwnLayout) {
  bbsfiles::Generator gen(16);
  for (int n = 0; n < 150; ++n) {
    const bbsfiles::Shape shape = gen.shape();
    const std::string db = gen.file(shape);
    const formats::LayoutSign sign =
        formats::chooseLayoutOfBytes(reinterpret_cast<const unsigned char*>(db.data()), db.size(), -1, 4, true).sign;
    const bool noSign = sign == formats::LayoutSign::kOwnEven || sign == formats::LayoutSign::kOwnFreeOnly;
    const RecordLayout& layout =
        noSign ? formats::layoutOfTimeWidth(formats::ownBbsProfile().ownTimeWidth) : *shape.layout;
    SCOPED_TRACE("file " + std::to_string(n) + ": " + std::to_string(shape.records) + " records of " +
                 std::to_string(layout.name) + " bytes, " + std::to_string(shape.partialBytes) + " more");
    Tree tree(db);
    tree.buildIndex();
    ASSERT_EQ(tree.index(), ndxexpect::expectedIndex(db, layout.database.recordSize));

    // A station of the file with a home BBS (a record without one is
    // answered as not found), its callsign a whole key.
    std::string call;
    const size_t size = layout.database.recordSize;
    for (size_t at = 0; at + size <= db.size() && call.empty(); at += size) {
      std::string c(formats::fieldText(reinterpret_cast<const unsigned char*>(db.data()) + at, 7));
      // One of capitals and digits only: a query line reads no other (odd and junk callsigns aside).
      bool plain = true;
      for (char ch : c) plain = plain && ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'));
      if (plain && c.size() >= 3 && c.size() <= 6 && db[at + layout.database.homeBbsOffset] != '\0') call = c;
    }
    if (!call.empty()) {
      tree.send("query", {"R:950615/0100Z @:QX1BBS.#NCA.CA.USA.NOAM", call});
      EXPECT_NE(tree.reply().find(" " + call + " "), std::string::npos) << tree.reply();
      EXPECT_EQ(tree.reply().find("*** " + call + " not found."), std::string::npos) << tree.reply();
    }
    tree.send("WP Update", {"On 950315 QX5ABC/U @ QX5BBS zip 94000 Jean Springfield"});
    const std::vector<UpdateFields> updates = updateFields(tree.updates(), layout.update);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].callsign, "QX5ABC");
    EXPECT_EQ(updates[0].qth, "Springfield");
  }
}

}  // namespace

namespace {

// An fbb.wp the BBS wrote in the other record size beside wp.sys: the builder
// and a query go on in wp.sys's layout, an update message ends with error
// 100 on one line naming both files and leaves fbb.wp byte for byte as it was.
TEST(LayoutE2E, AnUpdateFileOfTheOtherSizeStopsOnlyTheUpdates) {
  for (const RecordLayout* layout : kLayouts) {
    SCOPED_TRACE(layout->name);
    const RecordLayout& other = layout == &formats::kLayout194 ? formats::kLayout202 : formats::kLayout194;
    Tree tree(wpbytes::wpSysBytes(kStations, layout->database));
    const std::string earlier = earlierUpdate(other.update);
    tree.writeUpdates(earlier);
    tree.buildIndex();
    EXPECT_EQ(tree.index(), ndxexpect::expectedIndex(wpbytes::wpSysBytes(kStations, layout->database),
                                                     layout->database.recordSize));
    tree.send("query", {"R:950615/0100Z @:QX1BBS.#NCA.CA.USA.NOAM", "QX0BBS"});
    EXPECT_NE(tree.reply().find(" QX0BBS "), std::string::npos) << tree.reply();
    tree.send("WP Update", {"On 950315 QX5ABC/U @ QX5BBS zip 94000 Jean Springfield"}, 100);
    tree.send("WP AUTO-UPDATE", {"QX5ABC QTH QX5BBS.#NCA On 950315 Expires 960315 Name Jean Zip 94000"}, 100);
    EXPECT_EQ(tree.updates(), earlier);
  }
}

}  // namespace
