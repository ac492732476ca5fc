// SPDX-License-Identifier: GPL-2.0-or-later
// listingWindow: the window of index entries around where a marked key falls.
//
// The search compares entry prefixes (key texts cut to the length of the
// key) and stops on the first probe that matches; M is its last probe.
//  - prefix listing (no flag): the run of entries whose prefix equals the key
//    around M, at most 51 of them counted from the run's start;
//  - after listing (">"): M + 1 to M + 27, never the index's last entry;
//  - before listing ("<"): M - 26 to M - 1, never entry 0;
//  - both: the after window moved back by one entry, then cut as a before
//    window is.
// The before and after windows are the BBS's long-standing ones; entry 0 and
// the last entry stay outside them. The prefix walks do reach both ends, so a
// prefix listing leaves out no matching entry short of its 51.
#include "dirserv/callsign/range_listing.h"

#include "dirserv/callsign/index_file.h"
#include "dirserv/callsign/index_search.h"

namespace dirserv {
namespace {

// Each span is a window's last entry minus its first.
constexpr int32_t kMaxPrefixSpan = 50;  // 51 entries
constexpr int32_t kAfterSpan = 26;      // 27 entries: M + 1 to M + 27
constexpr int32_t kBeforeSpan = 25;     // 26 entries: M - 26 to M - 1

Result<bool> prefixMatches(IndexFile& index, int32_t number, std::string_view key) {
  const Result<formats::IndexEntry> entry = readIndexEntry(index, number);
  if (entry.failed()) return entry.failure();
  return entryPrefix(*entry, key.size()) == key;
}

}  // namespace

Result<std::optional<EntryWindow>> listingWindow(IndexFile& index, const RangeKey& range) {
  const bool window = range.before || range.after;
  const Result<SearchStop> stop = binarySearch(index, range.key, true, window);
  if (stop.failed()) return stop.failure();
  const int32_t m = stop->lastProbe;
  const int32_t n = index.entries;

  if (!window && !stop->found) return std::optional<EntryWindow>{};
  if (n == 0) return std::optional<EntryWindow>{EntryWindow{}};

  int32_t start = m;
  int32_t end = m;
  if (!window) {
    while (start >= 1) {
      const Result<bool> matches = prefixMatches(index, start - 1, range.key);
      if (matches.failed()) return matches.failure();
      if (!*matches) break;
      --start;
    }
    while (end + 1 <= n - 1 && end - start <= kMaxPrefixSpan) {
      const Result<bool> matches = prefixMatches(index, end + 1, range.key);
      if (matches.failed()) return matches.failure();
      if (!*matches) break;
      ++end;
    }
    if (end - start > kMaxPrefixSpan) end = start + kMaxPrefixSpan;
  }
  // Compatibility: the BBS's own windows, entry for entry, off-by-ones and
  // all; its users know which callsigns a "<" or ">" query brings.
  if (range.after) {
    start = m + 1;
    int64_t windowEnd = int64_t{start} + kAfterSpan;
    end = windowEnd < n - 2 ? static_cast<int32_t>(windowEnd) : n - 2;
    if (m == n - 1) end = n;
  }
  if (range.before) {
    --start;
    --end;
    start = start - kBeforeSpan < 1 ? 1 : end - kBeforeSpan;
  }
  return std::optional<EntryWindow>{EntryWindow{start, end < n - 1 ? end : n - 1}};
}

}  // namespace dirserv
