// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/field/search_answer.h"

#include <algorithm>

#include "dirserv/bbs/bbs_files.h"
#include "formats/ascii.h"

namespace dirserv {
namespace {


// For AREA, a smaller area than the one asked that the first stations found
// lie in ("AREA USA": CA), never an element of the run asked; else the
// callsign prefix, as for a home BBS.
std::string areaHint(const FieldSearch& search, const SearchHits& hits, const formats::WpLayout& layout) {
  // Stations are tried in the order they were kept, and the first that yields an area not already
  // in the run gives the hint.
  for (const SearchHit& hit : hits.first) {
    std::string_view element = elementBeforeRun(formats::wpHomeBbs(layout, hit.record), search.text);
    if (element.empty()) continue;
    std::string smaller = formats::upperCasedAscii(element);
    // Goes through the run element by element: "CA.USA" gives "CA", then "USA", after which no dot
    // is left and the run becomes empty. The run's elements are compared as they stand, so they
    // must already be in upper case, like `smaller`.
    bool asked = false;
    std::string_view run = search.text;
    while (!asked && !run.empty()) {
      size_t dot = run.find('.');
      asked = trimBlanks(run.substr(0, dot)) == smaller;
      run = dot == std::string_view::npos ? std::string_view() : run.substr(dot + 1);
    }
    if (!asked) return "give a smaller area (as " + smaller + ") to narrow the search.";
  }
  // The kHome row must have a hint that is not null, as a std::string is made from it.
  return searchFieldRow(SearchField::kHome).hint;
}

std::string moreLine(const FieldSearch& search, const SearchHits& hits, const formats::WpLayout& layout,
                     int64_t more, bool replyFull) {
  std::string line = "*** " + search.form + ": " + std::to_string(more) +
                     (more == 1 ? " more station not listed; " : " more stations not listed; ");
  // A full reply comes first, since narrowing this search would not make room for it. A field
  // whose row has no hint gets one worked out from the stations found.
  if (replyFull) {
    line += "the reply is full, ask again in another message.";
  } else if (const char* hint = searchFieldRow(search.field).hint) {
    line += hint;
  } else {
    line += areaHint(search, hits, layout);
  }
  return line;
}

}  // namespace

size_t searchKeep(const SearchCaps& caps) {
  // Negative caps count as 0. With 20 and 100 each search keeps 20; with 200 and 100 it keeps 100,
  // as more could never be listed.
  return static_cast<size_t>(std::max(0, std::min(caps.perSearch, caps.perReply)));
}

std::vector<std::vector<std::string>> searchAnswerLines(const std::vector<FieldSearch>& searches,
                                                        const std::vector<SearchHits>& hits,
                                                        const SearchCaps& caps, const formats::WpLayout& layout) {
  const size_t own = searchKeep(caps);
  // What is left of the reply's lines, used up in the searches' order. `hits` must have an entry
  // for each search.
  size_t room = static_cast<size_t>(std::max(0, caps.perReply));
  std::vector<std::vector<std::string>> answers(searches.size());
  for (size_t i = 0; i < searches.size(); ++i) {
    const FieldSearch& search = searches[i];
    std::vector<std::string>& lines = answers[i];
    if (hits[i].count == 0) {
      lines.push_back("*** " + search.form + ": no station.");
      continue;
    }
    size_t allowed = std::min(own, room);
    // Never more than `room`, so the subtraction below cannot wrap. With caps 20 and 100, five
    // searches that list 20 each leave no room; a sixth with 7 matches shows none and gets only
    // the line for 7 more stations.
    size_t shown = std::min({allowed, hits[i].first.size(), static_cast<size_t>(hits[i].count)});
    for (size_t k = 0; k < shown; ++k) {
      lines.push_back(listingLineText(layout, hits[i].first[k].record, search.form));
    }
    room -= shown;
    if (static_cast<size_t>(hits[i].count) > shown) {
      // allowed < own means that earlier searches took the room. When the reply cap itself is the
      // smaller one, the first search still has allowed == own and so gets the hint to narrow it.
      lines.push_back(moreLine(search, hits[i], layout, hits[i].count - static_cast<int64_t>(shown), allowed < own));
    }
  }
  return answers;
}

}  // namespace dirserv
