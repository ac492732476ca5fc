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
#include <string>

#include "dirserv/bbs/bbs_files.h"
#include "dirserv/failure.h"
#include "host/text_file.h"

namespace dirserv {

// Answers the query keys of the message (open at its first body line; read
// to its end and closed) with one reply message appended to the import file;
// a failure comes back as soon as it happens.
Failure answerQuery(host::TextFile& message, const std::string& headerLine, const Config& config, WpFiles& wp);

// Answers `key` into `reply`: a plain callsign by exact search, a key with
// "*", "<" or ">" by a prefix, before or after listing. Adds the listing
// lines, or the not-found line; `wasFound`, when given, tells which (a before
// or after listing always finds).
Failure answerKey(const std::string& key, WpFiles& wp, std::string& reply, bool* wasFound = nullptr);

}  // namespace dirserv
