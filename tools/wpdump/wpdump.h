// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// wpdump: shows a WP file (wp.sys, wp_sys.ndx or fbb.wp) one record a line,
// then a summary of what a sysop needs to trust it: the record layout (194 or
// 202 bytes) and how it was found, records, a partial record at the end, and
// for an index its 27 runs, their order, and entries that do not fit the
// database beside it (a stale index).
#include <string>
#include <string_view>

namespace wpdump {

enum class Kind { kUnknown, kDatabase, kIndex, kUpdates };

// The kind a file's name tells ("wp.sys", "wp_sys.ndx", "fbb.wp", any case,
// in any folder); kUnknown for any other name.
Kind kindFromFileName(std::string_view path);
// The kind named on the command line: a file name as above, or db, index,
// update; kUnknown for anything else.
Kind kindFromOption(std::string_view text);

struct Options {
  Kind kind = Kind::kUnknown;  // kUnknown: tell it by the file's name
  bool csv = false;            // records as CSV; the summary then goes with the messages
  bool summaryOnly = false;
  std::string dbPath;          // a wp.sys to check an index against; empty for none
  int layout = 0;              // 194 or 202 (--layout); 0: told from the file, as the programs tell it
};

// Exit statuses.
constexpr int kExitClean = 0;     // read through, nothing wrong found
constexpr int kExitProblems = 1;  // read through, the summary names problems
constexpr int kExitBadInput = 2;  // bad arguments, unknown kind, a file that cannot be read

// What a dump writes: `out` is the listing (standard output), `err` the
// messages (standard error). With toConsole both go to the console as they
// grow; otherwise they are only collected, for tests.
struct Output {
  std::string out;
  std::string err;
  bool toConsole = false;
};

// Dumps the file and returns the exit status.
int dumpFile(const std::string& path, const Options& options, Output& output);

}  // namespace wpdump
