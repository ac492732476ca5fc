#include "dirserv/listing_line.h"

#include "dirserv/import_file.h"
#include "dirserv/server.h"
#include "dirserv/wp_database.h"
#include "formats/calendar.h"

namespace dirserv {
namespace {

std::string_view orQuestionMark(std::string_view text) { return text.empty() ? std::string_view("?") : text; }

}  // namespace

std::string listingLineText(const formats::WpRecord& record, std::string_view searchKey) {
  std::string_view homeBbs = formats::wpHomeBbs(record);
  std::string line;
  if (homeBbs.empty()) {
    line.append("*** ").append(searchKey).append(" not found.");
    return line;
  }
  line.append("On ").append(formats::secondsToDateText(formats::wpRecordTime(record)));
  line.append(" ").append(formats::wpCallsign(record));
  line.append(" @ ").append(homeBbs);
  line.append(" zip ").append(orQuestionMark(formats::wpZip(record)));
  line.append(" ").append(orQuestionMark(formats::wpName(record)));
  line.append(" ").append(orQuestionMark(formats::wpQth(record)));
  return line;
}

void writeListingLine() {
  ServerState& s = server();
  formats::WpRecord record = readWpRecord(s.currentEntry.recordNumber);
  writeReplyLine(listingLineText(record, s.searchKey));
}

}  // namespace dirserv
