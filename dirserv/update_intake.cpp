// WP UPDATE intake: body lines of the form
//
//   On yymmdd CALLSIGN/T @ HOMEBBS zip ZIP NAME QTH
//
// each turned into one WpUpdateRecord appended to fbb.wp. The pieces are cut
// off the front of the line by positions of separators; a missing separator
// gives an empty piece and the later pieces shift, and the record is written
// all the same. Fields go into the record buffer as the steps reach them, so a
// line skipped halfway leaves its first pieces behind the terminators of the
// next records.
#include <optional>
#include <string>
#include <string_view>

#include "dirserv/modes.h"
#include "dirserv/update_fields.h"
#include "dirserv/update_file.h"
#include "dirserv/update_text.h"
#include "dirserv/wp_database.h"
#include "formats/calendar.h"
#include "formats/update_record.h"

namespace dirserv {
namespace {

using namespace formats;

// The home BBS is looked up when it is a bare callsign short enough to be
// tried; seven characters are tried though no six-character key matches them.
constexpr size_t kMaxExpandedLength = 7;

bool startsAnUpdateLine(std::string_view line) {
  std::string_view two = line.substr(0, 2);
  return two == "On" || two == "ON" || two == "on";
}

void takeInUpdateLine(std::string_view line) {
  const UpdateLayout& layout = dirserv::recordLayout().update;
  if (!startsAnUpdateLine(line)) return;
  std::string_view rest = removeFirst(line, 3);
  std::string_view date = firstChars(rest, 6);
  rest = removeFirst(rest, 7);

  int p = positionOf(rest, "/");
  std::string_view callsign = firstChars(rest, p - 1);
  if (callsign.size() > kUpdCallsignWidth) return;
  putUpdateField(layout.callsignOffset, kUpdCallsignWidth, callsign);
  rest = removeFirst(rest, p);
  if (rest.empty()) return;  // no type character
  char type = rest[0];
  rest = removeFirst(rest, 4);  // the type, " @ " as a rule

  p = positionOf(rest, " ");
  std::string_view homeBbs = firstChars(rest, p - 1);
  if (homeBbs.size() > kUpdHomeBbsWidth) return;
  putUpdateField(layout.homeBbsOffset, kUpdHomeBbsWidth, homeBbs);
  rest = removeFirst(rest, p + 4);  // the blank, "zip " as a rule
  if (homeBbs.find('.') == std::string_view::npos && homeBbs.size() <= kMaxExpandedLength) {
    expandHomeBbs(homeBbs);  // not found: the text as written stays
  }

  p = positionOf(rest, " ");
  std::string_view zip = firstChars(rest, p - 1);
  if (zip == "?") zip = kUnknownText;
  if (zip.size() > kUpdZipWidth) return;
  putUpdateField(layout.zipOffset, kUpdZipWidth, zip);
  rest = removeFirst(rest, p);

  p = positionOf(rest, " ");
  std::string_view name = firstChars(rest, p - 1);
  if (name == "?") name = kUnknownText;
  if (name.size() > kUpdNameWidth) return;
  putUpdateField(layout.nameOffset, kUpdNameWidth, name);
  rest = removeFirst(rest, p);

  std::string_view qth = rest;
  if (!qth.empty() && qth[0] == '?') qth = kUnknownText;
  qth = firstChars(qth, static_cast<int>(kUpdQthWidth));
  putUpdateField(layout.qthOffset, kUpdQthWidth, qth);

  std::optional<int32_t> updateTime = dateTextToSeconds(date);
  if (!updateTime) return;  // a date no time value stands for
  putUpdateTypeAndTime(type, *updateTime);
  writeUpdateRecord();
}

}  // namespace

void takeInUpdates() {
  openUpdateFile();
  std::string line;
  while (readUpdateLine(line)) takeInUpdateLine(line);
  closeUpdateFiles();
}

}  // namespace dirserv
