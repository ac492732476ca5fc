// SPDX-License-Identifier: GPL-2.0-or-later
// DIRSERV run as the BBS runs it on update messages: a BBS tree made here
// (init.srv in the working folder, the WP files under its system folder), one
// run per message, then fbb.wp read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "tests/wp_bytes.h"

namespace {

namespace fs = std::filesystem;

// Size of one fbb.wp record, the one that goes with the 194-byte wp.sys records written below. The
// fields fill it without gaps: time 4, zero bytes 2, type 1, callsign 7, home BBS 41, zip 9, name
// 13, QTH 31, together 108.
constexpr size_t kRecord = 108;

using wpbytes::homeBbsField;
using wpbytes::le32;
using Fields = wpbytes::UpdateFields;

Fields fieldsOf(const std::string& record) { return wpbytes::updateFieldsOf(record); }

std::string readBytes(const fs::path& path) { return wptest::fileBytes(path.string()); }
void writeBytes(const fs::path& path, const std::string& bytes) { wptest::writeFile(path.string(), bytes); }

struct RunResult {
  int status = -1;
  std::string console;  // standard output and error together
};

// A BBS tree: the working folder holds init.srv and the message; the system
// folder named on configuration line 5 holds WP\ with the WP files.
class BbsTree {
 public:
  BbsTree() : folder_("wp-e2e-"), root_(folder_.path()) {
    if (root_.empty()) ADD_FAILURE() << "no temporary folder";
    // The comment lines and the blank line in this file must not count as configuration lines. The
    // callsign is value 1, the system folder value 5 and import.txt value 14, and the numbers in
    // the filler lines follow that count.
    std::string config = "# BBS configuration\r\nQX0BBS.#NCA.CA.USA.NOAM\r\n";
    for (int line = 2; line <= 4; ++line) config += "line " + std::to_string(line) + "\r\n";
    // Backslash and capitals on purpose: wp() makes the folder as system/wp, so on a
    // case-sensitive file system the program has to map the DOS spelling to the real name.
    config += "\r\n# the system folder, spelled in DOS fashion\r\n" + root_ + "\\SYSTEM\r\n";
    for (int line = 6; line <= 13; ++line) config += "line " + std::to_string(line) + "\r\n";
    config += root_ + "\\import.txt\r\n";
    writeBytes(root() / "init.srv", config);
  }
  BbsTree(const BbsTree&) = delete;
  BbsTree& operator=(const BbsTree&) = delete;

  fs::path root() const { return root_; }
  fs::path wp() const { return root() / "system" / "wp"; }
  // Kept out of the constructor because one test needs a tree without this folder. Call it before
  // writing any WP file.
  void makeWpDirectory() const { fs::create_directories(wp()); }

  // Index keys in order, each naming a record; wp.sys records carrying the
  // given home BBS fields (41 bytes each), each the callsign of the key that
  // names it, so that the index is true to them.
  void writeIndex(const std::vector<wpbytes::IndexKey>& entries) {
    // Remembered for writeWpSys, which takes its callsigns from here, so writeIndex has to come
    // first. In the other order every record would be QX1AAA.
    indexed_ = entries;
    writeBytes(wp() / "wp_sys.ndx", wpbytes::indexBytes(entries));
  }
  void writeWpSys(const std::vector<std::string>& homeBbsFields) const {
    std::string bytes;
    std::vector<std::string> fields = homeBbsFields;
    fields.push_back(std::string(41, '\0'));  // one record more, which no entry names: two would fit either layout
    for (size_t n = 0; n < fields.size(); ++n) {
      const std::string& field = fields[n];
      std::string record(194, 'r');
      for (size_t i = 0; i < record.size(); ++i) record[i] = "old qth "[i % 8];  // remains of older texts
      std::string call = "QX1AAA";  // a callsign, which tells the layout
      for (const wpbytes::IndexKey& key : indexed_) {
        // Record numbers count from 0: with {"QX1BBS", 1} the second record gets the callsign
        // QX1BBS. A record that no key names keeps QX1AAA.
        if (key.recordNumber == int32_t(n)) call = key.key;
      }
      // Padded with NULs to exactly 7 bytes, since a shorter replacement would shrink the record
      // and shift all that follows. The field put in at 32 has to be 41 bytes for the same reason.
      record.replace(0, 7, (call + std::string(7, '\0')).substr(0, 7));
      record.replace(32, 41, field);
      bytes += record;
    }
    writeBytes(wp() / "wp.sys", bytes);
    if (!indexed_.empty()) writeBytes(wp() / "wp_sys.ndx", wpbytes::indexBytes(indexed_));  // not older than wp.sys
  }

