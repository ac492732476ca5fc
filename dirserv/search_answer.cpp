// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/search_answer.h"

#include <algorithm>

#include "dirserv/listing_line.h"

namespace dirserv {
namespace {

const char* narrowingHint(SearchField field) {
  switch (field) {
    case SearchField::kName: return "give more of the name to narrow the search.";
    case SearchField::kQth: return "give more of the QTH to narrow the search.";
    case SearchField::kZip: return "give more of the zip to narrow the search.";
    case SearchField::kHome: return "ask by callsign prefix (as F6*) to narrow the search.";
    case SearchField::kArea: return "give a smaller area (as #NCA) to narrow the search.";
  }
  return "";
}

std::string moreLine(const FieldSearch& search, int64_t more, bool replyFull) {
  std::string line = "*** " + search.form + ": " + std::to_string(more) +
                     (more == 1 ? " more station not listed; " : " more stations not listed; ");
  line += replyFull ? "the reply is full, ask again in another message." : narrowingHint(search.field);
  return line;
}

}  // namespace

size_t searchKeep(const SearchCaps& caps) {
  return static_cast<size_t>(std::max(0, std::min(caps.perSearch, caps.perReply)));
}

std::vector<std::vector<std::string>> searchAnswerLines(const std::vector<FieldSearch>& searches,
                                                        const std::vector<SearchHits>& hits,
                                                        const SearchCaps& caps, const formats::WpLayout& layout) {
  const size_t own = searchKeep(caps);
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
    size_t shown = std::min({allowed, hits[i].first.size(), static_cast<size_t>(hits[i].count)});
    for (size_t k = 0; k < shown; ++k) {
      lines.push_back(listingLineText(layout, hits[i].first[k].record, search.form));
    }
    room -= shown;
    if (static_cast<size_t>(hits[i].count) > shown) {
      lines.push_back(moreLine(search, hits[i].count - static_cast<int64_t>(shown), allowed < own));
    }
  }
  return answers;
}

}  // namespace dirserv
