// SPDX-License-Identifier: GPL-2.0-or-later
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
// Compatibility: the cutting by positions, with its shifted pieces, is how the
// BBSes' users have always had their update lines read.
#include "dirserv/update/update_intake.h"

#include <optional>
#include <string>
#include <string_view>

#include "dirserv/update/update_fields.h"
#include "dirserv/update/update_file.h"
#include "dirserv/update/update_text.h"
#include "formats/ascii.h"
#include "formats/calendar.h"
#include "formats/update_record.h"

namespace dirserv {
namespace {

using namespace formats;

// The home BBS is looked up when it is a bare callsign short enough to be
// tried; seven characters are tried though no six-character key matches them.
// Compatibility: 7 here and 6 in the AUTO-UPDATE intake, each as it always
// was; a seven-character one is looked up (and its index probes made) in vain.
constexpr size_t kMaxExpandedLength = 7;

bool startsAnUpdateLine(std::string_view line) {
  std::string_view two = line.substr(0, 2);
  return two == "On" || two == "ON" || two == "on";
}

Failure takeInUpdateLine(std::string_view line, UpdateRun& run) {
  if (!startsAnUpdateLine(line)) return Failure{};
  std::string_view rest = removeFirst(line, 3);
  std::string_view date = firstChars(rest, 6);
  rest = removeFirst(rest, 7);

  int p = positionOf(rest, "/");
  std::string_view callsign = firstChars(rest, p - 1);
  if (callsign.size() > kWpCallsignWidth) return Failure{};
  putUpdateField(run, UpdateText::kCallsign, callsign);
  rest = removeFirst(rest, p);
  if (rest.empty()) return Failure{};  // no type character
  char type = rest[0];
  rest = removeFirst(rest, 4);  // the type, " @ " as a rule

  p = positionOf(rest, " ");
  std::string_view homeBbs = firstChars(rest, p - 1);
  if (homeBbs.size() > kWpHomeBbsWidth) return Failure{};
  putUpdateField(run, UpdateText::kHomeBbs, homeBbs);
  rest = removeFirst(rest, p + 4);  // the blank, "zip " as a rule
  if (homeBbs.find('.') == std::string_view::npos && homeBbs.size() <= kMaxExpandedLength) {
    // Not found: the text as written stays.
    if (Result<bool> found = expandHomeBbs(run, homeBbs); found.failed()) return found.failure();
  }

  p = positionOf(rest, " ");
  std::string_view zip = firstChars(rest, p - 1);
  if (zip == "?") zip = kUnknownText;
  if (zip.size() > kWpZipWidth) return Failure{};
  putUpdateField(run, UpdateText::kZip, zip);
  rest = removeFirst(rest, p);

  p = positionOf(rest, " ");
  std::string_view name = firstChars(rest, p - 1);
  if (name == "?") name = kUnknownText;
  if (name.size() > kWpNameWidth) return Failure{};
  putUpdateField(run, UpdateText::kName, name);
  rest = removeFirst(rest, p);

  std::string_view qth = rest;
  if (!qth.empty() && qth[0] == '?') qth = kUnknownText;
  qth = firstChars(qth, static_cast<int>(kWpQthWidth));
  putUpdateField(run, UpdateText::kQth, qth);

  std::optional<int32_t> updateTime = dateTextToSeconds(date);
  if (!updateTime) return Failure{};  // a date no time value stands for
  putUpdateTypeAndTime(run, type, *updateTime);
  return writeUpdateRecord(run);
}

}  // namespace

Failure takeInUpdates(host::TextFile& message, WpFiles& wp) { return takeInUpdateLines(message, wp, takeInUpdateLine); }

}  // namespace dirserv
