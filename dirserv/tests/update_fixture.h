#pragma once
// A WP directory made for one test, and the intakes run on it in this process
// the way the server's entry runs them: messageFile open at the first body
// line, wpDirectory set.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dirserv/modes.h"
#include "dirserv/server.h"
#include "formats/endian.h"
#include "formats/fixed_text.h"
#include "formats/index_entry.h"
#include "formats/update_record.h"
#include "formats/wp_record.h"
#include "host/text_file.h"
#include "tests/test_support.h"

namespace dirserv::testing {

namespace fs = std::filesystem;

// Whole files at std::filesystem paths, through the shared test support; a
// file that cannot be read reads as nothing.
inline void writeBytes(const fs::path& path, const std::string& bytes) { wptest::writeFile(path.string(), bytes); }

inline std::string readBytes(const fs::path& path) {
  std::string bytes;
  wptest::readWholeFile(path.string(), bytes);
  return bytes;
}

// A home BBS field as wp.sys holds it: the text, a NUL, then bytes that only
// a whole-field copy carries along.
inline std::string homeBbsField(const std::string& text, char filler = '~') {
  std::string field = text;
  if (field.size() < formats::kWpHomeBbsWidth) field.push_back('\0');
  field.resize(formats::kWpHomeBbsWidth, filler);
  return field;
}

// wp.sys with one record per home BBS field given, the rest of each record 'r'.
inline std::string wpSysBytes(const std::vector<std::string>& homeBbsFields,
                              const formats::WpLayout& l = formats::kLayout194.database) {
  std::string bytes;
  for (const std::string& field : homeBbsFields) {
    std::string record(l.recordSize, 'r');
    record.replace(l.homeBbsOffset, formats::kWpHomeBbsWidth, field);
    bytes += record;
  }
  return bytes;
}

// wp_sys.ndx from (key, recordNumber) pairs, given in key order.
inline std::string indexBytes(const std::vector<std::pair<std::string, int32_t>>& entries) {
  std::string bytes;
  for (const auto& [key, number] : entries) {
    formats::IndexEntry e = {};
    for (size_t i = 0; i < key.size() && i < formats::kKeySize; ++i) e.key[i] = static_cast<unsigned char>(key[i]);
    e.recordNumber = number;
    unsigned char out[formats::kIndexEntrySize];
    formats::encodeIndexEntry(out, e);
    bytes.append(reinterpret_cast<const char*>(out), sizeof out);
  }
  return bytes;
}

// The texts of one WpUpdateRecord, as a reader up to each first NUL sees them.
struct UpdateFields {
  int64_t updateTime = 0;
  char updateType = 0;
  std::string callsign, homeBbs, zip, name, qth;
  bool operator==(const UpdateFields&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const UpdateFields& f) {
  return os << "{" << f.updateTime << " '" << f.updateType << "' call=\"" << f.callsign << "\" home=\"" << f.homeBbs
            << "\" zip=\"" << f.zip << "\" name=\"" << f.name << "\" qth=\"" << f.qth << "\"}";
}

inline UpdateFields fieldsOf(const std::string& record,
                             const formats::UpdateLayout& l = formats::kLayout194.update) {
  const unsigned char* r = reinterpret_cast<const unsigned char*>(record.data());
  using namespace formats;
  UpdateFields f;
  f.updateTime = decodeTime(r + l.timeOffset, l.timeWidth);
  f.updateType = static_cast<char>(r[l.typeOffset]);
  f.callsign = fieldText(r + l.callsignOffset, kUpdCallsignWidth);
  f.homeBbs = fieldText(r + l.homeBbsOffset, kUpdHomeBbsWidth);
  f.zip = fieldText(r + l.zipOffset, kUpdZipWidth);
  f.name = fieldText(r + l.nameOffset, kUpdNameWidth);
  f.qth = fieldText(r + l.qthOffset, kUpdQthWidth);
  return f;
}

// The raw bytes of one field of a record.
inline std::string fieldBytes(const std::string& record, size_t offset, size_t width) {
  return record.substr(offset, width);
}

using Intake = void (*)();

// A folder holding the WP directory "WP" (unless told not to), the message
// file and whatever a test writes there. Removed at the end of the test. Its
// runs use the record layout `layout` (194/108 unless a test sets another),
// set in the server's state as the run would decide it.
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

  void writeIndex(const std::vector<std::pair<std::string, int32_t>>& entries) const {
    writeBytes(wp() / "wp_sys.ndx", indexBytes(entries));
  }
  void writeWpSys(const std::vector<std::string>& homeBbsFields) const {
    writeBytes(wp() / "wp.sys", wpSysBytes(homeBbsFields, layout->database));
  }
  std::string updateBytes() const { return readBytes(updateFile()); }

  const formats::RecordLayout* layout = &formats::kLayout194;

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
    for (const std::string& r : records()) out.push_back(fieldsOf(r, layout->update));
    return out;
  }

  // Runs `intake` on a message with these body lines, as the server's entry
  // does, with the state of a fresh run unless `freshState` is false.
  void run(Intake intake, const std::vector<std::string>& body, bool freshState = true) const {
    std::string message = "QX9SND > WP\r\nWP UPDATE\r\n";
    for (const std::string& line : body) message += line + "\r\n";
    fs::path path = fs::path(root_) / "message.txt";
    writeBytes(path, message);
    if (freshState) resetServer();
    ServerState& s = server();
    s.wpDirectory = wpDirectory();
    s.layout = layout;
    ASSERT_EQ(host::openText(s.messageFile, path.string()), 0);
    ASSERT_EQ(host::readLine(s.messageFile, s.headerLine), 0);
    ASSERT_EQ(host::readLine(s.messageFile, s.subjectLine), 0);
    intake();
    EXPECT_FALSE(host::isOpen(s.messageFile.file));
    EXPECT_FALSE(host::isOpen(s.updateFile));
  }

 private:
  wptest::TempDir dir_;  // removed with all it holds at the end of the test
  std::string root_;
};

}  // namespace dirserv::testing
