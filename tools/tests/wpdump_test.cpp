// SPDX-License-Identifier: GPL-2.0-or-later
// wpdump on each kind of WP file, on cut and damaged files, and on indexes that
// are unsorted or stale. Files are built field by field here.
#include "tools/wpdump/wpdump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/endian.h"
#include "formats/fixed_text.h"
#include "formats/index_entry.h"
#include "formats/update_record.h"
#include "formats/wp_record.h"
#include "tests/wp_bytes.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace formats;

struct Station {
  std::string call, name;
  int32_t time;
  std::string home, zip, qth;
};

// Fills a 202-byte record with the remains of older texts before its fields
// go in, as the 64-bit BBS leaves them behind every NUL.
void fillStale(unsigned char* r, size_t size) {
  for (size_t i = 0; i < size; ++i) r[i] = static_cast<unsigned char>("old qth "[i % 8]);
}

std::string wpRecord(const Station& s, const RecordLayout& layout = kLayout194) {
  return wpbytes::wpSysRecord({s.call, s.home, s.name, s.zip, s.qth, s.time}, layout.database);
}

std::string updateRecord(const RecordLayout& layout = kLayout194) {
  const UpdateLayout& l = layout.update;
  unsigned char r[kMaxUpdateRecordSize] = {};
  if (l.timeWidth == 8) fillStale(r, l.recordSize);
  encodeTime(r + l.timeOffset, l.timeWidth, 825552000);
  r[l.zerosOffset] = r[l.zerosOffset + 1] = 0;
  r[l.typeOffset] = 'U';
  putFieldText(r + l.callsignOffset, kWpCallsignWidth, "Q1AB");
  putFieldText(r + l.homeBbsOffset, kWpHomeBbsWidth, "QX1BBS.#NCA.USA.NOAM");
  putFieldText(r + l.zipOffset, kWpZipWidth, "zip 9404");
  r[l.nameOffset] = 0;  // "?" is stored as an empty text
  r[l.nameOffset + 1] = 0;
  putFieldText(r + l.qthOffset, kWpQthWidth, "Palo Alto");
  return std::string(reinterpret_cast<char*>(r), l.recordSize);
}

std::string entry(std::string_view key, int32_t record) {
  unsigned char e[kIndexEntrySize] = {};
  std::memcpy(e, key.data(), key.size() < kKeySize ? key.size() : kKeySize);
  encodeInt32(e + kKeySize, record);
  return std::string(reinterpret_cast<char*>(e), sizeof e);
}

std::string entries(const std::vector<std::pair<std::string, int32_t>>& list) {
  std::string s;
  for (const auto& [key, record] : list) s += entry(key, record);
  return s;
}

struct Dump {
  int status;
  std::string out, err;
};

