// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The reply message, composed whole and then appended to the BBS's import
// file in one write:
//
//   SP <senderCallsign> @ <senderBbs> < <bbsCallsign>
//   WP Reply
//   DIRSERV 1.7 ...
//   <the answer lines of every query key, in their order>
//   [ From WP @ <bbsCallsign> ]
//   <empty line>
//   /EX
//
// answerQuery() itself is declared in modes.h; this is the answer to one key.
#include <string>

#include "dirserv/failure.h"
#include "dirserv/wp_database.h"

namespace dirserv {

// Answers `key` into `reply`: a plain callsign by exact search, a key with
// "*", "<" or ">" by a prefix, before or after listing. Adds the listing
// lines, or the not-found line; `wasFound`, when given, tells which (a before
// or after listing always finds).
Failure answerKey(const std::string& key, WpFiles& wp, std::string& reply, bool* wasFound = nullptr);

}  // namespace dirserv
