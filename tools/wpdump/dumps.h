// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One dump per kind of WP file. Each lists the records of an open file (unless
// only the summary is asked for), writes the summary and returns the exit
// status; the file is closed when it returns.
#include <string>
#include <string_view>

#include "tools/wpdump/record_file.h"
#include "tools/wpdump/wpdump.h"

namespace wpdump {

int dumpDatabase(RecordFile& file, const Options& options, Output& output);
int dumpIndex(RecordFile& file, const Options& options, Output& output);
int dumpUpdates(RecordFile& file, const Options& options, Output& output);

// The name of an index run (formats::runOfFirstByte): "0", "A" ... "Z", or "-"
// for none.
std::string runName(int run);

// Summary lines go below the listing (after a blank line when there is one),
// or with the messages in CSV mode, so the CSV stays clean.
void startSummary(const Options& options, Output& output);
void putSummary(const Options& options, Output& output, std::string_view line);
// "n" or "n (first: record k)" style counts.
std::string countWithFirst(int64_t count, const std::string& first);

}  // namespace wpdump