class WpdumpTest : public ::testing::Test {
 protected:
  // Without a layout in `options`, the dump reads `layout` (0: tells it from the file).
  Dump dump(const std::string& name, const std::string& bytes, wpdump::Options options = {}) {
    tooltest::writeFile(dir / name, bytes);
    if (options.layout == 0) options.layout = layout;
    return dumpPath(dir / name, options);
  }
  Dump dumpPath(const std::string& path, const wpdump::Options& options) {
    wpdump::Output output;
    int status = wpdump::dumpFile(path, options, output);
    return {status, output.out, output.err};
  }
  tooltest::TempDir dir;
  int layout = 194;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(WpdumpTest, DatabaseRecordsShowTheirFieldsCutEscapedAndDated) {
  std::string db = wpRecord({"QA1ABCD", "J\x81rgen \"Jo\"", 803219640, "QX1BBS.#NCA.USA.NOAM", "94040", "C:\\QTH"}) +
                   wpRecord({"", "", 0, "", "", ""});
  // A callsign field holding Q1AB, a NUL and the remains of a longer text reads as Q1AB.
  std::string third = wpRecord({"Q1ABXYZ", "Al", -1, "QX1BBS", "1", "Here"});
  third[4] = '\0';
  Dump d = dump("wp.sys", db + third);
  EXPECT_EQ(d.status, wpdump::kExitClean);
  EXPECT_TRUE(has(d.out,
                  "#0 call=\"QA1ABCD\" name=\"J\\x81rgen \\\"Jo\\\"\" date=1995-06-15 "
                  "home=\"QX1BBS.#NCA.USA.NOAM\" zip=\"94040\" qth=\"C:\\\\QTH\"\n"))
      << d.out;
  EXPECT_TRUE(has(d.out, "#1 call=\"\" name=\"\" date=1970-01-01 home=\"\" zip=\"\" qth=\"\"\n")) << d.out;
  EXPECT_TRUE(has(d.out, "#2 call=\"Q1AB\" name=\"Al\" date=1969-12-31 ")) << d.out;
  EXPECT_TRUE(has(d.out, "\nrecords: 3\n")) << d.out;
  EXPECT_TRUE(has(d.out, "empty callsigns: 1\n")) << d.out;
  EXPECT_FALSE(has(d.out, "partial"));
}

TEST_F(WpdumpTest, EveryCutOfADatabaseCountsWholeRecordsAndTheRest) {
  std::string db;
  for (int i = 0; i < 3; ++i) db += wpRecord({std::string("K") + std::to_string(i) + "AB", "Al", 0, "", "", ""});
  for (size_t size = db.size(); size-- > 0;) {
    SCOPED_TRACE(size);
    Dump d = dump("WP.SYS", db.substr(0, size));
    size_t whole = size / 194, rest = size % 194;
    EXPECT_TRUE(has(d.out, "records: " + std::to_string(whole) + "\n"));
    EXPECT_EQ(has(d.out, std::string("#") + std::to_string(whole - 1) + " "), whole > 0);
    EXPECT_FALSE(has(d.out, std::string("#") + std::to_string(whole) + " "));
    EXPECT_EQ(has(d.out, "partial record at the end: " + std::to_string(rest) + " bytes"), rest > 0);
    EXPECT_EQ(d.status, rest > 0 ? wpdump::kExitProblems : wpdump::kExitClean);
  }
}

TEST_F(WpdumpTest, CallsignsNoIndexRunTakesAreCounted) {
  std::string db = wpRecord({"Q1AB", "", 0, "", "", ""}) + wpRecord({":Q1AB", "", 0, "", "", ""}) +
                   wpRecord({"[X", "", 0, "", "", ""}) + wpRecord({"\x8E" "1AB", "", 0, "", "", ""});
  Dump d = dump("wp.sys", db);
  EXPECT_TRUE(has(d.out, "callsigns no index run takes: 2 (first: record 1)\n")) << d.out;
  EXPECT_TRUE(has(d.out, "#3 call=\"\\x8E1AB\"")) << d.out;
}

TEST_F(WpdumpTest, AGoodIndexShowsItsEntriesAndRuns) {
  std::string ndx = entries({{"", 4}, {"0Q1AB", 2}, {"\x8E" "1AB", 9}, {"Q1AB", 0}, {"Q1ABC", 3}, {"q1ab", 1},
                             {"ZQZAB", 5}});
  Dump d = dump("wp_sys.ndx", ndx);
  EXPECT_EQ(d.status, wpdump::kExitClean) << d.out;
  EXPECT_TRUE(has(d.out, "#0 key=\"\" record=4 run=0\n#1 key=\"0Q1AB\" record=2 run=0\n")) << d.out;
  EXPECT_TRUE(has(d.out, "#5 key=\"q1ab\" record=1 run=Q\n")) << d.out;
  EXPECT_TRUE(has(d.out, "\nentries: 7\n")) << d.out;
  EXPECT_TRUE(has(d.out, "  0         3         0         2  yes\n")) << d.out;
  EXPECT_TRUE(has(d.out, "  A         0         -         -  -\n")) << d.out;
  EXPECT_TRUE(has(d.out, "  Q         3         3         5  yes\n")) << d.out;
  EXPECT_TRUE(has(d.out, "  Z         1         6         6  yes\n")) << d.out;
  // Lower-case and 0x80+ keys keep the runs ascending but not the whole file.
  EXPECT_TRUE(has(d.out, "one ascending sequence (else the server searches run by run): no, 2 breaks (first: entry 3)"))
      << d.out;
  EXPECT_TRUE(has(d.out, "entries outside every run: 0\n"));
}

TEST_F(WpdumpTest, DamagedIndexesNameTheirFirstFault) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string finding;
  };
  std::string dirtyKey = entry("Q1AB", 0);
  dirtyKey[5] = 'X';  // a byte behind the key's NUL
  const Case cases[] = {
      {"unsorted run", entries({{"Q1ABC", 0}, {"Q1AB", 1}}),
       "  Q         2         0         1  NO (1 times; first: entry 1 is not above entry 0)\n"},
      {"repeated key", entries({{"AQA", 0}, {"Q1AB", 0}, {"Q1AB", 1}}),
       "  Q         2         1         2  NO (1 times; first: entry 2 is not above entry 1)\n"},
      {"runs out of order", entries({{"Q1AB", 0}, {"AQAB", 1}, {"BQAB", 2}}),
       "entries out of run order: 1 (first: entry 1, run A after run Q)\n"},
      {"key outside every run", entries({{"AQAB", 0}, {":Q1AB", 1}}), "entries outside every run: 1 (first: entry 1)\n"},
      {"bytes after a NUL", entries({{"AQAB", 0}}) + dirtyKey, "keys with bytes after their NUL: 1 (first: entry 1)\n"},
      {"negative record number", entries({{"AQAB", 0}, {"BQAB", -1}}), "negative record numbers: 1 (first: entry 1)\n"},
      {"truncated", entries({{"AQAB", 0}}) + entry("BQAB", 1).substr(0, 4),
       "partial entry at the end: 4 bytes (not an entry)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dump d = dump("wp_sys.ndx", c.bytes);
    EXPECT_EQ(d.status, wpdump::kExitProblems);
    EXPECT_TRUE(has(d.out, c.finding)) << d.out;
  }
}

