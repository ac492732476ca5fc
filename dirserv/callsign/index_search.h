// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Searches of wp_sys.ndx by binary search, reading single entries. A failed
// read ends the search with its failure.
//
// exactSearch: the entry whose key text equals `key`. The range listings,
// which stand on the same binary search, are declared in range_listing.h.
#include <cstdint>
#include <optional>
#include <string_view>

#include "dirserv/callsign/index_file.h"

namespace dirserv {

Result<std::optional<formats::IndexEntry>> exactSearch(IndexFile& index, std::string_view key);

// Where the binary search both use stopped: whether it found the key, and
// the entry compared last (-1 when none was: an empty index) with its number.
struct SearchStop {
  bool found = false;
  int32_t lastProbe = -1;
  formats::IndexEntry entry = {};
};

// The binary search. With `byPrefix`, an entry's compared text is its key
// text cut to the length of `key`. Its bounds are the whole index where the
// index's runs join, else the key's run alone (formats::keepsRunsJoined: with
// a key out of byte order the index is ascending only run by run). With
// `window` (a before or after listing, which hangs on the last probe) the
// bounds are learnt before the search.
Result<SearchStop> binarySearch(IndexFile& index, std::string_view key, bool byPrefix, bool window);

// An entry's key text cut to at most `length` characters.
std::string_view entryPrefix(const formats::IndexEntry& entry, size_t length);

}  // namespace dirserv
