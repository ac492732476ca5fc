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
#include <iterator>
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

// How a search's text is compared with its field's text.
enum class FieldMatch {
  kContains,      // the field holds the text
  kZip,           // equals it, or begins with it when it ended in "*"
  kHomeCallsign,  // the part before the first "." equals it (cut so when read)
  kAreaRun,       // the address holds the run of elements behind its callsign
};

// The record field a search reads.
enum class RecordField { kName, kQth, kZip, kHomeBbs };

// What the pass over wp.sys tries on a record's bytes before the match
// (search_filter.h): a pair or byte of the text in the field, the field's
// first bytes, or a pair or byte of the run's first element.
enum class FieldFilter { kContains, kStart, kFirstElement };

// One row for each search field: what reads it, what it reads and how, and
// what the reply says when the answer is cut short.
struct SearchFieldRow {
  SearchField field;
  std::string_view keyword;  // the line's first word ("@<bbs>" is also kHome)
  RecordField recordField;
  FieldMatch match;
  FieldFilter filter;
  // The narrowing hint of a listing cut short; null: one told from the
  // stations found (search_answer.cpp).
  const char* hint;
};

// Compatibility: the keywords and hints the users know.
inline constexpr SearchFieldRow kSearchFields[] = {
    {SearchField::kName, "NAME", RecordField::kName, FieldMatch::kContains, FieldFilter::kContains,
     "give more of the name to narrow the search."},
    {SearchField::kQth, "QTH", RecordField::kQth, FieldMatch::kContains, FieldFilter::kContains,
     "give more of the QTH to narrow the search."},
    {SearchField::kZip, "ZIP", RecordField::kZip, FieldMatch::kZip, FieldFilter::kStart,
     "give more of the zip to narrow the search."},
    {SearchField::kHome, "HOME", RecordField::kHomeBbs, FieldMatch::kHomeCallsign, FieldFilter::kStart,
     "ask by callsign prefix (as F6*) to narrow the search."},
    {SearchField::kArea, "AREA", RecordField::kHomeBbs, FieldMatch::kAreaRun, FieldFilter::kFirstElement, nullptr},
};

// The row of `field`: the rows stand in the order of the fields.
constexpr const SearchFieldRow& searchFieldRow(SearchField field) {
  return kSearchFields[static_cast<size_t>(field)];
}
static_assert(std::size(kSearchFields) == static_cast<size_t>(SearchField::kArea) + 1, "a row for every field");
static_assert(searchFieldRow(SearchField::kName).field == SearchField::kName &&
                  searchFieldRow(SearchField::kQth).field == SearchField::kQth &&
                  searchFieldRow(SearchField::kZip).field == SearchField::kZip &&
                  searchFieldRow(SearchField::kHome).field == SearchField::kHome &&
                  searchFieldRow(SearchField::kArea).field == SearchField::kArea,
              "the rows in the order of the fields");

struct FieldSearch {
  SearchField field;
  std::string text;    // upper-cased, without the blanks around it, nor a zip's "*"
  bool prefix = false;  // ZIP only: the text ended in "*"
  std::string form;    // as the reply names it: "NAME JEAN", "ZIP 75*", "@QX1BBS"
};

// The search a query line holds (the line as the query reading keeps it:
// upper-cased, its first " ?" removed), or none.
std::optional<FieldSearch> parseFieldSearch(std::string_view line);

// The rule: a record matches a search when it has a callsign and a home BBS
// (each up to its NUL; the listing line shows both) and the text of the
// search's field matches. The pass over wp.sys (wp_scan.cpp) tests the first
// half on the fields' first bytes, the second with these:
// whether the text of the search's field matches.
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