TEST_F(WpdumpTest, AStaleIndexNamesRecordsPastTheEndAndChangedCallsigns) {
  std::string db = wpRecord({"AQAB", "", 0, "", "", ""}) + wpRecord({"BQAB", "", 0, "", "", ""}) + "tail";
  tooltest::writeFile(dir / "wp.sys", db);
  wpdump::Options withDb;
  withDb.dbPath = dir / "wp.sys";

  Dump fresh = dump("wp_sys.ndx", entries({{"AQAB", 0}, {"BQAB", 1}}), withDb);
  EXPECT_EQ(fresh.status, wpdump::kExitClean) << fresh.out;
  EXPECT_TRUE(has(fresh.out, "past the end of " + withDb.dbPath + " (2 records): 0\n")) << fresh.out;
  EXPECT_TRUE(has(fresh.out, "keys that differ from their record's callsign: 0\n"));
  EXPECT_FALSE(has(fresh.out, "stale"));

  Dump stale = dump("wp_sys.ndx", entries({{"AQAB", 0}, {"BQAB", 0}, {"CQAB", 2}, {"DQAB", 7}}), withDb);
  EXPECT_EQ(stale.status, wpdump::kExitProblems);
  EXPECT_TRUE(has(stale.out, "(2 records): 2 (first: entry 2, record 2)\n")) << stale.out;
  EXPECT_TRUE(has(stale.out, "keys that differ from their record's callsign: 1 (first: entry 1, record 0)\n"));
  EXPECT_TRUE(has(stale.out, "the index is stale: run ndxbuild again\n"));

  // Without --db nothing is known of the database.
  Dump alone = dump("wp_sys.ndx", entries({{"AQAB", 0}, {"DQAB", 7}}));
  EXPECT_EQ(alone.status, wpdump::kExitClean);
  EXPECT_FALSE(has(alone.out, "past the end"));
}

// The BBS's 16-bit word after the time (1 in the records it makes from a WP
// Update, 0 in those from a route line) is a field, never a fault.
TEST_F(WpdumpTest, UpdateRecordsShowTheirFields) {
  for (const RecordLayout* l : {&kLayout194, &kLayout202}) {
    SCOPED_TRACE(l->name);
    layout = l->name;
    std::string fromRoute = updateRecord(*l);
    std::string fromUpdate = fromRoute;
    fromUpdate[l->update.zerosOffset] = 1;
    Dump d = dump("fbb.wp", fromUpdate + fromRoute);
    EXPECT_TRUE(has(d.out, "#0 date=1996-02-29 flag=1 type=\"U\" call=\"Q1AB\" home=\"QX1BBS.#NCA.USA.NOAM\" "
                           "zip=\"zip 9404\" name=\"\" qth=\"Palo Alto\"\n#1 date=1996-02-29 flag=0 type=\"U\" "))
        << d.out;
    EXPECT_TRUE(has(d.out, "\nrecords: 2\nrecords with flag 1 (from a WP Update): 1\n")) << d.out;
    EXPECT_EQ(d.status, wpdump::kExitClean) << d.out;

    // A partial record at the end is the one fault.
    d = dump("fbb.wp", fromUpdate + fromUpdate + "xyz");
    EXPECT_TRUE(has(d.out, "\nrecords: 2\npartial record at the end: 3 bytes (not a record)\n")) << d.out;
    EXPECT_EQ(d.status, wpdump::kExitProblems);
  }
}

