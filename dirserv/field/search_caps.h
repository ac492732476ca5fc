// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How many listing lines the searches by field may write: at most
// `perSearch` for one search and `perReply` for all the searches of one
// reply, so that a reply stays short enough for a slow link. The sysop may
// change them in a small file of the server's own, dirserv.ini (never a file
// of the BBS's): the one in the WP directory beside wp.sys, else the one
// beside the server program (the BBS's server folder), else the one in the
// current folder:
//
//   # lines of "key = value"; "#" and ";" begin comments
//   search_lines = 20
//   reply_lines = 100
//   refresh_index = yes
//
// Keys are matched without regard to case, a later line wins; a count is a
// whole number from 0 to 1000 (a larger one counts as 1000), refresh_index
// "yes" or "no"; any other line, and a value of neither form, leaves the
// default. refresh_index = no keeps wp_sys.ndx as the sysop makes it: a stale
// one is not replaced, and the answers it cannot give come from one pass
// over wp.sys (dirserv/callsign/fresh_index.h).
#include <string>
#include <string_view>

#include "dirserv/failure.h"

namespace dirserv {

struct SearchCaps {
  int perSearch = 20;
  int perReply = 100;
  bool refreshIndex = true;
};

constexpr int kMaxSearchCap = 1000;
constexpr const char* kSearchCapsFile = "dirserv.ini";

// Takes one line of the file into `caps`.
void takeSearchCapsLine(std::string_view line, SearchCaps& caps);

// Reads the file at `dosPath` into `caps`, its lines ended as the BBS ends
// them (formats::BbsProfile): whether it was there (when it is not, the
// defaults stay), or the failure of a file operation.
Result<bool> readSearchCaps(const std::string& dosPath, bool bareLfEndsLine, SearchCaps& caps);

// The server's values from the first dirserv.ini of the WP directory, the
// server's folder (skipped when "") and the current folder.
Result<SearchCaps> readServerValues(const std::string& wpDirectory, const std::string& serverFolder,
                                    bool bareLfEndsLine);

}  // namespace dirserv
