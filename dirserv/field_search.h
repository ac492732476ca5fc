// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Searches by field: query lines that find stations by what their record
// holds rather than by callsign.
//
//   NAME <text>      the name contains the text
//   QTH <text>       the QTH contains the text
//   ZIP <text>       the zip equals the text; begins with it when it ends in "*"
//   @<bbs>           the home BBS's callsign (before its first ".") equals
//   HOME <bbs>         the text's (before its first ".")
//   AREA <element>   the home BBS address holds the element (or a run of
//                      elements, "CA.USA") behind its callsign, between dots
//
// A line is one when its first word is a keyword followed by a blank, or when
// it begins with "@", and the text is not empty; but a line of up to 7
// characters with "<" or ">" is not, as it lists the callsigns before or
// after it. Such a line holds a blank or an "@", which no callsign does, so
// every line that was a callsign query before keeps its answer. Matching ignores case (a to z) and the blanks around the
// texts; everything else compares byte for byte. A free record (empty
// callsign) and one without a home BBS (which the listing line cannot show)
// never match.
//
// Plain functions over texts: the pass over wp.sys (wp_scan.h) calls them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "formats/record_layout.h"
#include "formats/wp_record.h"

namespace dirserv {

// Compatibility: the BBS's longest callsign key, 7 characters; a line that
// long or shorter with "<" or ">" is a listing of callsigns, not a search.
constexpr size_t kMaxQueryKeyLength = 7;

enum class SearchField { kName, kQth, kZip, kHome, kArea };

struct FieldSearch {
  SearchField field;
  std::string text;    // upper-cased, without the blanks around it, nor a zip's "*"
  bool prefix = false;  // ZIP only: the text ended in "*"
  std::string form;    // as the reply names it: "NAME JEAN", "ZIP 75*", "@QX1BBS"
};

// The search a query line holds (the line as the query reading keeps it:
// upper-cased, its first " ?" removed), or none.
std::optional<FieldSearch> parseFieldSearch(std::string_view line);

// The texts of one record, each up to its NUL, as the listing line reads them.
struct StationFields {
  std::string_view callsign, name, homeBbs, zip, qth;
};

// REQUIRES: `record` holds layout.recordSize bytes
inline StationFields stationFieldsAt(const formats::WpLayout& layout, const unsigned char* record) {
  return {formats::fieldText(record + layout.callsignOffset, formats::kWpCallsignWidth),
          formats::fieldText(record + layout.nameOffset, formats::kWpNameWidth),
          formats::fieldText(record + layout.homeBbsOffset, formats::kWpHomeBbsWidth),
          formats::fieldText(record + layout.zipOffset, formats::kWpZipWidth),
          formats::fieldText(record + layout.qthOffset, formats::kWpQthWidth)};
}

bool fieldSearchMatches(const FieldSearch& search, const StationFields& station);

// The same in two halves, for a reader that takes only the field it needs:
// whether a record can match at all (it has a callsign and a home BBS), and
// whether the text of the search's field matches.
inline bool stationListable(const StationFields& station) {
  return !station.callsign.empty() && !station.homeBbs.empty();
}
bool fieldTextMatches(const FieldSearch& search, std::string_view fieldText);
// The same on the field's bytes, `width` of them, its text up to its first NUL.
bool fieldMatches(const FieldSearch& search, const unsigned char* field, size_t width);
// Where the search's field lies in a record of `layout`, and how wide it is.
size_t searchFieldOffset(SearchField field, const formats::WpLayout& layout);
size_t searchFieldWidth(SearchField field);

// The element of `address` (trimmed) just in front of the first place the
// AREA run `run` stands in it behind its callsign: a smaller area that holds
// the station. Empty where the run stands right behind the callsign, or nowhere.
std::string_view elementBeforeRun(std::string_view address, std::string_view run);

// `text` without the blanks (space, tab) at its ends.
std::string_view trimBlanks(std::string_view text);

}  // namespace dirserv