#if WP_POSIX_HOST  // both record layouts are the Linux BBS's
// The same records in either layout show the same lines; the summary names
// the layout and how it was found.
TEST_F(WpdumpTest, BothLayoutsShowTheSameRecords) {
  layout = 0;  // told from the files
  const std::vector<Station> stations = {{"QX1ABC", "Jean", 803219640, "QX1BBS.#NCA.USA.NOAM", "94040", "Palo Alto"},
                                         {"QX2DEF", "", 0, "QX2BBS", "", ""},
                                         {"QX3GHI", "Al", -1, "QX3BBS", "1", "Here"}};  // signed in both widths
  struct Case {
    const RecordLayout* layout;
    std::string dbLine, updateLine;
  };
  const Case cases[] = {
      {&kLayout194,
       "layout: 194-byte records, 32-bit times (its records read right at this width; votes at 194 and 202 bytes: 3 "
       "and -2)\n",
       "layout: 108-byte records, 32-bit times (from wp.sys beside it: its records read right at this width; votes at "
       "194 and 202 bytes: 3 and -2)\n"},
      // Three records read right at both widths (a time before 1970 too:
      // all ones in the upper half); the size is whole at 202 bytes only.
      {&kLayout202,
       "layout: 202-byte records, 64-bit times (its records read alike; its size is whole records of this width; "
       "votes at 194 and 202 bytes: 3 and 3)\n",
       "layout: 112-byte records, 64-bit times (from wp.sys beside it: its records read alike; its size is whole "
       "records of this width; votes at 194 and 202 bytes: 3 and 3)\n"},
  };
  std::string listing, updateListing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout->name);
    std::string db;
    for (const Station& s : stations) db += wpRecord(s, *c.layout);
    Dump d = dump("wp.sys", db);
    EXPECT_EQ(d.status, wpdump::kExitClean) << d.out;
    EXPECT_TRUE(has(d.out, "\n" + c.dbLine + "records: 3\n")) << d.out;
    Dump u = dump("fbb.wp", updateRecord(*c.layout) + updateRecord(*c.layout));
    EXPECT_TRUE(has(u.out, "\n" + c.updateLine + "records: 2\n")) << u.out;
    std::string records = d.out.substr(0, d.out.find("\n\n"));
    std::string updates = u.out.substr(0, u.out.find("\n\n"));
    if (listing.empty()) {
      listing = records;
      updateListing = updates;
      EXPECT_TRUE(has(listing, "#2 call=\"QX3GHI\" name=\"Al\" date=1969-12-31 ")) << listing;
    } else {
      EXPECT_EQ(records, listing);
      EXPECT_EQ(updates, updateListing);
    }
  }

  // --layout overrides what the records tell.
  std::string db202;
  for (const Station& s : stations) db202 += wpRecord(s, kLayout202);
  wpdump::Options as194;
  as194.layout = 194;
  Dump forced = dump("wp.sys", db202, as194);
  EXPECT_TRUE(has(forced.out, "layout: 194-byte records, 32-bit times (given by --layout)\nrecords: 3\n")) << forced.out;
  EXPECT_TRUE(has(forced.out, "partial record at the end: 24 bytes")) << forced.out;

  // An empty wp.sys tells nothing: the fbb.wp of 112-byte records beside it does.
  Dump empty = dump("wp.sys", "");
  EXPECT_TRUE(has(empty.out, "64-bit times (wp.sys tells nothing; fbb.wp is whole records of this width)\n"))
      << empty.out;

  // 112-byte records beside 194-byte ones: shown in wp.sys's layout, with
  // the note that the server takes no update there.
  std::string db194;
  for (const Station& s : stations) db194 += wpRecord(s, kLayout194);
  dump("wp.sys", db194);
  Dump foreign = dump("fbb.wp", updateRecord(kLayout202) + updateRecord(kLayout202));
  EXPECT_TRUE(has(foreign.out, "but this file is whole records of 112 bytes only: dirserv takes no update in here)\n"))
      << foreign.out;
}
#endif

TEST_F(WpdumpTest, CsvHasAHeaderQuotedFieldsAndTheSummaryApart) {
  wpdump::Options csv;
  csv.csv = true;
  Dump d = dump("wp.sys", wpRecord({"Q1AB", " Al", 0, "QX1BBS", "1,2", "Say \"hi\""}), csv);
  EXPECT_EQ(d.out, "record,call,name,time,date,home,zip,qth\n"
                   "0,Q1AB,\" Al\",0,1970-01-01,QX1BBS,\"1,2\",\"Say \"\"hi\"\"\"\n");
  EXPECT_TRUE(has(d.err, "records: 1\n")) << d.err;

  Dump ndx = dump("wp_sys.ndx", entries({{"Q1AB", 0}}), csv);
  EXPECT_EQ(ndx.out, "entry,key,record,run\n0,Q1AB,0,Q\n");
}

