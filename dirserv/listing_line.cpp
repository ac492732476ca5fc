// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/listing_line.h"

#include "formats/calendar.h"

namespace dirserv {
namespace {

std::string_view orQuestionMark(std::string_view text) { return text.empty() ? std::string_view("?") : text; }

}  // namespace

std::string listingLineText(const formats::WpLayout& layout, const formats::WpRecord& record,
                            std::string_view searchKey) {
  std::string_view homeBbs = formats::wpHomeBbs(layout, record);
  std::string line;
  if (homeBbs.empty()) {
    line.append("*** ").append(searchKey).append(" not found.");
    return line;
  }
  line.append("On ").append(formats::secondsToDateText(formats::wpRecordTime(layout, record)));
  line.append(" ").append(formats::wpCallsign(layout, record));
  line.append(" @ ").append(homeBbs);
  line.append(" zip ").append(orQuestionMark(formats::wpZip(layout, record)));
  line.append(" ").append(orQuestionMark(formats::wpName(layout, record)));
  line.append(" ").append(orQuestionMark(formats::wpQth(layout, record)));
  return line;
}

}  // namespace dirserv
