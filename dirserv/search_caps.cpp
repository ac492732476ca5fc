// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/search_caps.h"

#include "dirserv/field_search.h"
#include "formats/ascii.h"
#include "host/dos_error.h"
#include "host/text_file.h"

namespace dirserv {
namespace {

// A whole number of digits only, held to kMaxSearchCap; -1 for anything else.
int capValue(std::string_view text) {
  if (text.empty()) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    if (value > kMaxSearchCap) value = kMaxSearchCap;
  }
  return value;
}

}  // namespace

void takeSearchCapsLine(std::string_view line, SearchCaps& caps) {
  size_t comment = line.find_first_of("#;");
  line = line.substr(0, comment);
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  std::string_view key = trimBlanks(line.substr(0, equals));
  int value = capValue(trimBlanks(line.substr(equals + 1)));
  if (value < 0) return;
  if (formats::equalIgnoringAsciiCase(key, "search_lines")) caps.perSearch = value;
  if (formats::equalIgnoringAsciiCase(key, "reply_lines")) caps.perReply = value;
}

int readSearchCaps(const std::string& dosPath, bool bareLfEndsLine, SearchCaps& caps, bool& found) {
  host::TextFile file;
  found = false;
  int err = host::openText(file, dosPath, bareLfEndsLine);
  if (err == host::kFileNotFound || err == host::kPathNotFound) return host::kOk;
  if (err != host::kOk) return err;
  found = true;
  std::string line;
  for (;;) {
    bool atEnd = false;
    if ((err = host::textAtEnd(file, atEnd)) != host::kOk) break;
    if (atEnd) break;
    if ((err = host::readLine(file, line)) != host::kOk) break;
    takeSearchCapsLine(line, caps);
  }
  int closed = host::closeText(file);
  return err != host::kOk ? err : closed;
}

}  // namespace dirserv
