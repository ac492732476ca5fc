// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The reading stage: every record of wp.sys becomes an IndexEntry in one of 27
// buckets chosen by its key's first byte ('0', then 'A' to 'Z'). A bucket keeps
// up to 200 entries in memory; when it fills, they move into a block of the
// block store and the bucket starts empty again.
#include <cstdint>

#include "formats/index_entry.h"
#include "formats/record_layout.h"
#include "ndxbuild/console.h"
#include "ndxbuild/fatal.h"

namespace ndxbuild {

class BlockStore;
class Transfer;
struct Run;

// Compatibility: groups of 200 decide which of a repeated key's records the
// index names (the first of the newest group, ndxbuild/sort_emit.h), and
// readers of old indexes rely on that choice.
constexpr int kBucketCapacity = 200;
// SpillBlock: 200 entries of 10 bytes in arrival order, then the handle of the
// bucket's next older block (int32 LE, 0 in its first block).
constexpr uint32_t kSpillEntriesBytes = kBucketCapacity * formats::kIndexEntrySize;
constexpr uint32_t kSpillBlockSize = kSpillEntriesBytes + 4;

struct LetterBucket {
  formats::IndexEntry entries[kBucketCapacity];
  uint32_t spillHead = 0;  // newest block, 0 for none
  uint16_t letter = 0;     // '0' or 'A'..'Z'
  int16_t count = 0;       // slots in use, 0 to 199 between operations
  LetterBucket* next = nullptr;
  int32_t routed = 0;      // entries received in all, so the sort can size its list at once
};

// The 27 buckets of a run, which releases them as it ends.
struct BucketSet {
  BucketSet() = default;
  ~BucketSet();
  BucketSet(const BucketSet&) = delete;
  BucketSet& operator=(const BucketSet&) = delete;

  LetterBucket* first = nullptr;  // the chain's first bucket ('0'); null before createBuckets
  // The bucket of every first byte (null where none fits), so routing takes
  // no walk along the chain and no branch per letter.
  LetterBucket* byFirstByte[256] = {};
};

// Builds the chain of 27 empty buckets; false when their memory cannot be had.
// REQUIRES: `buckets` holds none yet.
bool createBuckets(BucketSet& buckets);
// Reads every record of wp.sys, laid out as `layout` says, from the transfer
// buffer into the buckets, their full groups into the store, its lines on
// `console`: kNone, or the fatal end that stopped it.
FatalEnd collectEntries(Transfer& transfer, BucketSet& buckets, BlockStore& store, const Console& console,
                        const formats::WpLayout& layout);
// For the tests, on a run's buckets and store: the entry into the bucket of
// its first byte; false, and its "does not fit" line printed, when none
// takes it.
bool routeEntry(Run& run, const formats::IndexEntry& entry);
// Appends the entry, spilling when the bucket fills: kNone, or the fatal end
// of a spill that failed.
FatalEnd storeInBucket(BlockStore& store, LetterBucket& bucket, const formats::IndexEntry& entry);

}  // namespace ndxbuild
