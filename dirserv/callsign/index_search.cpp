// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/callsign/index_search.h"

#include "dirserv/callsign/index_runs.h"
#include "formats/index_entry.h"

namespace dirserv {

std::string_view entryPrefix(const formats::IndexEntry& entry, size_t length) {
  std::string_view text = formats::keyText(entry);
  return text.substr(0, length);
}

namespace {

// The binary search over entries lo to hi, into `stop`. Returns false when it
// compared an entry whose key sorts out of byte order: the index does not
// join there, and the comparisons may have led it astray.
Result<bool> searchBetween(IndexFile& index, std::string_view key, bool byPrefix, int32_t lo, int32_t hi,
                           SearchStop& stop) {
  stop = SearchStop{};
  bool joined = true;
  while (!stop.found && lo <= hi) {
    int32_t mid = static_cast<int32_t>((int64_t{lo} + int64_t{hi}) / 2);
    const Result<formats::IndexEntry> entry = readIndexEntry(index, mid);
    if (entry.failed()) return entry.failure();
    stop.lastProbe = mid;
    stop.entry = *entry;
    if (!formats::keepsRunsJoined(entry->key[0])) joined = false;
    std::string_view compared = byPrefix ? entryPrefix(*entry, key.size()) : formats::keyText(*entry);
    int c = formats::compareTexts(key, compared);
    if (c < 0) {
      hi = mid - 1;
    } else if (c > 0) {
      lo = mid + 1;
    } else {
      stop.found = true;
    }
  }
  return joined;
}

// The search over the key's run only. A run without entries leaves the key
// between its neighbours, so the search looks at those two.
Result<SearchStop> searchRun(IndexFile& index, std::string_view key, bool byPrefix, const Result<RunSpan>& found) {
  if (found.failed()) return found.failure();
  const RunSpan& span = *found;
  int32_t lo = span.first;
  int32_t hi = span.last;
  if (hi < lo) {
    lo = span.first > 0 ? span.first - 1 : 0;
    hi = span.first < index.entries ? span.first : index.entries - 1;
  }
  SearchStop stop;
  if (Result<bool> r = searchBetween(index, key, byPrefix, lo, hi, stop); r.failed()) return r.failure();
  return stop;
}

}  // namespace

// Where every key keeps the runs joined, this is the plain binary search over
// the whole index, entry for entry; where some do not, the search keeps to the
// key's run, which ascends in any index.
//
// The before and after windows hang on the last probe, so for them the bounds
// are learnt first, at one binary search per run. An exact search or a prefix
// listing depends only on which entries match, so it tries the whole index
// first at no extra read: as long as it meets no key out of byte order, each
// of its comparisons agrees with the index's order and it finds what the run's
// search finds, and the prefix walks reach the same matching entries.
Result<SearchStop> binarySearch(IndexFile& index, std::string_view key, bool byPrefix, bool window) {
  const int32_t n = index.entries;
  SearchStop stop;
  if (n == 0) return stop;
  const int run = key.empty() ? formats::kNoRun : formats::runOfFirstByte(static_cast<unsigned char>(key[0]));
  if (run == formats::kNoRun) {
    if (Result<bool> r = searchBetween(index, key, byPrefix, 0, n - 1, stop); r.failed()) return r.failure();
    return stop;
  }
  if (window) {
    const Result<bool> joins = indexJoins(index);
    if (joins.failed()) return joins.failure();
    if (*joins) {
      if (Result<bool> r = searchBetween(index, key, byPrefix, 0, n - 1, stop); r.failed()) return r.failure();
      return stop;
    }
    return searchRun(index, key, byPrefix, findRun(index, run));
  }
  // A key that sorts at its run's end (lower case, 0x80 and up) compares out
  // of the index's order with every other key, so where its run ends in such
  // keys the index does not join and the run is searched at once.
  if (!formats::keepsRunsJoined(static_cast<unsigned char>(key[0]))) {
    const Result<RunSpan> span = findRun(index, run);
    if (span.failed()) return span.failure();
    if (span->last >= span->first) {
      const Result<formats::IndexEntry> last = readIndexEntry(index, span->last);
      if (last.failed()) return last.failure();
      if (!formats::keepsRunsJoined(last->key[0])) return searchRun(index, key, byPrefix, span);
    }
  }
  const Result<bool> joined = searchBetween(index, key, byPrefix, 0, n - 1, stop);
  if (joined.failed()) return joined.failure();
  if (!*joined) return searchRun(index, key, byPrefix, findRun(index, run));
  return stop;
}

Result<std::optional<formats::IndexEntry>> exactSearch(IndexFile& index, std::string_view key) {
  const Result<SearchStop> stop = binarySearch(index, key, false, false);
  if (stop.failed()) return stop.failure();
  if (!stop->found) return std::optional<formats::IndexEntry>{};
  return std::optional<formats::IndexEntry>{stop->entry};
}

}  // namespace dirserv