TEST_F(WpdumpTest, SummaryOnlyListsNoRecords) {
  wpdump::Options summary;
  summary.summaryOnly = true;
  Dump d = dump("wp_sys.ndx", entries({{"Q1AB", 0}, {"Q1AC", 1}}), summary);
  EXPECT_EQ(d.out.find("#"), std::string::npos) << d.out;
  EXPECT_EQ(d.out.rfind("entries: 2\n", 0), 0u) << d.out;
}

TEST(WpdumpKind, TheNameTellsTheKindInAnyCase) {
  using wpdump::Kind;
  const std::pair<const char*, Kind> cases[] = {
      {"wp.sys", Kind::kDatabase},     {"some/dir/WP.SYS", Kind::kDatabase}, {"Wp_Sys.Ndx", Kind::kIndex},
      {"D:\\FBB\\FBB.WP", Kind::kUpdates}, {"wp.sys.bak", Kind::kUnknown},     {"wp_sys", Kind::kUnknown},
      {"", Kind::kUnknown},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(wpdump::kindFromFileName(name), kind) << name;
  EXPECT_EQ(wpdump::kindFromOption("index"), Kind::kIndex);
  EXPECT_EQ(wpdump::kindFromOption("FBB.WP"), Kind::kUpdates);
  EXPECT_EQ(wpdump::kindFromOption("ndx"), Kind::kUnknown);
}

TEST_F(WpdumpTest, KindOptionOverridesTheName) {
  wpdump::Options asIndex;
  asIndex.kind = wpdump::Kind::kIndex;
  Dump d = dump("backup.bin", entries({{"Q1AB", 3}}), asIndex);
  EXPECT_EQ(d.status, wpdump::kExitClean);
  EXPECT_TRUE(has(d.out, "#0 key=\"Q1AB\" record=3 run=Q\n"));
}

// The program itself: every bad input ends with a message and status 2.
TEST_F(WpdumpTest, BadInputGetsAMessageAndStatusTwo) {
  const std::string program = std::string(WP_BIN_DIR) + "/wpdump";
  tooltest::writeFile(dir / "wp.sys", wpRecord({"Q1AB", "", 0, "", "", ""}));
  tooltest::writeFile(dir / "notes.txt", "hello");
  ::mkdir((dir / "sub").c_str(), 0700);
  ::mkdir((dir / "sub/wp_sys.ndx").c_str(), 0700);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{}, "no file given"},
      {{dir / "missing/wp.sys"}, "path not found (DOS error 3)"},
      {{dir / "wp_sys.ndx"}, "file not found (DOS error 2)"},
      {{dir / "notes.txt"}, "cannot tell what"},
      {{"--kind", "bogus", dir / "wp.sys"}, "unknown kind \"bogus\""},
      {{"--kind"}, "--kind needs a value"},
      {{"--frobnicate", dir / "wp.sys"}, "unknown option --frobnicate"},
      {{dir / "sub/wp_sys.ndx"}, "access denied"},
      {{"--db", dir / "nothing.sys", "--kind", "index", dir / "wp.sys"}, "cannot open " + dir / "nothing.sys"},
      {{"--db", dir / "wp.sys", dir / "wp.sys"}, "is no index"},
      {{"--layout", "108", dir / "wp.sys"}, "--layout takes 194 or 202"},
      {{"--layout"}, "--layout needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    tooltest::RunResult r = tooltest::runProgram(program, c.args);
    EXPECT_EQ(r.status, wpdump::kExitBadInput) << r.err;
    EXPECT_TRUE(has(r.err, c.message)) << r.err;
    EXPECT_EQ(r.out, "");
  }
  tooltest::RunResult ok = tooltest::runProgram(program, {dir / "wp.sys"});
  EXPECT_EQ(ok.status, wpdump::kExitClean) << ok.err;
  EXPECT_TRUE(has(ok.out, "#0 call=\"Q1AB\""));
  // Spelled otherwise than on disk, the file is still found, as the programs find it.
  tooltest::RunResult otherCase = tooltest::runProgram(program, {dir / "WP.SYS"});
  EXPECT_EQ(otherCase.status, wpdump::kExitClean) << otherCase.err;
  EXPECT_EQ(otherCase.out, ok.out);
}

}  // namespace
