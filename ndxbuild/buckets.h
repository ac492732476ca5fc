#pragma once
// The reading stage: every record of wp.sys becomes an IndexEntry in one of 27
// buckets chosen by its key's first byte ('0', then 'A' to 'Z'). A bucket keeps
// up to 200 entries in memory; when it fills, they move into a block of the
// block store and the bucket starts empty again.
#include <cstdint>

#include "formats/index_entry.h"
#include "formats/record_layout.h"

namespace ndxbuild {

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

// The first bucket of the chain ('0'); null before createBuckets.
LetterBucket* firstBucket();

void createBuckets();
// Reads every record of wp.sys, laid out as `layout` says, into the buckets.
void collectEntries(const formats::WpLayout& layout);
bool routeEntry(const formats::IndexEntry& entry);
void storeInBucket(LetterBucket& bucket, const formats::IndexEntry& entry);
// Releases the chain (the process end would, too; tests build it more than once).
void releaseBuckets();

}  // namespace ndxbuild
