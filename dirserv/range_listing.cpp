// rangeListing: the window of index entries around where searchKey falls.
//
// The search compares entry prefixes (key texts cut to the length of
// searchKey) and stops on the first probe that matches; M is its last probe.
//  - prefix listing (no flag): the run of entries whose prefix equals
//    searchKey around M, at most 51 of them counted from the run's start;
//  - after listing (">"): M + 1 to M + 27, never the index's last entry;
//  - before listing ("<"): M - 26 to M - 1, never entry 0;
//  - both: the after window moved back by one entry, then cut as a before
//    window is.
// The before and after windows are the BBS's long-standing ones; entry 0 and
// the last entry stay outside them. The prefix walks do reach both ends, so a
// prefix listing leaves out no matching entry short of its 51.
#include "dirserv/index_file.h"
#include "dirserv/index_search.h"
#include "dirserv/listing_line.h"
#include "dirserv/server.h"

namespace dirserv {
namespace {

constexpr int32_t kMaxPrefixSpan = 50;  // end - start: 51 entries
constexpr int32_t kAfterSpan = 27;
constexpr int32_t kBeforeSpan = 25;

bool prefixMatches(IndexFile& index, int32_t number) {
  ServerState& s = server();
  formats::IndexEntry entry = readIndexEntry(index, number);
  return entryPrefix(entry, s.searchKey.size()) == s.searchKey;
}

}  // namespace

void rangeListing() {
  ServerState& s = server();
  IndexFile index;
  openIndex(index);
  int32_t m = -1;
  binarySearch(index, true, m);
  const int32_t n = index.entries;

  if (s.listBefore || s.listAfter) s.keyFound = true;
  if (!s.keyFound || n == 0) {
    closeIndex(index);
    return;
  }

  int32_t start = m;
  int32_t end = m;
  if (!s.listBefore && !s.listAfter) {
    while (start >= 1 && prefixMatches(index, start - 1)) --start;
    while (end + 1 <= n - 1 && end - start <= kMaxPrefixSpan && prefixMatches(index, end + 1)) ++end;
    if (end - start > kMaxPrefixSpan) end = start + kMaxPrefixSpan;
  }
  if (s.listAfter) {
    start = m + 1;
    int64_t windowEnd = int64_t{m} + kAfterSpan;
    end = windowEnd < n - 2 ? static_cast<int32_t>(windowEnd) : n - 2;
    if (m == n - 1) end = n;
  }
  if (s.listBefore) {
    --start;
    --end;
    start = start - kBeforeSpan < 1 ? 1 : end - kBeforeSpan;
  }

  int32_t last = end < n - 1 ? end : n - 1;
  for (int32_t i = start; i <= last; ++i) {
    s.currentEntry = readIndexEntry(index, i);
    writeListingLine();
  }
  closeIndex(index);
}

}  // namespace dirserv
