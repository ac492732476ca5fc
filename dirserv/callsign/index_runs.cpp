// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/callsign/index_runs.h"

#include "formats/index_entry.h"

namespace dirserv {
namespace {

// The run an entry lies in by the index's order. A first byte of no run does
// not occur in an index the builder writes; it counts as the '0' run.
int runOfEntry(const formats::IndexEntry& entry) {
  int run = formats::runOfFirstByte(entry.key[0]);
  return run == formats::kNoRun ? 0 : run;
}

}  // namespace

Result<RunSpan> findRun(IndexFile& index, int run) {
  // Two boundaries: the first entry of the run (begin) and the first behind
  // it (end). Every entry read narrows both.
  int32_t beginLo = 0, beginHi = index.entries;
  int32_t endLo = 0, endHi = index.entries;
  auto learn = [&](int32_t number) -> Failure {
    const Result<formats::IndexEntry> entry = readIndexEntry(index, number);
    if (entry.failed()) return entry.failure();
    int r = runOfEntry(*entry);
    if (r < run) {
      beginLo = number + 1;
      if (number + 1 > endLo) endLo = number + 1;
    } else {
      if (number < beginHi) beginHi = number;
      if (r == run) {
        if (number + 1 > endLo) endLo = number + 1;
      } else if (number < endHi) {
        endHi = number;
      }
    }
    return Failure{};
  };
  while (beginLo < beginHi) {
    if (Failure f = learn(beginLo + (beginHi - beginLo) / 2); f.failed()) return f;
  }
  if (endLo < beginLo) endLo = beginLo;
  while (endLo < endHi) {
    if (Failure f = learn(endLo + (endHi - endLo) / 2); f.failed()) return f;
  }
  return RunSpan{beginLo, endLo - 1};
}

Result<bool> indexJoins(IndexFile& index) {
  const int32_t n = index.entries;
  int32_t first = 0;
  while (first < n) {
    const Result<formats::IndexEntry> firstEntry = readIndexEntry(index, first);
    if (firstEntry.failed()) return firstEntry.failure();
    const int run = runOfEntry(*firstEntry);
    // The first entry of a later run lies in lo to hi (n: none).
    int32_t lo = first + 1;
    int32_t hi = n;
    while (lo < hi) {
      int32_t mid = lo + (hi - lo) / 2;
      const Result<formats::IndexEntry> entry = readIndexEntry(index, mid);
      if (entry.failed()) return entry.failure();
      if (runOfEntry(*entry) > run) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    const Result<formats::IndexEntry> last = readIndexEntry(index, lo - 1);
    if (last.failed()) return last.failure();
    if (!formats::keepsRunsJoined(last->key[0])) return false;
    first = lo;
  }
  return true;
}

}  // namespace dirserv
