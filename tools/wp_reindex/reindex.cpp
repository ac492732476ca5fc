// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/wp_reindex/reindex.h"

#include <cstdlib>
#include <string>

#include "host/console.h"

namespace wp_reindex {
namespace {

// Compatibility: ndxbuild's closing line, spelled as the DOS builder printed it.
constexpr std::string_view kTotalLine = "Total records written ";

// Lines ndxbuild prints just before its fatal line, naming what failed; the
// summary carries them beside it.
constexpr std::string_view kFailureDetails[] = {"Unable to ", "WP Path is longer than "};

bool startsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

void endLine(BuilderConsole& c) {
  if (c.partial.empty()) return;
  if (startsWith(c.partial, kTotalLine)) {
    c.recordsWritten = std::strtol(c.partial.c_str() + kTotalLine.size(), nullptr, 10);
  }
  c.lineBefore = std::move(c.lastLine);
  c.lastLine = std::move(c.partial);
  c.partial.clear();
}

}  // namespace

void takeConsole(BuilderConsole& console, std::string_view bytes) {
  for (char ch : bytes) {
    if (ch == '\r' || ch == '\n') {
      endLine(console);
    } else if (console.partial.size() < 4096) {
      console.partial += ch;
    }
  }
}

void endConsole(BuilderConsole& console) {
  endLine(console);
}

Summary summarize(const std::string& wpFolder, const BuilderEnd& end, const BuilderConsole& console,
                  double seconds) {
  std::string folder = host::shownOnOneLine(wpFolder);
  Summary s;
  // Compatibility: ndxbuild keeps status 1 for a complete run, as the DOS BBS's
  // batch files read it.
  if (end.exited && end.status == 1) {
    s.status = kComplete;
    s.toError = false;
    if (console.recordsWritten >= 0) {
      s.line = host::format("wp-reindex: %s: %ld records written in %.1f s\n", folder.c_str(),
                            console.recordsWritten, seconds);
    } else {
      s.line = host::format("wp-reindex: %s: index written in %.1f s\n", folder.c_str(), seconds);
    }
    return s;
  }
  std::string why;
  if (!end.exited) {
    why = host::format("ndxbuild ended by signal %d", end.status);
  } else if (console.lastLine.empty()) {
    why = host::format("ndxbuild ended with status %d", end.status);
  } else {
    why = host::shownOnOneLine(console.lastLine);
    for (std::string_view detail : kFailureDetails) {
      if (startsWith(console.lineBefore, detail)) why += " (" + host::shownOnOneLine(console.lineBefore) + ")";
    }
  }
  s.line = host::format("wp-reindex: %s: index not rebuilt: %s\n", folder.c_str(), why.c_str());
  return s;
}

}  // namespace wp_reindex
