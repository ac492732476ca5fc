// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// fbb.wp as both intakes write it: a file of WpUpdateRecords in the layout of
// wp.sys (108 or 112 bytes, wp_database.h), opened once per message, appended
// to at the end of what it held, never read.
//
// The record position is wider than 16 bits on purpose: the file grows past
// 32,767 records like any other size, and each record lies at position x size.
#include <cstdint>
#include <string>
#include <string_view>

#include "dirserv/bbs/bbs_files.h"
#include "dirserv/failure.h"
#include "formats/update_record.h"
#include "host/owned_file.h"
#include "host/text_file.h"

namespace dirserv {

// One message's intake: fbb.wp open at its record position, and the record
// buffer the lines fill.
struct UpdateRun {
  WpFiles* wp = nullptr;
  const formats::UpdateLayout* layout = nullptr;
  host::OwnedFile file;
  int64_t recordPosition = 0;
  // Compatibility: one buffer for every line of the message, all zero at its
  // start: a line fills only the fields it reaches, and the bytes behind a
  // field's NUL keep what earlier lines left there, as the BBS has always
  // received them.
  formats::WpUpdateRecord record;
};

// Takes in one body line; the intake stops at a failure.
using LineIntake = Failure (*)(std::string_view line, UpdateRun& run);

// The intake of a message whose file is open at its first body line: decides
// the run's record layout, opens fbb.wp (below), hands every body line to
// `takeInLine` in turn, then closes fbb.wp and the message.
Failure takeInUpdateLines(host::TextFile& message, WpFiles& wp, LineIntake takeInLine);

// Decides the run's record layout, then opens fbb.wp for reading and writing,
// creating it when it is missing (open result 2), and sets the record
// position to the number of whole records in it (a partial record at the end
// is overwritten). Any other open failure is not reported itself: the file
// stays unopened and taking its size fails with 103. Where the BBS has two
// layouts, an fbb.wp of whole records of the other size only, or one ending
// in a part as long as a 108-byte record or longer, is left as it is: a
// failed read (100) naming both files.
Failure openUpdateFile(UpdateRun& run, WpFiles& wp);

// Writes the record buffer at the record position and advances it by one. A
// failed write cuts the file back to the record position.
Failure writeUpdateRecord(UpdateRun& run);

}  // namespace dirserv
