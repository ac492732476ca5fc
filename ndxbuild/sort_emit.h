// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sorting stage: each bucket in chain order is ordered by key, repeated
// keys dropped, and written to the index.
//
// Compatibility: a repeated key keeps the entry that reaches the bucket's list
// first, taking the entries in this order: those still in the bucket's table
// in slot order, then its blocks newest first, each in slot order; old
// indexes name those records, and their readers rely on it. The list is built
// by collecting the entries in that order and sorting them stably (a radix
// sort on the 48-bit key), which gives the same file as inserting them one by
// one into an ordered list, without the n² walk.
#include <cstddef>
#include <cstdint>

#include "formats/index_entry.h"
#include "ndxbuild/console.h"
#include "ndxbuild/fatal.h"

namespace ndxbuild {

class BlockStore;
class Transfer;
struct BucketSet;

// One list node: the key as its number in key order (formats::keyOrderNumber).
struct SortNode {
  uint64_t key;
  int32_t recordNumber;
};

// The sort's memory, owned by the run and kept from bucket to bucket: the
// current bucket's nodes in insertion order, the sort's scratch (never
// initialised), and the radix counts of the list's keys, counted as the
// entries arrive so the sort needs no pass of its own for them. The list and
// the scratch are pieces of memory from the host (large pages where it offers
// them: a large bucket's nodes need few first touches), given back as the run
// ends. Only sort_emit.cpp works on it.
struct SortList {
  static constexpr int kDigitBits = 12;
  static constexpr int kDigits = 48 / kDigitBits;
  static constexpr size_t kRadix = size_t{1} << kDigitBits;

  // `limit` is a test seam: the most memory the list and the scratch
  // may hold together (sizeof(SortNode) a node, the scratch as large as the list for
  // a bucket of 2048 entries or more); room past it is refused as a failed
  // allocation would be. The room grows as a bucket's entries come in, so a
  // bucket that needs more ends with "Out of memory" after the Sorting lines
  // of the runs that fit. The program sets no limit.
  explicit SortList(size_t limit = SIZE_MAX) : memoryLimit(limit) {}
  ~SortList();
  SortList(const SortList&) = delete;
  SortList& operator=(const SortList&) = delete;

  SortNode* nodes = nullptr;
  size_t size = 0;
  size_t capacity = 0;
  SortNode* scratch = nullptr;
  size_t scratchSize = 0;
  // Whether the current bucket will be radix sorted, so that its scratch is
  // taken together with its list.
  bool needsScratch = false;
  size_t memoryLimit;
  // 32-bit counts keep a pass's table at half the first-level cache: a
  // bucket holds one entry per record, far fewer than 2^32.
  uint32_t counts[kDigits][kRadix] = {};
};

// The whole stage, from the buckets and the store through the list into the
// transfer buffer, its lines on `console`: kNone, or the fatal end that
// stopped it.
FatalEnd sortAndWriteIndex(BucketSet& buckets, BlockStore& store, SortList& list, Transfer& transfer,
                           const Console& console);
// Adds `count` entries (none when count <= 0) to the current bucket's list,
// behind those added before; false when the list's memory cannot be had.
bool insertRun(SortList& list, const formats::IndexEntry* entries, int16_t count);
// Orders the list, drops repeated keys (the first added wins), writes it
// through the transfer buffer, empties it and returns the entries written;
// -1 when a write failed (its line printed).
int32_t writeList(SortList& list, Transfer& transfer);

}  // namespace ndxbuild
