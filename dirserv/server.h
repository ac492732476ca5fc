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

struct ServerState {
  // The message and its first two lines.
  host::TextFile messageFile;
  std::string headerLine;
  std::string subjectLine;  // upper-cased

  // From init.srv.
  std::string bbsCallsign;
  std::string wpDirectory;  // always ends in "\"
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

  // The reply: the open import file and where its next line goes.
  host::File importFile;
  int64_t importOffset = 0;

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

// Data file paths: wpDirectory followed by the file's name.
std::string wpSysPath();
std::string indexPath();
std::string updateFilePath();

}  // namespace dirserv
