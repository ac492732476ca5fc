// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The WP files of one run, in the configuration's WP directory: wp.sys read
// one record by number, the file opened and closed for each (a record past the
// end is a failed read); wp_sys.ndx (index_file.h) and fbb.wp (update_file.h)
// beside it.
//
// The record layout of the run (wp.sys, and fbb.wp which follows it) is
// decided once, on first need. Where the BBS has more than one layout
// (formats::BbsProfile) it is told from the records of wp.sys (and, when they
// tell nothing, the size of fbb.wp), as formats/layout_choice.h tells it. A
// wp.sys there but unreadable is a failure: guessing could write fbb.wp
// records the BBS misreads.
#include <cstdint>
#include <string>

#include "dirserv/failure.h"
#include "formats/bbs_profile.h"
#include "formats/record_layout.h"
#include "formats/wp_record.h"

namespace dirserv {

// Which index the run answers from (dirserv/callsign/fresh_index.h).
struct IndexSource {
  std::string serverFolder;  // where dirserv.ini is looked for after the WP directory
  bool checked = false;      // the index's age was compared with wp.sys's
  bool settingRead = false;  // dirserv.ini's refresh_index was read
  bool mayRefresh = true;    // refresh_index: the server may replace a stale index
  int refreshes = 0;         // fresh indexes made this run
  bool inMemory = false;     // the answers come from `memory`, the file left as it is
  std::string memory;        // an index made by one pass over wp.sys
};

struct WpFiles {
  std::string wpSys;    // the paths, as the reports name them
  std::string index;
  std::string updates;
  std::string directory;  // the WP directory, ending in its separator
  const formats::BbsProfile* profile = nullptr;
  const formats::RecordLayout* layout = nullptr;  // decided on first need; a test may set it first
  IndexSource indexSource;
};

// The files of `wpDirectory` (which ends in its separator), each path held
// to 255 characters.
WpFiles wpFilesIn(const std::string& wpDirectory, const formats::BbsProfile& profile);

// The run's layout, decided now when it was not yet.
Result<const formats::RecordLayout*> recordLayout(WpFiles& wp);

Result<formats::WpRecord> readWpRecord(WpFiles& wp, int32_t recordNumber);

}  // namespace dirserv