  // Writes the sender line, the subject and the body as message.txt, then runs dirserv with the
  // tree as working folder, which is where it finds both init.srv and the message.
  RunResult send(const std::string& subject, const std::vector<std::string>& body) const {
    std::string message = "QX9SND > WP\r\n" + subject + "\r\n";
    for (const std::string& line : body) message += line + "\r\n";
    writeBytes(root() / "message.txt", message);
    wptest::ChildOptions inTree;
    inTree.workingDirectory = root_;
    wptest::ChildResult r = wptest::runProgram(WP_BIN_DIR "/dirserv", {"message.txt"}, inTree);
    RunResult run;
    run.status = r.status;
    run.console = r.out + r.err;
    return run;
  }

  std::vector<std::string> records() const {
    std::string bytes = readBytes(wp() / "fbb.wp");
    // A size that is no multiple of 108 fails the test here, yet the whole records are still
    // returned and the remainder is left out.
    EXPECT_EQ(bytes.size() % kRecord, 0u);
    std::vector<std::string> out;
    for (size_t at = 0; at + kRecord <= bytes.size(); at += kRecord) out.push_back(bytes.substr(at, kRecord));
    return out;
  }

 private:
  wptest::TempDir folder_;
  // Declared after folder_ because it is initialised from folder_.path(), and members are
  // initialised in the order of declaration.
  std::string root_;
  std::vector<wpbytes::IndexKey> indexed_;
};

// Midnight UTC of 15 March 1995, and below of 29 February 1996, in seconds since 1970.
constexpr int32_t k950315 = 795225600;
constexpr int32_t k960229 = 825552000;

TEST(DirservUpdate, UpdateMessageBecomesRecords) {
  BbsTree tree;
  tree.makeWpDirectory();
  // The keys are in order but their record numbers are not, so a lookup that took the position in
  // the index for the record number would expand QX1BBS from the wrong record.
  tree.writeIndex({{"QX1BBS", 1}, {"QX7BBS", 0}});
  const std::string expandedField = homeBbsField("QX1BBS.#NCA.CA.USA.NOAM", '*');
  tree.writeWpSys({homeBbsField("QX7BBS.X", '-'), expandedField});

  // Seven lines give three records. The greeting, the "oN" line, the 1970 date and the closing 73
  // leave none, while "ON" in capitals is accepted.
  RunResult run = tree.send("Re: wp update from QX9SND", {
                                                        "Here are my updates:",
                                                        "On 950315 QX1ABC/U @ QX1BBS.ABC.DEF zip 94000 Jean Springfield Gardens",
                                                        "oN 950315 QX1ABC/U @ QX1BBS.ABC.DEF zip 94000 Jean Springfield",
                                                        "ON 960229 QX2AB/D @ QX1BBS zip ? Maximilian ?",
                                                        "On 950315 QX3ABC/U @ QX3BBS zip 1000 Beatrix Lake",
                                                        "On 700315 QX4ABC/U @ QX4BBS.X zip 1000 Anne Lake",
                                                        "73",
                                                    });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, "");
  EXPECT_FALSE(fs::exists(tree.root() / "import.txt"));

  std::vector<std::string> records = tree.records();
  // ASSERT, because the checks below index into the vector.
  ASSERT_EQ(records.size(), 3u);
  // The first record, byte for byte, from the all-zero buffer.
  std::string first = le32(k950315) + std::string(2, '\0') + "U" + std::string("QX1ABC\0", 7) +
                      homeBbsField("QX1BBS.ABC.DEF", '\0') + std::string("94000\0\0\0\0", 9) +
                      std::string("Jean", 4) + std::string(9, '\0') + "Springfield Gardens" + std::string(12, '\0');
  ASSERT_EQ(first.size(), kRecord);
  EXPECT_EQ(records[0], first);
  // A bare QX1BBS is expanded from its wp.sys record, whereas QX1BBS.ABC.DEF above stayed as sent.
  // A "?" leaves its field empty.
  EXPECT_EQ(fieldsOf(records[1]), (Fields{k960229, 'D', "QX2AB", "QX1BBS.#NCA.CA.USA.NOAM", "", "Maximilian", ""}));
  // The home BBS field starts at 4 + 2 + 1 + 7 = 14. Comparing all 41 bytes shows that the field
  // is copied whole, not just its text.
  EXPECT_EQ(records[1].substr(14, 41), expandedField);
  // QX3BBS has no key in the index, so it is stored as given.
  EXPECT_EQ(fieldsOf(records[2]), (Fields{k950315, 'U', "QX3ABC", "QX3BBS", "1000", "Beatrix", "Lake"}));
  // Behind the NUL of the shorter name, what the ten-character one left.
  EXPECT_EQ(records[2].substr(64, 13), std::string("Beatrix\0an\0\0\0", 13));
}

