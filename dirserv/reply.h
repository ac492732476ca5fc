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
// composeReply() itself is declared in modes.h; this is the answer to one key.
#include <string>

namespace dirserv {

// Answers `key`: a plain callsign by exact search, a key with "*", "<" or ">"
// by a prefix, before or after listing. Writes the listing lines, or the
// not-found line.
void answerKey(const std::string& key);

}  // namespace dirserv
