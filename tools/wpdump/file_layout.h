// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The record layout of a wp.sys or fbb.wp to dump: the one --layout names, or
// the one the programs would take (formats/layout_choice.h,
// formats/bbs_profile.h). A fbb.wp takes the layout of the wp.sys beside it,
// as the server writes it; its own size counts only when that wp.sys tells
// nothing.
#include <string>

#include "formats/record_layout.h"
#include "tools/wpdump/record_file.h"
#include "tools/wpdump/wpdump.h"

namespace wpdump {

struct FileLayout {
  const formats::RecordLayout* layout;
  std::string how;  // how it was found, for the summary
};

// Reads the first records of the open file (its position stays at the start).
// REQUIRES: options.layout is 0, 194 or 202
FileLayout findLayout(RecordFile& file, bool updates, const Options& options);

// "layout: 202-byte records, 64-bit times (...)", or with 108/112 for fbb.wp.
std::string layoutSummary(const FileLayout& found, bool updates);

}  // namespace wpdump
