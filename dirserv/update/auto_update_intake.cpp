// SPDX-License-Identifier: GPL-2.0-or-later
// WP AUTO-UPDATE intake: body lines in the keyword form
//
//   CALLSIGN[-n] QTH HOMEBBS On yymmdd Expires ... Name NAME Zip ZIP
//
// checked strictly and each that passes turned into one WpUpdateRecord of
// type "U" appended to fbb.wp. Every other line is passed over without a
// word. Each keyword is searched only in what the previous step left, so the
// keywords must come in this order for the pieces to land in their fields.
#include "dirserv/update/auto_update_intake.h"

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

constexpr size_t kMinCallsignLength = 4;
// Only a bare callsign that can equal a six-character index key is looked up.
// Compatibility: 6 here and 7 in the WP UPDATE intake, each as it always was.
constexpr size_t kMaxExpandedLength = 6;
constexpr size_t kDateLength = 6;

bool hasAllKeywords(std::string_view line) {
  for (std::string_view word : {"QTH", "On", "Expires", "Name", "Zip"}) {
    if (line.find(word) == std::string_view::npos) return false;
  }
  return true;
}

// "0" to "Z": digits, capitals and the few signs between them.
bool isCallsignChar(char c) { return c >= '0' && c <= 'Z'; }
bool isHomeBbsChar(char c) { return c == '.' || c == '#' || isCallsignChar(c); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

template <typename Test>
bool all(std::string_view text, Test test) {
  for (char c : text) {
    if (!test(c)) return false;
  }
  return true;
}

Failure takeInAutoUpdateLine(std::string_view line, UpdateRun& run) {
  if (!hasAllKeywords(line)) return Failure{};

  int p = positionOf(line, " ");
  std::string callsign = upperCasedAscii(cutBefore(firstChars(line, p - 1), '-'));
  if (!all(callsign, isCallsignChar) || callsign.size() > kWpCallsignWidth ||
      callsign.size() < kMinCallsignLength) {
    return Failure{};
  }
  putUpdateField(run, UpdateText::kCallsign, callsign);
  std::string_view rest = removeFirst(line, positionOf(line, "QTH ") + 3);

  p = positionOf(rest, " ");
  std::string homeBbs = upperCasedAscii(cutBefore(firstChars(rest, p - 1), '-'));
  if (!all(homeBbs, isHomeBbsChar) || homeBbs.size() > kWpHomeBbsWidth) return Failure{};
  putUpdateField(run, UpdateText::kHomeBbs, homeBbs);
  // A bare BBS callsign must be known: one the index does not hold rejects
  // the line. Nothing later on the line writes to the buffer before the
  // name, so the line can be passed over here.
  if (homeBbs.find('.') == std::string::npos && homeBbs.size() <= kMaxExpandedLength) {
    const Result<bool> found = expandHomeBbs(run, homeBbs);
    if (found.failed()) return found.failure();
    if (!*found) return Failure{};
  }

  rest = removeFirst(rest, positionOf(rest, "On ") + 2);
  std::string_view date = firstChars(rest, static_cast<int>(kDateLength));
  std::optional<int32_t> updateTime = dateTextToSeconds(date);
  if (date.size() < kDateLength || !all(date, isDigit) || !updateTime) return Failure{};

  rest = removeFirst(rest, positionOf(rest, "Name ") + 4);
  p = positionOf(rest, " ");
  std::string_view name = firstChars(rest, p - 1);
  if (name.size() > kWpNameWidth) return Failure{};
  if (name == "?") name = kUnknownText;
  putUpdateField(run, UpdateText::kName, name);

  rest = removeFirst(rest, positionOf(rest, "Zip ") + 3);
  std::string_view zip = cutBefore(rest, '-');
  if (zip.size() > kWpZipWidth) return Failure{};
  if (zip == "?") zip = kUnknownText;
  putUpdateField(run, UpdateText::kZip, zip);

  putUpdateField(run, UpdateText::kQth, "");  // no QTH in this form: one NUL
  putUpdateTypeAndTime(run, 'U', *updateTime);
  return writeUpdateRecord(run);
}

}  // namespace

Failure takeInAutoUpdates(host::TextFile& message, WpFiles& wp) { return takeInUpdateLines(message, wp, takeInAutoUpdateLine); }

}  // namespace dirserv
