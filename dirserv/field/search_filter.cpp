// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/field/search_filter.h"

#include <cstring>
#include <string_view>

#include "formats/wp_record.h"

namespace dirserv {
namespace {

unsigned char folded(char c) { return static_cast<unsigned char>(static_cast<unsigned char>(c) | 0x20); }

// How often a byte of a search text may be met in the fields, as a rank (the
// smaller, the rarer): letters as they are common in names and places of Europe and
// the Americas. Only how quick the filter is depends on it. A blank is the
// commonest, as NULs fold onto it.
int commonness(char c) {
  static constexpr char kLetters[] = "QXJZKWYVFBHGPMCDULTOSRNIAE";  // rarest first
  if (c == ' ') return 100;
  if (c == '.' || c == '-') return 30;
  for (int i = 0; kLetters[i] != 0; ++i) {
    if (kLetters[i] == c) return i + 2;
  }
  return 1;  // digits and other signs
}

// The smallest window of the three that covers a field of `width` bytes.
size_t windowOf(size_t width) { return width <= 16 ? 16 : width <= 32 ? 32 : 48; }

// Looks for `needle`'s rarest pair of bytes (or its one byte),
// near the start of a field of `width` bytes at `offset`; no filter when the
// window would reach past the record.
SearchFilter containsFilter(std::string_view needle, size_t offset, size_t width, size_t recordSize) {
  SearchFilter f;
  if (needle.empty()) return f;
  f.offset = offset;
  f.window = windowOf(width);
  f.first = folded(needle[0]);
  f.kind = SearchFilter::Kind::kByte;
  if (needle.size() > 1) {
    size_t pair = 0;
    for (size_t i = 1; i + 1 < needle.size(); ++i) {
      if (commonness(needle[i]) + commonness(needle[i + 1]) < commonness(needle[pair]) + commonness(needle[pair + 1])) {
        pair = i;
      }
    }
    f.kind = SearchFilter::Kind::kPair;
    f.first = folded(needle[pair]);
    f.second = folded(needle[pair + 1]);
  }
  if (offset + f.window + 1 > recordSize) return SearchFilter{};
  return f;
}

// Compares the first bytes (up to 8) of a field with `start`.
SearchFilter startFilter(std::string_view start, size_t offset, size_t recordSize) {
  SearchFilter f;
  if (start.empty() || offset + 8 > recordSize) return f;
  f.kind = SearchFilter::Kind::kStart;
  f.offset = offset;
  unsigned char mask[8] = {};
  unsigned char value[8] = {};
  for (size_t i = 0; i < start.size() && i < 8; ++i) {
    mask[i] = 0xff;
    value[i] = folded(start[i]);
  }
  std::memcpy(&f.startMask, mask, sizeof mask);
  std::memcpy(&f.startValue, value, sizeof value);
  return f;
}

}  // namespace

SearchFilter makeSearchFilter(const FieldSearch& search, const formats::WpLayout& layout) {
  const size_t size = layout.recordSize;
  const size_t offset = searchFieldOffset(search.field, layout);
  const size_t width = searchFieldWidth(search.field);
  switch (searchFieldRow(search.field).filter) {
    case FieldFilter::kContains: return containsFilter(search.text, offset, width, size);
    case FieldFilter::kStart: return startFilter(search.text, offset, size);
    case FieldFilter::kFirstElement: {
      // The first element of the run, as the rule compares it: without its blanks.
      std::string_view first = trimBlanks(std::string_view(search.text).substr(0, search.text.find('.')));
      return containsFilter(first, offset, width, size);
    }
  }
  return SearchFilter{};
}

}  // namespace dirserv