TEST(DirservUpdate, AutoUpdateMessageIsAppended) {
  BbsTree tree;
  tree.makeWpDirectory();
  tree.writeIndex({{"QX1BBS", 1}});
  const std::string expandedField = homeBbsField("QX1BBS.#NCA.CA.USA.NOAM", '*');
  tree.writeWpSys({homeBbsField("QX7BBS.X", '-'), expandedField});
  // 2 * 108 + 50 = 266 bytes. The new records must start at 216, over the partial one, which makes
  // 432 bytes or four records at the end.
  const std::string earlier(2 * kRecord + 50, 'e');  // two records and a partial one
  writeBytes(tree.wp() / "fbb.wp", earlier);

  // Only the first two lines give records: the callsign QX3 and the bare QX4BBS, which the index
  // lacks, leave none. In the test above a bare unknown BBS was kept.
  RunResult run = tree.send("WP AUTO-UPDATE", {
                                            "QX1ABC-2 QTH QX1BBS.ABC.DEF On 950315 Expires 960315 Name Jean Zip 94000",
                                            "qx2ab QTH qx1bbs On 960229 Expires 970229 Name ? Zip 75001-12",
                                            "QX3 QTH QX1BBS.ABC.DEF On 950315 Expires 960315 Name Jean Zip 94000",
                                            "QX4ABC QTH QX4BBS On 950315 Expires 960315 Name Anne Zip 1000",
                                        });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, "");

  std::vector<std::string> records = tree.records();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0] + records[1], earlier.substr(0, 2 * kRecord));
  // The suffix -2 is dropped, the time is the "On" date and not the "Expires" one, and the type is
  // U although the line names none.
  EXPECT_EQ(fieldsOf(records[2]), (Fields{k950315, 'U', "QX1ABC", "QX1BBS.ABC.DEF", "94000", "Jean", ""}));
  // Lower case is stored as capitals, and the zip 75001-12 is cut to 75001.
  EXPECT_EQ(fieldsOf(records[3]), (Fields{k960229, 'U', "QX2AB", "QX1BBS.#NCA.CA.USA.NOAM", "75001", "", ""}));
  EXPECT_EQ(records[3].substr(14, 41), expandedField);
}

TEST(DirservUpdate, MissingWpDirectoryStopsWith103AndCreatesNothing) {
  for (const char* subject : {"WP UPDATE", "WP AUTO-UPDATE"}) {
    SCOPED_TRACE(subject);
    BbsTree tree;
    // The system folder exists and only wp is absent, so the status comes from that folder alone.
    fs::create_directories(tree.root() / "system");
    // One line in each of the two forms, so that either subject finds a line in its own form.
    RunResult run = tree.send(subject, {"On 950315 QX1ABC/U @ QX1BBS.ABC zip 94000 Jean Springfield",
                                  "QX1ABC QTH QX1BBS.ABC On 950315 Expires 960315 Name Jean Zip 94000"});
    EXPECT_EQ(run.status, 103);
    EXPECT_NE(run.console.find("103"), std::string::npos) << run.console;
    for (const auto& entry : fs::recursive_directory_iterator(tree.root())) {
      EXPECT_NE(entry.path().filename(), "fbb.wp") << entry.path();
    }
  }
}

TEST(DirservUpdate, EmptyUpdateMessageCreatesAnEmptyFile) {
  for (const char* subject : {"WP UPDATE", "WP AUTO-UPDATE"}) {
    SCOPED_TRACE(subject);
    BbsTree tree;
    tree.makeWpDirectory();
    // No index and no wp.sys exist here either, and the run must still end with status 0.
    RunResult run = tree.send(subject, {});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console, "");
    // ASSERT, because file_size throws when the file does not exist.
    ASSERT_TRUE(fs::exists(tree.wp() / "fbb.wp"));
    EXPECT_EQ(fs::file_size(tree.wp() / "fbb.wp"), 0u);
  }
}

}  // namespace
