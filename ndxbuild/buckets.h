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

// The reading stage's step for each record, inline so that its loop keeps
// the entry in registers (an entry written byte by byte and read back at once
// would stall on every record): the entry of the key of `bits`
// (formats::keyBits) and `recordNumber`, appended to the bucket of the key's
// first byte (formats::runOfFirstByte). kNone, or the fatal end of a spill
// that failed; `stored` tells whether a bucket took it, and when none does
// the key's "does not fit" line is printed on `console`.
inline FatalEnd routeKey(BucketSet& buckets, BlockStore& store, const Console& console, uint64_t bits,
                         int32_t recordNumber, bool& stored);
// Appends the entry to the bucket, spilling when it fills: kNone, or the
// fatal end of a spill that failed.
inline FatalEnd appendToBucket(BlockStore& store, LetterBucket& bucket, uint64_t bits, int32_t recordNumber);

// Their rare paths, kept out of line so that the step stays small enough to
// be inlined: moving the bucket's 200 entries into a new block of the store,
// newest first in the bucket's chain of blocks; and the line of a key that
// fits no run.
FatalEnd spillBucket(BlockStore& store, LetterBucket& bucket);
void reportMisfit(const Console& console, uint64_t bits);

inline FatalEnd appendToBucket(BlockStore& store, LetterBucket& bucket, uint64_t bits, int32_t recordNumber) {
  formats::IndexEntry& slot = bucket.entries[bucket.count];
  formats::putKey(slot.key, bits);
  slot.recordNumber = recordNumber;
  ++bucket.routed;
  if (++bucket.count == kBucketCapacity) return spillBucket(store, bucket);
  return FatalEnd::kNone;
}

inline FatalEnd routeKey(BucketSet& buckets, BlockStore& store, const Console& console, uint64_t bits,
                         int32_t recordNumber, bool& stored) {
  if (LetterBucket* bucket = buckets.byFirstByte[formats::keyFirstByte(bits)]) {
    stored = true;
    return appendToBucket(store, *bucket, bits, recordNumber);
  }
  stored = false;
  reportMisfit(console, bits);
  return FatalEnd::kNone;
}

}  // namespace ndxbuild
