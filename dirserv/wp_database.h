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

struct WpFiles {
  std::string wpSys;    // the paths, as the reports name them
  std::string index;
  std::string updates;
  const formats::BbsProfile* profile = nullptr;
  const formats::RecordLayout* layout = nullptr;  // decided on first need; a test may set it first
};

// The files of `wpDirectory` (which ends in its separator), each path held
// to 255 characters.
WpFiles wpFilesIn(const std::string& wpDirectory, const formats::BbsProfile& profile);

// The run's layout, decided now when it was not yet; null on a failure.
const formats::RecordLayout* recordLayout(WpFiles& wp, Failure& failure);

formats::WpRecord readWpRecord(WpFiles& wp, int32_t recordNumber, Failure& failure);

}  // namespace dirserv
