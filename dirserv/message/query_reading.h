// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The query message: its body read into query keys, the last route line kept,
// and from these the sender's callsign and the BBS the reply is addressed to.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dirserv/failure.h"
#include "dirserv/field/field_searches.h"
#include "dirserv/message/ham_forms.h"
#include "host/text_file.h"

namespace dirserv {

// Compatibility: the BBS's limits of a query, 50 keys of 7 characters
// (kMaxQueryKeyLength, field_search.h).
constexpr size_t kMaxQueryKeys = 50;

// What a query line is, decided once as the body is read.
enum class QueryKind {
  kKey,          // a callsign or range key by the plain rule
  kFieldSearch,  // a search by field (field_search.h)
  kHamKey,       // a key only a form of ham_forms.h reads from its line
};

struct QueryKey {
  QueryKind kind = QueryKind::kKey;
  // kKey: the key as the plain rule takes it; kFieldSearch: the line, read as
  // a key is; kHamKey: the key the form stands for.
  std::string text;
  // kKey only: what the forms of ham_forms.h read from the same line, when
  // that differs from `text` ("K1AB-5" gives K1AB), answered in its place
  // when `text` finds nothing and they find something.
  std::vector<std::string> readings;
  // kFieldSearch only: the search the line holds.
  FieldSearch search{};
};

struct QueryBody {
  std::vector<QueryKey> keys;  // at most kMaxQueryKeys, in the order of their lines
  std::string routeLine;       // the last one, "" when none
  std::optional<ReplyAddress> replyTo;  // the last well-formed "DE" line's
};

// Reads the body of `message` (open at its first body line) to its end, then
// closes the file. A key is a line of at most 7 characters once its first
// " ?" is removed, upper-cased; a search by field (field_search.h) is a key of
// any length; empty lines and the line "/EX" are none. A "DE" line is no key;
// a line the plain rule passes over may still hold keys by the forms of
// ham_forms.h, each counted. Keys after the 50th are ignored, but reading
// goes on so that a later route line still counts.
Result<QueryBody> readQueryBody(host::TextFile& message);

// The sender's callsign in the header line: the word behind "< " (or behind
// the line's first character when it holds no "<").
std::string senderCallsignOf(std::string_view headerLine);

// The BBS the reply goes to, from the last route line: the address behind
// "@:" (or behind its first character), then behind any "@", cut before its
// first "." and any "-"; `bbsCallsign` when the body had no route line.
std::string senderBbsOf(std::string_view routeLine, std::string_view bbsCallsign);

}  // namespace dirserv
