// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The answer lines of the searches by field of one reply, from what the pass
// over wp.sys found (wp_scan.h), the caps shared out in the searches' order:
//
//   - each match kept: its listing line, as a callsign answer writes it;
//   - no match:        "*** NAME JEAN: no station."
//   - more than shown: "*** NAME JEAN: 35 more stations not listed; " and how
//                      to narrow the search, or, when the searches before it
//                      took the reply's room, "the reply is full, ask again
//                      in another message."
//
// A search lists at most caps.perSearch lines, and all of them together at
// most caps.perReply; the "no station" and "more" lines are not counted.
#include <string>
#include <vector>

#include "dirserv/field/field_search.h"
#include "dirserv/field/search_caps.h"
#include "dirserv/field/wp_scan.h"
#include "formats/record_layout.h"

namespace dirserv {

// How many matches of each search the pass must keep for these caps.
size_t searchKeep(const SearchCaps& caps);

// The lines of each search, in order; `hits` as scanDatabase filled it.
std::vector<std::vector<std::string>> searchAnswerLines(const std::vector<FieldSearch>& searches,
                                                        const std::vector<SearchHits>& hits,
                                                        const SearchCaps& caps, const formats::WpLayout& layout);

}  // namespace dirserv
