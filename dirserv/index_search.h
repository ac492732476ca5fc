#pragma once
// Searches of wp_sys.ndx by binary search, reading single entries.
//
// exactSearch: finds the entry whose key text equals searchKey; sets keyFound,
// and currentEntry to that entry when found.
//
// rangeListing: for a key that carried a marker; compares entry prefixes with
// searchKey and lists the prefix, before or after window around where the
// search stopped, writing one listing line per entry. Sets keyFound.
#include <cstdint>
#include <string_view>

#include "dirserv/index_file.h"

namespace dirserv {

void exactSearch();
void rangeListing();

// The binary search both use. With `byPrefix`, an entry's compared text is its
// key text cut to the length of searchKey. Sets keyFound and currentEntry;
// `lastProbe` is the entry compared last, or -1 when none was (empty index).
void binarySearch(IndexFile& index, bool byPrefix, int32_t& lastProbe);

// An entry's key text cut to at most `length` characters.
std::string_view entryPrefix(const formats::IndexEntry& entry, size_t length);

}  // namespace dirserv
