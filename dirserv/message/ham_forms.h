// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The query forms the guides hams learnt the white pages from still teach,
// which the plain key rule (query_reading.h) passes over or misses:
//
//   QX1ABC QTH?              the station of a callsign ("QTH ?" too)
//   QX1ABC-5  QX1ABC-5>      a callsign with its SSID (-0 to -15) is the callsign
//   QX1ACE<blanks or tabs>   blanks and tabs at the end are not part of a line
//   QX1ABC QX2DEF QX3GHI     several callsigns, each a key
//   DE QX1ACE @ QX1BBS.#NCA  where the reply goes: not a key
//
// A callsign here is 3 to 7 letters and digits with a digit among them.
// These readings only ever add answers: a line the plain rule takes as a key
// keeps its answer whenever that finds something (reply.cpp).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dirserv {

// Whether `text` (upper-cased) is a callsign: 3 to 7 letters and digits, one a digit.
bool isCallsignText(std::string_view text);

// The keys a line stands for under the forms above, upper-cased, in order:
// none when it is none of them. The line as read (its case, its first " ?"
// still in it).
std::vector<std::string> hamReadings(std::string_view line);

// Where a "DE <call> [@ <bbs>]" line sends the reply: the callsign (without
// an SSID) and, when the line gives one, the BBS address as written,
// upper-cased. None when the line is not such a line or its callsign or
// address is not well formed (a callsign, then elements of 1 to 6 letters and
// digits, "#" allowed in front, joined by dots; 40 characters at most).
struct ReplyAddress {
  std::string callsign;
  std::optional<std::string> bbs;
  bool operator==(const ReplyAddress&) const = default;
};
std::optional<ReplyAddress> parseDeLine(std::string_view line);

// The lines a reply holds instead of none at all: how to ask, one example
// for each form. At most six.
const std::vector<std::string>& helpLines();

}  // namespace dirserv
