// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/message/query_reading.h"

#include <string>

#include "dirserv/bbs/bbs_files.h"
#include "dirserv/field/field_searches.h"
#include "formats/ascii.h"

namespace dirserv {
namespace {

bool isRouteLine(const std::string& line) {
  return line.size() >= 2 && (line[0] == 'R' || line[0] == 'r') && line[1] == ':';
}

// Erases `text` from its first `c` on, in place; a text without it stays
// whole. (update_text.h's cutBefore gives the part before as a view.)
void eraseFromFirst(std::string& text, char c) {
  size_t at = text.find(c);
  if (at != std::string::npos) text.erase(at);
}

}  // namespace

Result<QueryBody> readQueryBody(host::TextFile& message) {
  const std::string& name = message.file.path;
  QueryBody body;
  for (;;) {
    Result<std::optional<std::string>> read = readTextLine(message, name);
    if (read.failed()) return read.failure();
    if (!*read) break;
    std::string& line = **read;
    if (isRouteLine(line)) body.routeLine = line;
    if (line == "/EX" || line.empty()) continue;
    if (std::optional<ReplyAddress> to = parseDeLine(line)) {
      body.replyTo = std::move(to);
      continue;
    }
    const std::string asRead = line;
    size_t mark = line.find(" ?");
    if (mark != std::string::npos) line.erase(mark, 2);
    // A search by field may be longer than a callsign key; it counts among the
    // 50. Read here once, upper-casing changes nothing of it (its keywords
    // are matched without regard to case, its text upper-cased).
    std::optional<FieldSearch> search = parseFieldSearch(line);
    if (line.size() > kMaxQueryKeyLength && !search) {
      for (std::string& key : hamReadings(asRead)) {
        if (body.keys.size() < kMaxQueryKeys) body.keys.push_back({QueryKind::kHamKey, std::move(key), {}, {}});
      }
      continue;
    }
    if (body.keys.size() == kMaxQueryKeys) continue;
    formats::upperCaseAscii(line);
    QueryKey key{search ? QueryKind::kFieldSearch : QueryKind::kKey, line, {}, {}};
    if (search) {
      key.search = std::move(*search);
    } else {
      key.readings = hamReadings(asRead);
      if (key.readings == std::vector<std::string>{key.text}) key.readings.clear();
    }
    body.keys.push_back(std::move(key));
  }
  if (Failure f = failureOf(host::closeText(message), name); f.failed()) return f;
  return body;
}

std::string senderCallsignOf(std::string_view headerLine) {
  std::string rest(headerLine);
  size_t lt = rest.find('<');
  if (lt != std::string::npos) {
    rest.erase(0, lt + 2 < rest.size() ? lt + 2 : rest.size());
  } else if (!rest.empty()) {
    rest.erase(0, 1);
  }
  eraseFromFirst(rest, ' ');
  return rest;
}

std::string senderBbsOf(std::string_view routeLine, std::string_view bbsCallsign) {
  if (routeLine.empty()) return std::string(bbsCallsign);
  std::string rest(routeLine);
  size_t at = rest.find("@:");
  rest.erase(0, at != std::string::npos ? at + 2 : 1);
  at = rest.find('@');
  if (at != std::string::npos) rest.erase(0, at + 1);
  size_t dot = rest.find('.');
  rest.erase(dot != std::string::npos ? dot : 0);
  eraseFromFirst(rest, '-');
  return rest;
}

}  // namespace dirserv
