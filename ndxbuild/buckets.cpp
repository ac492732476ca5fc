// SPDX-License-Identifier: GPL-2.0-or-later
#include "ndxbuild/buckets.h"

#include "formats/endian.h"
#include "host/console.h"
#include "ndxbuild/fatal.h"
#include "ndxbuild/progress.h"
#include "ndxbuild/run.h"

namespace ndxbuild {

BucketSet::~BucketSet() {
  while (first != nullptr) {
    LetterBucket* next = first->next;
    delete first;
    first = next;
  }
}

void createBuckets(BucketSet& buckets) {
  LetterBucket* byRun[formats::kRunCount];
  buckets.first = new LetterBucket;
  buckets.first->letter = '0';
  byRun[0] = buckets.first;
  LetterBucket* last = buckets.first;
  for (int c = 'A'; c <= 'Z'; ++c) {
    LetterBucket* b = new LetterBucket;
    b->letter = static_cast<uint16_t>(c);
    last->next = b;
    last = b;
    byRun[c - 'A' + 1] = b;
  }
  for (int byte = 0; byte < 256; ++byte) {
    int run = formats::runOfFirstByte(static_cast<unsigned char>(byte));
    buckets.byFirstByte[byte] = run == formats::kNoRun ? nullptr : byRun[run];
  }
}

namespace {

// Moves the bucket's 200 entries into a new block of the store, newest first
// in the bucket's chain of blocks.
[[gnu::noinline]] void spill(Run& run, LetterBucket& bucket) {
  uint32_t handle = run.store.allocate(kSpillBlockSize);
  if (handle == 0) failOutOfMemory(run);
  unsigned char* block = run.store.load(handle, true);
  if (block == nullptr) failBlockLoad(run);
  for (int i = 0; i < kBucketCapacity; ++i) {
    formats::encodeIndexEntry(block + size_t(i) * formats::kIndexEntrySize, bucket.entries[i]);
  }
  formats::encodeInt32(block + kSpillEntriesBytes, static_cast<int32_t>(bucket.spillHead));
  bucket.spillHead = handle;
  bucket.count = 0;
}

// The entry is handed along as its key bits (formats::keyBits) and number,
// kept in registers: an entry written byte by byte and read back at once
// would stall on every record.
inline void append(Run& run, LetterBucket& bucket, uint64_t bits, int32_t recordNumber) {
  formats::IndexEntry& slot = bucket.entries[bucket.count];
  for (size_t i = 0; i < formats::kKeySize; ++i) slot.key[i] = static_cast<unsigned char>(bits >> (8 * i));
  slot.recordNumber = recordNumber;
  ++bucket.routed;
  if (++bucket.count == kBucketCapacity) spill(run, bucket);
}

// Kept out of line, so that the routing of every record stays small enough
// to be inlined into the reading loop.
[[gnu::noinline]] void reportMisfit(uint64_t bits) {
  char text[formats::kKeySize + 1] = {};
  for (size_t i = 0; i < formats::kKeySize; ++i) text[i] = static_cast<char>(bits >> (8 * i));
  // Compatibility: the line the builder has always printed for a key of no run.
  host::consoleOut(host::format("%6.6s does not fit\n", text));
}

// The first byte picks the bucket of its run (formats::runOfFirstByte).
inline bool routeKey(Run& run, uint64_t bits, int32_t recordNumber) {
  if (LetterBucket* bucket = run.buckets.byFirstByte[bits & 0xFF]) {
    append(run, *bucket, bits, recordNumber);
    return true;
  }
  reportMisfit(bits);
  return false;
}

uint64_t bitsOf(const formats::IndexEntry& entry) {
  uint64_t bits = 0;
  for (size_t i = 0; i < formats::kKeySize; ++i) bits |= uint64_t{entry.key[i]} << (8 * i);
  return bits;
}

}  // namespace

void storeInBucket(Run& run, LetterBucket& bucket, const formats::IndexEntry& entry) {
  append(run, bucket, bitsOf(entry), entry.recordNumber);
}

bool routeEntry(Run& run, const formats::IndexEntry& entry) {
  return routeKey(run, bitsOf(entry), entry.recordNumber);
}

void collectEntries(Run& run, const formats::WpLayout& layout) {
  host::consoleOut("\n");
  // Compatibility: a record whose key fits no run still takes its record
  // number, so the numbers stay the records' places in wp.sys.
  int32_t recordsRead = 0;
  const size_t size = layout.recordSize;
  // The records of one fill of the buffer are taken in a loop of their own,
  // the position and count kept in registers: stored back after every record,
  // each record would wait for the previous one's store.
  for (;;) {
    size_t records = 0;
    const unsigned char* record = run.transfer.recordRun(size, records);
    if (record == nullptr) failFileAccess(run);
    if (records == 0) break;
    const unsigned char* callsign = record + layout.callsignOffset;
    for (size_t i = 0; i < records; ++i, callsign += size) {
      routeKey(run, formats::keyBits(callsign), recordsRead);
      ++recordsRead;
      if (recordsRead % 100 == 0) printRecordsLine(recordsRead, '\r');
    }
    run.transfer.recordsTaken(records, size);
  }
  printRecordsLine(recordsRead, '\n');
}

}  // namespace ndxbuild
