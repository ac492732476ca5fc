// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// wp-reindex: ndxbuild run on the BBS's WP folder, its end told the way cron,
// systemd and scripts read it. ndxbuild keeps the DOS callers' statuses (1 for
// a complete run, 0 or 255 for a failed one); here a complete run is 0 and
// every other end is not, with one line saying which it was.
#include <string>
#include <string_view>

#include "host/console.h"

namespace wp_reindex {

constexpr int kComplete = 0;
constexpr int kNotRebuilt = 1;   // ndxbuild ran and did not complete: the old index stays
constexpr int kCannotStart = 2;  // wrong usage, no fbb.conf to read, or no ndxbuild to run

// ndxbuild's console, taken in as it comes. Its progress lines return with a
// bare CR, so a CR ends a line as an LF does; only what the summary needs is kept.
struct BuilderConsole {
  std::string partial;        // the line not ended yet
  std::string lastLine;       // the last line that is not empty
  std::string lineBefore;     // the one before it
  long recordsWritten = -1;   // from "Total records written <n>"; -1 when not seen
};
void takeConsole(BuilderConsole& console, std::string_view bytes);
// The console has ended: a last line without its end counts too.
void endConsole(BuilderConsole& console);

struct BuilderEnd {
  bool exited = false;  // false: a signal ended it
  int status = 0;       // its exit status, or the signal's number
};

struct Summary {
  std::string line;  // one line, with its end
  int status = kNotRebuilt;
  bool toError = true;  // for standard error rather than standard output
};

// The summary of a run of ndxbuild on `wpFolder` that took `seconds`.
Summary summarize(const std::string& wpFolder, const BuilderEnd& end, const BuilderConsole& console,
                  double seconds);

}  // namespace wp_reindex
