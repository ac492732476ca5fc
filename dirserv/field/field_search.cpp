// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/field/field_search.h"

#include "formats/ascii.h"

namespace dirserv {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Whether `text` equals `upperText` (upper-cased) when a to z are taken for A to Z.
bool equalsFolded(std::string_view text, std::string_view upperText) {
  return formats::equalIgnoringAsciiCase(text, upperText);
}

bool startsWithFolded(std::string_view text, std::string_view upperText) {
  return text.size() >= upperText.size() && equalsFolded(text.substr(0, upperText.size()), upperText);
}

bool containsFolded(std::string_view text, std::string_view upperText) {
  if (upperText.size() > text.size()) return false;
  for (size_t at = 0; at + upperText.size() <= text.size(); ++at) {
    if (equalsFolded(text.substr(at, upperText.size()), upperText)) return true;
  }
  return false;
}

// The text before its first "." (all of it when it holds none).
std::string_view beforeDot(std::string_view text) { return text.substr(0, text.find('.')); }

// Takes the next element of a dotted address off `rest`, without its blanks;
// `more` tells whether a dot followed it.
std::string_view takeElement(std::string_view& rest, bool& more) {
  size_t dot = rest.find('.');
  more = dot != std::string_view::npos;
  std::string_view element = trimBlanks(rest.substr(0, dot));
  rest = more ? rest.substr(dot + 1) : std::string_view();
  return element;
}

// Whether the elements of `elements` from its first on begin with those of `run`.
bool runStartsHere(std::string_view elements, std::string_view run) {
  bool moreElements = true;
  bool moreRun = true;
  while (moreRun) {
    if (!moreElements) return false;
    if (!equalsFolded(takeElement(elements, moreElements), takeElement(run, moreRun))) return false;
  }
  return true;
}

// Whether the address holds the elements of `run`, in a row, behind its callsign.
bool addressHolds(std::string_view address, std::string_view run) {
  size_t dot = address.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view elements = address.substr(dot + 1);
  for (;;) {
    if (runStartsHere(elements, run)) return true;
    dot = elements.find('.');
    if (dot == std::string_view::npos) return false;
    elements.remove_prefix(dot + 1);
  }
}

}  // namespace

std::string_view elementBeforeRun(std::string_view address, std::string_view run) {
  size_t dot = address.find('.');
  if (dot == std::string_view::npos) return {};
  std::string_view before;  // the element in front of `elements`; the callsign's stands for none
  std::string_view elements = address.substr(dot + 1);
  for (;;) {
    if (runStartsHere(elements, run)) return before;
    dot = elements.find('.');
    if (dot == std::string_view::npos) return {};
    before = trimBlanks(elements.substr(0, dot));
    elements.remove_prefix(dot + 1);
  }
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<FieldSearch> parseFieldSearch(std::string_view line) {
  // A key short enough for a callsign that asks for the callsigns before or
  // after it ("@QX<", "NAME A>") lists them whatever it holds: it stays one.
  if (line.size() <= kMaxQueryKeyLength && line.find_first_of("<>") != std::string_view::npos) return std::nullopt;
  std::string_view rest = line;
  while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
  FieldSearch search{SearchField::kHome, "", false, ""};
  if (!rest.empty() && rest.front() == '@') {
    search.form = "@";
    rest.remove_prefix(1);
  } else {
    bool found = false;
    for (const SearchFieldRow& row : kSearchFields) {
      const std::string_view word = row.keyword;
      if (rest.size() > word.size() && isBlank(rest[word.size()]) && equalsFolded(rest.substr(0, word.size()), word)) {
        search.field = row.field;
        search.form = std::string(word) + " ";
        rest.remove_prefix(word.size() + 1);
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }
  rest = trimBlanks(rest);
  if (rest.empty()) return std::nullopt;
  for (char c : rest) search.text += formats::asciiUpper(c);
  search.form += search.text;
  const FieldMatch match = searchFieldRow(search.field).match;
  if (match == FieldMatch::kZip && search.text.back() == '*') {
    search.prefix = true;
    search.text = std::string(trimBlanks(std::string_view(search.text).substr(0, search.text.size() - 1)));
  }
  // "@QX1BBS.#NCA" asks for the BBS QX1BBS, as a home BBS is compared.
  if (match == FieldMatch::kHomeCallsign) search.text = std::string(trimBlanks(beforeDot(search.text)));
  return search;
}

bool fieldTextMatches(const FieldSearch& search, std::string_view fieldText) {
  std::string_view text = trimBlanks(fieldText);
  switch (searchFieldRow(search.field).match) {
    case FieldMatch::kContains: return containsFolded(text, search.text);
    case FieldMatch::kZip: return search.prefix ? startsWithFolded(text, search.text) : equalsFolded(text, search.text);
    case FieldMatch::kHomeCallsign: return equalsFolded(trimBlanks(beforeDot(text)), search.text);
    case FieldMatch::kAreaRun: return addressHolds(text, search.text);
  }
  return false;
}

// Whether the text of the field (up to its first NUL) holds `upper`, letters
// folded: as containsFolded on the trimmed text, since `upper` has no blank
// at either end, in one pass without first finding the NUL.
bool fieldHolds(const unsigned char* field, size_t width, std::string_view upper) {
  const size_t n = upper.size();
  for (size_t at = 0; at + n <= width && field[at] != 0; ++at) {
    if (formats::asciiUpper(static_cast<char>(field[at])) != upper[0]) continue;
    size_t k = 1;
    while (k < n && field[at + k] != 0 && formats::asciiUpper(static_cast<char>(field[at + k])) == upper[k]) ++k;
    if (k == n) return true;
  }
  return false;
}

// Whether an element of `address` behind its callsign, without its blanks,
// equals `element` (upper-cased, without blanks at its ends): as
// addressHolds for a run of one element, without taking the run apart again
// at every element.
bool holdsElement(std::string_view address, std::string_view element) {
  size_t dot = address.find('.');
  while (dot != std::string_view::npos) {
    const size_t start = dot + 1;
    dot = address.find('.', start);
    const size_t end = dot == std::string_view::npos ? address.size() : dot;
    if (equalsFolded(trimBlanks(address.substr(start, end - start)), element)) return true;
  }
  return false;
}

bool fieldMatches(const FieldSearch& search, const unsigned char* field, size_t width) {
  const FieldMatch match = searchFieldRow(search.field).match;
  if (match == FieldMatch::kContains && !search.text.empty() && !isBlank(search.text.front()) &&
      !isBlank(search.text.back())) {
    return fieldHolds(field, width, search.text);
  }
  if (match == FieldMatch::kAreaRun && search.text.find('.') == std::string::npos) {
    return holdsElement(formats::fieldText(field, width), trimBlanks(search.text));
  }
  return fieldTextMatches(search, formats::fieldText(field, width));
}

size_t searchFieldOffset(SearchField field, const formats::WpLayout& layout) {
  switch (searchFieldRow(field).recordField) {
    case RecordField::kName: return layout.nameOffset;
    case RecordField::kQth: return layout.qthOffset;
    case RecordField::kZip: return layout.zipOffset;
    case RecordField::kHomeBbs: return layout.homeBbsOffset;
  }
  return 0;
}

size_t searchFieldWidth(SearchField field) {
  switch (searchFieldRow(field).recordField) {
    case RecordField::kName: return formats::kWpNameWidth;
    case RecordField::kQth: return formats::kWpQthWidth;
    case RecordField::kZip: return formats::kWpZipWidth;
    case RecordField::kHomeBbs: return formats::kWpHomeBbsWidth;
  }
  return 0;
}

}  // namespace dirserv
