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
//
// Keys are matched without regard to case, a later line wins; a value is a
// whole number from 0 to 1000 (a larger one counts as 1000); any other line,
// and a value that is not a number, leaves the default.
#include <string>
#include <string_view>

namespace dirserv {

struct SearchCaps {
  int perSearch = 20;
  int perReply = 100;
};

constexpr int kMaxSearchCap = 1000;
constexpr const char* kSearchCapsFile = "dirserv.ini";

// Takes one line of the file into `caps`.
void takeSearchCapsLine(std::string_view line, SearchCaps& caps);

// Reads the file at `dosPath` into `caps`, its lines ended as the BBS ends
// them (formats::BbsProfile): 0, also when it is not there (the defaults
// stay, and `found` is false), or the DOS error of a file operation that
// failed.
int readSearchCaps(const std::string& dosPath, bool bareLfEndsLine, SearchCaps& caps, bool& found);

}  // namespace dirserv
