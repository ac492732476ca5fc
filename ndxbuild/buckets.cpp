// SPDX-License-Identifier: GPL-2.0-or-later
#include "ndxbuild/buckets.h"

#include <new>

#include "formats/endian.h"
#include "host/console.h"
#include "ndxbuild/block_store.h"
#include "ndxbuild/progress.h"
#include "ndxbuild/transfer.h"

namespace ndxbuild {

BucketSet::~BucketSet() {
  while (first != nullptr) {
    LetterBucket* next = first->next;
    delete first;
    first = next;
  }
}

bool createBuckets(BucketSet& buckets) {
  LetterBucket* byRun[formats::kRunCount];
  buckets.first = new (std::nothrow) LetterBucket;
  if (buckets.first == nullptr) return false;
  buckets.first->letter = '0';
  byRun[0] = buckets.first;
  LetterBucket* last = buckets.first;
  for (int c = 'A'; c <= 'Z'; ++c) {
    LetterBucket* b = new (std::nothrow) LetterBucket;
    if (b == nullptr) return false;  // the set releases those made
    b->letter = static_cast<uint16_t>(c);
    last->next = b;
    last = b;
    byRun[c - 'A' + 1] = b;
  }
  for (int byte = 0; byte < 256; ++byte) {
    int run = formats::runOfFirstByte(static_cast<unsigned char>(byte));
    buckets.byFirstByte[byte] = run == formats::kNoRun ? nullptr : byRun[run];
  }
  return true;
}

[[gnu::noinline]] FatalEnd spillBucket(BlockStore& store, LetterBucket& bucket) {
  uint32_t handle = store.allocate(kSpillBlockSize);
  if (handle == 0) return FatalEnd::kOutOfMemory;
  unsigned char* block = store.load(handle, true);
  if (block == nullptr) return FatalEnd::kBlockLoad;
  for (int i = 0; i < kBucketCapacity; ++i) {
    formats::encodeIndexEntry(block + size_t(i) * formats::kIndexEntrySize, bucket.entries[i]);
  }
  formats::encodeInt32(block + kSpillEntriesBytes, static_cast<int32_t>(bucket.spillHead));
  bucket.spillHead = handle;
  bucket.count = 0;
  return FatalEnd::kNone;
}

[[gnu::noinline]] void reportMisfit(const Console& console, uint64_t bits) {
  unsigned char text[formats::kKeySize + 1] = {};
  formats::putKey(text, bits);
  // Compatibility: the line the builder has always printed for a key of no run.
  say(console, host::format("%6.6s does not fit\n", reinterpret_cast<const char*>(text)));
}

FatalEnd collectEntries(Transfer& transfer, BucketSet& buckets, BlockStore& store, const Console& console,
                        const formats::WpLayout& layout) {
  say(console, "\n");
  // Compatibility: a record whose key fits no run still takes its record
  // number, so the numbers stay the records' places in wp.sys.
  int32_t recordsRead = 0;
  const size_t size = layout.recordSize;
  // The records of one fill of the buffer are taken in a loop of their own,
  // the position and count kept in registers: stored back after every record,
  // each record would wait for the previous one's store.
  for (;;) {
    size_t records = 0;
    const unsigned char* record = transfer.recordRun(size, records);
    if (record == nullptr) return FatalEnd::kFileAccess;
    if (records == 0) break;
    const unsigned char* callsign = record + layout.callsignOffset;
    for (size_t i = 0; i < records; ++i, callsign += size) {
      bool stored = false;
      if (FatalEnd end = routeKey(buckets, store, console, formats::keyBits(callsign), recordsRead, stored);
          end != FatalEnd::kNone) {
        return end;
      }
      ++recordsRead;
      if (recordsRead % 100 == 0) printRecordsLine(console, recordsRead, '\r');
    }
    transfer.recordsTaken(records, size);
  }
  printRecordsLine(console, recordsRead, '\n');
  return FatalEnd::kNone;
}

}  // namespace ndxbuild
