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
#include "host/worker.h"

namespace dirserv {
namespace {

// Room before the transfer area for the part of a record the last one cut.
constexpr size_t kCarryRoom = 256;
static_assert(kCarryRoom >= formats::kMaxWpRecordSize);
constexpr size_t kPageSize = 4096;
// A part of the file smaller than this is not worth a thread of its own: the
// thread's start would cost more than it saves.
constexpr int64_t kLeastPartBytes = 4 * 1024 * 1024;
// Beyond this many parts the system's copying of the file no longer speeds up.
constexpr unsigned kMostParts = 4;
constexpr int64_t kToTheEnd = -1;

// What every part of the pass reads and none changes.
struct Plan {
  const formats::WpLayout& layout;
  const std::vector<FieldSearch>& searches;
  std::vector<SearchFilter> filters;    // of each search
  std::vector<size_t> offsets, widths;  // of each search's field
  FilterSet any;                        // all of them
  size_t keep;
  std::vector<uint32_t> bySlotBit[64];  // the searches of each slot bit of `any`, in order
  bool wide = wideSiftAvailable();
  size_t transferSize;
};

// One part of the pass: the records that begin at a byte offset in [begin,
// end) of the file, with the hits among them. The last part reads on to
// wherever the file ends by then, as a pass in one part would.
struct Part {
  const Plan* plan = nullptr;
  host::File* file = nullptr;
  host::File own;  // its own opening of the file, when it is read on a thread of its own
  int64_t begin = 0, end = kToTheEnd;
  std::vector<SearchHits> hits;  // each `first` a heap, the last kept on top, until the end
  std::vector<uint32_t> candidates;  // of one transfer's records
  std::vector<uint64_t> passed;      // the slots of `any` each candidate passed
  std::vector<uint64_t> lastKept;    // of each search once it keeps `keep`: the key of the last
  int err = host::kOk;
  host::Worker worker;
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
void take(Part& part, size_t i, const unsigned char* record, int64_t number) {
  const Plan& plan = *part.plan;
  SearchHits& hits = part.hits[i];
  ++hits.count;
  if (plan.keep == 0) return;
  std::vector<SearchHit>& kept = hits.first;
  if (kept.size() == plan.keep) {
    // Records come in record order, so one with the same callsign as the last
    // kept comes after it. Its first byte alone turns most away.
    const unsigned char* call = record + plan.layout.callsignOffset;
    if (call[0] > part.lastKept[i] >> kFirstByteShift) return;
    if (callsignKey(call) >= part.lastKept[i]) return;
    std::pop_heap(kept.begin(), kept.end(), listedBefore);
    kept.back() = hitOf(plan.layout, record, number);
  } else {
    kept.push_back(hitOf(plan.layout, record, number));
  }
  std::push_heap(kept.begin(), kept.end(), listedBefore);
  if (kept.size() == plan.keep) part.lastKept[i] = callsignKey(kept.front().callsign);
}

// Tries search `i` on a record whose filter of it may have passed.
void trySearch(Part& part, size_t i, const unsigned char* record, int64_t number) {
  const Plan& plan = *part.plan;
  // A bit that stands for more than one slot tells only that one passed.
  if ((plan.any.all || plan.any.slots[i] >= 63) && !lanes::filterPasses(plan.filters[i], record)) return;
  if (fieldMatches(plan.searches[i], record + plan.offsets[i], plan.widths[i])) take(part, i, record, number);
}

// Tries the `count` whole records at `records`, numbered from `first`,
// against every search. Nearly every record fails the filters of all the
// searches at once; the rest are tried by the searches whose filter passed,
// found from the bits it passed.
void tryRecords(Part& part, const unsigned char* records, size_t count, int64_t first) {
  const Plan& plan = *part.plan;
  const formats::WpLayout& layout = plan.layout;
  const size_t size = layout.recordSize;
  const size_t n = sift(plan.any, records, count, size, part.candidates.data(), part.passed.data(), plan.wide);
  for (size_t k = 0; k < n; ++k) {
    const unsigned char* record = records + size_t{part.candidates[k]} * size;
    const int64_t number = first + part.candidates[k];
    // The rule's first half (field_search.h) on the first bytes: a callsign
    // or home BBS is empty when its first byte is the NUL.
    if (record[layout.callsignOffset] == 0 || record[layout.homeBbsOffset] == 0) continue;
    if (plan.any.all) {
      for (size_t i = 0; i < plan.searches.size(); ++i) trySearch(part, i, record, number);
      continue;
    }
    for (uint64_t bits = part.passed[k]; bits != 0; bits &= bits - 1) {
      for (uint32_t i : plan.bySlotBit[std::countr_zero(bits)]) trySearch(part, i, record, number);
    }
  }
}

// Reads the part's records and tries them; a failed read ends it, in `err`.
void scanPart(Part& part) {
  const Plan& plan = *part.plan;
  const size_t size = plan.layout.recordSize;
  const size_t transferSize = plan.transferSize;
  const size_t most = transferSize / size + 2;  // records in one transfer, and the one cut
  part.hits.assign(plan.searches.size(), SearchHits{});
  part.candidates.assign(most, 0);
  part.passed.assign(most, 0);
  part.lastKept.assign(plan.searches.size(), 0);
  // Each transfer lands on a page boundary of the buffer, and the parts
  // begin at multiples of the transfer size, so the system copies whole
  // pages that line up; the record a transfer cuts is carried to just before
  // the next.
  std::vector<unsigned char> storage(kCarryRoom + transferSize + kPageSize);
  unsigned char* transfer = storage.data() + kCarryRoom;
  transfer += (kPageSize - reinterpret_cast<uintptr_t>(transfer) % kPageSize) % kPageSize;
  const int64_t recordSize = static_cast<int64_t>(size);
  int64_t number = (part.begin + recordSize - 1) / recordSize;  // the first record beginning in the part
  const int64_t endNumber = part.end == kToTheEnd ? kToTheEnd : (part.end + recordSize - 1) / recordSize;
  // The bytes of the first transfer that end a record of the part before.
  size_t skip = static_cast<size_t>(number * recordSize - part.begin);
  int64_t offset = part.begin;
  size_t held = 0;  // bytes of a record cut by the last transfer, just before `transfer`
  for (;;) {
    size_t want = transferSize;
    if (endNumber != kToTheEnd) {
      // The last record of the part may end beyond it: read just to its end.
      const int64_t rest = endNumber * recordSize - offset;
      if (rest <= 0) break;
      if (static_cast<uint64_t>(rest) < want) want = static_cast<size_t>(rest);
    }
    size_t got = 0;
    if ((part.err = host::readAt(*part.file, offset, transfer, want, got)) != host::kOk) break;
    if (got == 0) break;
    offset += static_cast<int64_t>(got);
    if (got <= skip) {  // still in the record before the part's first
      skip -= got;
      continue;
    }
    unsigned char* records = transfer + skip - held;
    const size_t total = held + got - skip;
    skip = 0;
    // Reads stop at the part's last record's end, so no record past it is whole.
    const size_t whole = total / size;
    tryRecords(part, records, whole, number);
    number += static_cast<int64_t>(whole);
    held = total - whole * size;
    std::memmove(transfer - held, records + whole * size, held);
  }
}

void runPart(void* part) { scanPart(*static_cast<Part*>(part)); }

// How many parts to read a file of `bytes` in: one on a small file or a
// single processor, else one for each processor up to kMostParts.
size_t partsFor(int64_t bytes) {
  const int64_t bySize = bytes / kLeastPartBytes;
  size_t parts = std::min<size_t>(host::processorCount(), kMostParts);
  if (bySize < static_cast<int64_t>(parts)) parts = bySize < 1 ? 1 : static_cast<size_t>(bySize);
  return parts;
}

// Adds the hits of a later part to those of the parts before it: the counts
// add up, and the first `keep` of both are the first of all.
void addHits(std::vector<SearchHits>& into, std::vector<SearchHits>& from, size_t keep) {
  for (size_t i = 0; i < into.size(); ++i) {
    into[i].count += from[i].count;
    std::vector<SearchHit>& first = into[i].first;
    first.insert(first.end(), from[i].first.begin(), from[i].first.end());
    std::inplace_merge(first.begin(), first.end() - static_cast<std::ptrdiff_t>(from[i].first.size()), first.end(),
                       listedBefore);
    if (first.size() > keep) first.resize(keep);
  }
}

}  // namespace

bool listedBefore(const SearchHit& a, const SearchHit& b) {
  int order = std::memcmp(a.callsign, b.callsign, sizeof a.callsign);
  return order != 0 ? order < 0 : a.recordNumber < b.recordNumber;
}

Failure scanDatabase(const std::string& dosPath, const formats::WpLayout& layout,
                     const std::vector<FieldSearch>& searches, size_t keep, std::vector<SearchHits>& hits,
                     size_t transferSize, size_t parts) {
  hits.assign(searches.size(), SearchHits{});
  if (transferSize == 0) transferSize = kScanTransferSize;
  Plan plan{layout, searches, {}, {}, {}, {}, keep, {}, wideSiftAvailable(), transferSize};
  for (const FieldSearch& s : searches) {
    plan.filters.push_back(makeSearchFilter(s, layout));
    plan.offsets.push_back(searchFieldOffset(s.field, layout));
    plan.widths.push_back(searchFieldWidth(s.field));
  }
  plan.any = makeFilterSet(plan.filters);
  for (size_t i = 0; i < searches.size(); ++i) {
    const size_t slot = plan.any.slots[i];
    plan.bySlotBit[slot < 63 ? slot : 63].push_back(static_cast<uint32_t>(i));
  }

  host::File file;
  // Read only: the server may be run by a user who may not write wp.sys.
  int err = host::openFile(file, dosPath, host::Access::kRead);
  if (err != host::kOk) return failureOf(err, dosPath);
  // The parts split the file as it is now into whole transfers; records
  // written later go to the last part, which reads on to the file's end.
  int64_t bytes = 0;
  if ((err = host::fileSize(file, bytes)) != host::kOk) {
    host::releaseFile(file);
    return failureOf(err, dosPath);
  }
  const int64_t transfers = (bytes + static_cast<int64_t>(transferSize) - 1) / static_cast<int64_t>(transferSize);
  if (parts == 0) parts = partsFor(bytes);
  if (static_cast<int64_t>(parts) > transfers) parts = transfers < 1 ? 1 : static_cast<size_t>(transfers);
  std::vector<Part> all(parts);
  for (size_t p = 0; p < parts; ++p) {
    all[p].plan = &plan;
    all[p].file = &file;
    all[p].begin = transfers * static_cast<int64_t>(p) / static_cast<int64_t>(parts) *
                   static_cast<int64_t>(transferSize);
    if (p > 0) all[p - 1].end = all[p].begin;
  }
  // The first part is read here. Each other part is read on a thread of its
  // own, through an opening of its own; one whose thread would not start is
  // read here too, after the first, from this opening.
  // All the openings come before any thread starts, so that the file
  // operations of a run come in the same order up to the first read.
  for (size_t p = 1; p < parts; ++p) {
    if (host::reopenForReading(file, all[p].own) == host::kOk) all[p].file = &all[p].own;
  }
  for (size_t p = 1; p < parts; ++p) {
    if (all[p].file == &all[p].own && !host::startWorker(all[p].worker, runPart, &all[p])) all[p].file = &file;
  }
  scanPart(all[0]);
  for (size_t p = 1; p < parts; ++p) {
    if (all[p].worker.running) {
      host::joinWorker(all[p].worker);
    } else {
      scanPart(all[p]);
    }
    // Only read from: its close can lose nothing.
    host::releaseFile(all[p].own);
  }
  int closed = host::closeFile(file);
  for (const Part& part : all) {
    if (part.err != host::kOk) return failureOf(part.err, dosPath);
  }
  if (closed != host::kOk) return failureOf(closed, dosPath);
  for (Part& part : all) {
    for (SearchHits& h : part.hits) std::sort_heap(h.first.begin(), h.first.end(), listedBefore);
  }
  hits = std::move(all[0].hits);
  for (size_t p = 1; p < parts; ++p) addHits(hits, all[p].hits, keep);
  return Failure{};
}

}  // namespace dirserv
