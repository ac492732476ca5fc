// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The range listings: for a key that carried a marker, the binary search
// (index_search.h) compares entry prefixes with the key, and listingWindow
// gives the prefix, before or after window of entries around where it stopped
// (range_listing.cpp tells each window). A failed read ends the listing with
// its failure.
#include <cstdint>
#include <optional>
#include <string>

#include "dirserv/callsign/index_file.h"

namespace dirserv {

// A key with a marker, cut as the reply cuts it: what is left before the
// markers, and which window it asks for (neither: the prefix listing).
struct RangeKey {
  std::string key;
  bool before = false;
  bool after = false;
};

// Entries first to last, none when last < first.
struct EntryWindow {
  int32_t first = 0;
  int32_t last = -1;
};

// The window to list, or none when the key's prefix matches no entry (a
// before or after window is always found, empty in an empty index).
Result<std::optional<EntryWindow>> listingWindow(IndexFile& index, const RangeKey& range);

}  // namespace dirserv
