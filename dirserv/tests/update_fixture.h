// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A WP directory made for one test, and the intakes run on it in this process
// the way the server's entry runs them: the message open at its first body
// line, the WP files of the directory. The two intakes stand in one table for
// the tests of what they share; the files' bytes come from tests/wp_bytes.h.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "dirserv/bbs/wp_database.h"
#include "dirserv/failure.h"
#include "dirserv/update/auto_update_intake.h"
#include "dirserv/update/update_intake.h"
#include "formats/bbs_profile.h"
#include "formats/record_layout.h"
#include "host/file.h"
#include "host/text_file.h"
#include "tests/test_support.h"
#include "tests/wp_bytes.h"

namespace dirserv::testing {

namespace fs = std::filesystem;

using wpbytes::homeBbsField;
using wpbytes::IndexKey;
using wpbytes::UpdateFields;
using wpbytes::updateFieldsOf;

using Intake = Failure (*)(host::TextFile& message, WpFiles& wp);

// A line of each intake's form with this callsign and home BBS; the other
// pieces are the same in both.
inline std::string updateLine(const std::string& callsign, const std::string& homeBbs) {
  return "On 950315 " + callsign + "/U @ " + homeBbs + " zip 94000 Jean Springfield";
}
inline std::string autoUpdateLine(const std::string& callsign, const std::string& homeBbs) {
  return callsign + " QTH " + homeBbs + " On 950315 Expires 960315 Name Jean Zip 94000";
}

// The two intakes, for what they share.
struct IntakeForm {
  const char* name;
  Intake intake;
  std::string (*line)(const std::string& callsign, const std::string& homeBbs);
  size_t longestLookedUp;  // the longest bare home BBS looked up in the index
};

inline const IntakeForm kIntakeForms[] = {
    {"WP UPDATE", takeInUpdates, updateLine, 7},
    {"WP AUTO-UPDATE", takeInAutoUpdates, autoUpdateLine, 6},
};

// A folder holding the WP directory "WP" (unless told not to), the message
// file and whatever a test writes there. Removed at the end of the test. Its
// runs use the record layout `layout` (194/108 unless a test sets another,
// or null: the run decides), as the run would have decided it.
class UpdateTree {
 public:
  explicit UpdateTree(bool withWpDirectory = true) : dir_("wp-update-"), root_(dir_.path()) {
    if (root_.empty()) ADD_FAILURE() << "mkdtemp failed";
    if (withWpDirectory) fs::create_directory(wp());
  }
  UpdateTree(const UpdateTree&) = delete;
  UpdateTree& operator=(const UpdateTree&) = delete;

  fs::path root() const { return root_; }
  fs::path wp() const { return fs::path(root_) / "WP"; }
  fs::path updateFile() const { return wp() / "fbb.wp"; }
  // wpDirectory as init.srv gives it: DOS separators at the end.
  std::string wpDirectory() const { return root_ + "\\WP\\"; }

  // A file of the WP directory with these bytes.
  void writeWpFile(const std::string& name, const std::string& bytes) const {
    wptest::writeFile((wp() / name).string(), bytes);
  }
  void writeIndex(const std::vector<IndexKey>& entries) {
    indexed_ = entries;
    writeWpFile("wp_sys.ndx", wpbytes::indexBytes(entries));
  }
  // wp.sys of these home BBS fields, in the layout of the run, each record
  // holding the callsign of the first index key that names it; the index is
  // then written again, so that it is not older than the database.
  void writeWpSys(const std::vector<std::string>& homeBbsFields) const {
    std::string db = wpbytes::homeBbsDatabase(homeBbsFields, layout->database);
    const size_t size = layout->database.recordSize;
    for (size_t n = 0; n < homeBbsFields.size(); ++n) {
      for (const IndexKey& key : indexed_) {
        if (key.recordNumber != int32_t(n)) continue;
        db.replace(n * size + layout->database.callsignOffset, formats::kWpCallsignWidth,
                   (key.key + std::string(formats::kWpCallsignWidth, '\0')).substr(0, formats::kWpCallsignWidth));
        break;
      }
    }
    writeWpFile("wp.sys", db);
    if (!indexed_.empty()) writeWpFile("wp_sys.ndx", wpbytes::indexBytes(indexed_));
  }
  std::string updateBytes() const { return wptest::fileBytes(updateFile().string()); }

  const formats::RecordLayout* layout = &formats::kLayout194;
  std::vector<IndexKey> indexed_;  // the keys writeIndex wrote last

  // The records of fbb.wp; a test fails when its size is no whole number.
  std::vector<std::string> records() const {
    std::string bytes = updateBytes();
    const size_t size = layout->update.recordSize;
    EXPECT_EQ(bytes.size() % size, 0u);
    std::vector<std::string> out;
    for (size_t at = 0; at + size <= bytes.size(); at += size) out.push_back(bytes.substr(at, size));
    return out;
  }
  std::vector<UpdateFields> recordFields() const {
    std::vector<UpdateFields> out;
    for (const std::string& r : records()) out.push_back(updateFieldsOf(r, layout->update));
    return out;
  }

  // Runs `intake` on a message with these body lines, as the server's entry
  // does, and returns its failure; the layout it used is in runLayout.
  Failure run(Intake intake, const std::vector<std::string>& body) {
    std::string message = "QX9SND > WP\r\nWP UPDATE\r\n";
    for (const std::string& line : body) message += line + "\r\n";
    fs::path path = fs::path(root_) / "message.txt";
    wptest::writeFile(path.string(), message);
    host::TextFile file;
    std::string header, subject;
    EXPECT_EQ(host::openText(file, path.string(), formats::ownBbsProfile().bareLfEndsLine), 0);
    EXPECT_EQ(host::readLine(file, header), 0);
    EXPECT_EQ(host::readLine(file, subject), 0);
    WpFiles wp = wpFilesIn(wpDirectory(), formats::ownBbsProfile());
    wp.layout = layout;
    Failure failure = intake(file, wp);
    runLayout = wp.layout;
    if (failure.failed()) {
      host::closeAllFiles();  // as the end of the run's process would
    } else {
      EXPECT_FALSE(host::isOpen(file.file));
    }
    return failure;
  }
  // Runs it and fails the test on a failure.
  void runWell(Intake intake, const std::vector<std::string>& body) {
    Failure failure = run(intake, body);
    EXPECT_FALSE(failure.failed()) << failureReport(failure);
  }

  const formats::RecordLayout* runLayout = nullptr;

 private:
  wptest::TempDir dir_;  // removed with all it holds at the end of the test
  std::string root_;
};

}  // namespace dirserv::testing
