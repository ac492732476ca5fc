// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/field/wp_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "dirserv/field/filter_lanes.h"
#include "dirserv/field/filter_set.h"
#include "dirserv/field/search_filter.h"
#include "host/dos_error.h"
#include "host/file.h"

namespace dirserv {
namespace {

// Room before the transfer area for the part of a record the last one cut.
constexpr size_t kCarryRoom = 256;
static_assert(kCarryRoom >= formats::kMaxWpRecordSize);
constexpr size_t kPageSize = 4096;

struct Scan {
  const formats::WpLayout& layout;
  const std::vector<FieldSearch>& searches;
  std::vector<SearchFilter> filters;  // of each search
  std::vector<size_t> offsets, widths;  // of each search's field
  FilterSet any;                      // all of them
  size_t keep;
  std::vector<SearchHits>& hits;  // each `first` a heap, the last kept on top, until the end
  std::vector<uint32_t> candidates;  // of one transfer's records
  std::vector<uint64_t> passed;      // the slots of `any` each candidate passed
  std::vector<uint64_t> lastKept;    // of each search once it keeps `keep`: the key of the last
  std::vector<uint32_t> bySlotBit[64];  // the searches of each slot bit of `any`, in order
  bool wide = wideSiftAvailable();
};

// A callsign of 7 bytes as a number that orders as the bytes do, the bytes
// from its first NUL on taken as zeros (as SearchHit keeps it).
uint64_t callsignKey(const unsigned char* callsign) {
  return formats::textOrderNumber<formats::kWpCallsignWidth>(callsign);
}
// Where callsignKey keeps the first byte.
constexpr unsigned kFirstByteShift = 8 * (formats::kWpCallsignWidth - 1);

SearchHit hitOf(const formats::WpLayout& layout, const unsigned char* record, int64_t number) {
  SearchHit hit;
  std::memset(hit.callsign, 0, sizeof hit.callsign);
  std::string_view call = formats::fieldText(record + layout.callsignOffset, formats::kWpCallsignWidth);
  std::memcpy(hit.callsign, call.data(), call.size());
  hit.recordNumber = number;
  std::memset(hit.record.bytes, 0, sizeof hit.record.bytes);
  std::memcpy(hit.record.bytes, record, layout.recordSize);
  return hit;
}

// Counts the match of search `i` and keeps it when it is among the first
// `keep` so far.
void take(Scan& scan, size_t i, const unsigned char* record, int64_t number) {
  SearchHits& hits = scan.hits[i];
  ++hits.count;
  if (scan.keep == 0) return;
  std::vector<SearchHit>& kept = hits.first;
  if (kept.size() == scan.keep) {
    // Records come in record order, so one with the same callsign as the last
    // kept comes after it. Its first byte alone turns most away.
    const unsigned char* call = record + scan.layout.callsignOffset;
    if (call[0] > scan.lastKept[i] >> kFirstByteShift) return;
    if (callsignKey(call) >= scan.lastKept[i]) return;
    std::pop_heap(kept.begin(), kept.end(), listedBefore);
    kept.back() = hitOf(scan.layout, record, number);
  } else {
    kept.push_back(hitOf(scan.layout, record, number));
  }
  std::push_heap(kept.begin(), kept.end(), listedBefore);
  if (kept.size() == scan.keep) scan.lastKept[i] = callsignKey(kept.front().callsign);
}

// Tries search `i` on a record whose filter of it may have passed.
void trySearch(Scan& scan, size_t i, const unsigned char* record, int64_t number) {
  // A bit that stands for more than one slot tells only that one passed.
  if ((scan.any.all || scan.any.slots[i] >= 63) && !lanes::filterPasses(scan.filters[i], record)) return;
  if (fieldMatches(scan.searches[i], record + scan.offsets[i], scan.widths[i])) take(scan, i, record, number);
}

// Tries the `count` whole records at `records`, numbered from `first`,
// against every search. Nearly every record fails the filters of all the
// searches at once; the rest are tried by the searches whose filter passed,
// found from the bits it passed.
void tryRecords(Scan& scan, const unsigned char* records, size_t count, int64_t first) {
  const formats::WpLayout& layout = scan.layout;
  const size_t size = layout.recordSize;
  const size_t n = sift(scan.any, records, count, size, scan.candidates.data(), scan.passed.data(), scan.wide);
  for (size_t k = 0; k < n; ++k) {
    const unsigned char* record = records + size_t{scan.candidates[k]} * size;
    const int64_t number = first + scan.candidates[k];
    // The rule's first half (field_search.h) on the first bytes: a callsign
    // or home BBS is empty when its first byte is the NUL.
    if (record[layout.callsignOffset] == 0 || record[layout.homeBbsOffset] == 0) continue;
    if (scan.any.all) {
      for (size_t i = 0; i < scan.searches.size(); ++i) trySearch(scan, i, record, number);
      continue;
    }
    for (uint64_t bits = scan.passed[k]; bits != 0; bits &= bits - 1) {
      for (uint32_t i : scan.bySlotBit[std::countr_zero(bits)]) trySearch(scan, i, record, number);
    }
  }
}

}  // namespace

bool listedBefore(const SearchHit& a, const SearchHit& b) {
  int order = std::memcmp(a.callsign, b.callsign, sizeof a.callsign);
  return order != 0 ? order < 0 : a.recordNumber < b.recordNumber;
}

Failure scanDatabase(const std::string& dosPath, const formats::WpLayout& layout,
                     const std::vector<FieldSearch>& searches, size_t keep, std::vector<SearchHits>& hits,
                     size_t transferSize) {
  hits.assign(searches.size(), SearchHits{});
  const size_t most = transferSize / layout.recordSize + 2;  // records in one transfer, and the one cut
  Scan scan{layout, searches, {}, {}, {}, {}, keep, hits, std::vector<uint32_t>(most), std::vector<uint64_t>(most),
            std::vector<uint64_t>(searches.size()), {}};
  for (const FieldSearch& s : searches) {
    scan.filters.push_back(makeSearchFilter(s, layout));
    scan.offsets.push_back(searchFieldOffset(s.field, layout));
    scan.widths.push_back(searchFieldWidth(s.field));
  }
  scan.any = makeFilterSet(scan.filters);
  for (size_t i = 0; i < searches.size(); ++i) {
    const size_t slot = scan.any.slots[i];
    scan.bySlotBit[slot < 63 ? slot : 63].push_back(static_cast<uint32_t>(i));
  }

  host::File file;
  // Read only: the server may be run by a user who may not write wp.sys.
  int err = host::openFile(file, dosPath, host::Access::kRead);
  if (err != host::kOk) return failureOf(err, dosPath);
  // Each transfer lands on a page boundary of the buffer and starts at a
  // multiple of its size in the file, so the system copies whole pages that
  // line up; the record a transfer cuts is carried to just before the next.
  std::vector<unsigned char> storage(kCarryRoom + transferSize + kPageSize);
  unsigned char* transfer = storage.data() + kCarryRoom;
  transfer += (kPageSize - reinterpret_cast<uintptr_t>(transfer) % kPageSize) % kPageSize;
  const size_t size = layout.recordSize;
  size_t held = 0;  // bytes of a record cut by the last transfer, just before `transfer`
  int64_t number = 0;
  for (;;) {
    size_t got = 0;
    if ((err = host::readNext(file, transfer, transferSize, got)) != host::kOk) break;
    if (got == 0) break;
    unsigned char* records = transfer - held;
    const size_t total = held + got;
    const size_t whole = total / size;
    tryRecords(scan, records, whole, number);
    number += static_cast<int64_t>(whole);
    held = total - whole * size;
    std::memmove(transfer - held, records + whole * size, held);
  }
  int closed = host::closeFile(file);
  if (err != host::kOk) return failureOf(err, dosPath);
  if (closed != host::kOk) return failureOf(closed, dosPath);
  for (SearchHits& h : hits) std::sort_heap(h.first.begin(), h.first.end(), listedBefore);
  return Failure{};
}

}  // namespace dirserv
