// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/bbs/listing_line.h"

#include "formats/calendar.h"

namespace dirserv {
namespace {

// Joins a record's fields into one blank-separated line, or falls back to the not-found text when
// the home BBS is empty; the other fields have no such check.
std::string_view orQuestionMark(std::string_view text) { return text.empty() ? std::string_view("?") : text; }

}  // namespace

// Compatibility: the not-found texts, which the users' programs look for.
std::string notFoundText(std::string_view key) {
  std::string line;
  line.append("*** ").append(key).append(" not found.");
  return line;
}

std::string listingLineText(const formats::WpLayout& layout, const formats::WpRecord& record,
                            std::string_view searchKey) {
  std::string_view homeBbs = formats::wpHomeBbs(layout, record);
  // Tested before anything is composed; the text names the key searched for, not the record's own
  // callsign.
  if (homeBbs.empty()) return notFoundText(searchKey);
  std::string line;
  line.append("On ").append(formats::secondsToDateText(formats::wpRecordTime(layout, record)));
  line.append(" ").append(formats::wpCallsign(layout, record));
  line.append(" @ ").append(homeBbs);
  // The "?" holds an empty field's place: without it, "zip" would be followed by the name, and a
  // reader would take that for the zip.
  line.append(" zip ").append(orQuestionMark(formats::wpZip(layout, record)));
  line.append(" ").append(orQuestionMark(formats::wpName(layout, record)));
  line.append(" ").append(orQuestionMark(formats::wpQth(layout, record)));
  return line;
}

}  // namespace dirserv
