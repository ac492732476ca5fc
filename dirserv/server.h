#pragma once
// DIRSERV's working state for one run: one message, one mode. It lives in one
// record so that every operation reads and writes the same values, and a test
// can start afresh with resetServer().
#include <cstdint>
#include <string>
#include <vector>

#include "formats/index_entry.h"
#include "formats/record_layout.h"
#include "formats/update_record.h"
#include "host/file.h"
#include "host/text_file.h"

namespace dirserv {

constexpr size_t kMaxQueryKeys = 50;
constexpr size_t kMaxQueryKeyLength = 7;
// Every text the server composes is held, like every line it reads, to its
// first 255 characters.
constexpr size_t kMaxText = 255;

inline std::string shortText(std::string text) {
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

struct ServerState {
  // The message and its first two lines.
  host::TextFile messageFile;
  std::string headerLine;
  std::string subjectLine;  // upper-cased

  // From init.srv.
  std::string bbsCallsign;
  std::string wpDirectory;  // ends in "\" (unless cut to 255 characters)
  std::string importFilePath;

  // The query body.
  std::vector<std::string> queryKeys;  // at most kMaxQueryKeys
  std::string routeLine;
  std::string senderCallsign;
  std::string senderBbs;

  // Index search.
  std::string searchKey;
  bool keyFound = false;
  bool listBefore = false;
  bool listAfter = false;
  formats::IndexEntry currentEntry = {};

  // The reply, composed whole in memory before it goes to the import file,
  // and the import file's lock while this run holds it.
  std::string reply;
  std::string lockPath;      // as the report names it
  std::string lockHostPath;  // the file this run created
  bool lockHeld = false;

  // The layout of wp.sys and fbb.wp, decided on first need (wp_database.h);
  // a test may set it before the run.
  const formats::RecordLayout* layout = nullptr;

  // Update intakes: the one record buffer (all zero at start) and fbb.wp.
  formats::WpUpdateRecord updateRecord;
  host::File updateFile;
  int64_t recordPosition = 0;  // wider than the file format needs; see update_file.h
};

ServerState& server();
void resetServer();

// Data file paths: wpDirectory followed by the file's name, as short texts.
std::string wpSysPath();
std::string indexPath();
std::string updateFilePath();

}  // namespace dirserv
