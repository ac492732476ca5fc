#include "ndxbuild/buckets.h"

#include "formats/endian.h"
#include "host/console.h"
#include "ndxbuild/block_store.h"
#include "ndxbuild/fatal.h"
#include "ndxbuild/progress.h"
#include "ndxbuild/transfer.h"

namespace ndxbuild {
namespace {

LetterBucket* chain = nullptr;
// The bucket of every first byte (null where none fits), so routing takes no
// walk along the chain and no branch per letter.
LetterBucket* byFirstByte[256] = {};

}  // namespace

LetterBucket* firstBucket() { return chain; }

void createBuckets() {
  releaseBuckets();
  chain = new LetterBucket;
  chain->letter = '0';
  LetterBucket* last = chain;
  for (int c = 'A'; c <= 'Z'; ++c) {
    LetterBucket* b = new LetterBucket;
    b->letter = static_cast<uint16_t>(c);
    last->next = b;
    last = b;
  }
  for (int byte = 0; byte < 256; ++byte) {
    unsigned char c = static_cast<unsigned char>(byte);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    LetterBucket* target = nullptr;
    if (static_cast<signed char>(c) <= '9') {
      target = chain;
    } else {
      for (LetterBucket* b = chain->next; b != nullptr; b = b->next) {
        if (b->letter == c) target = b;
      }
    }
    byFirstByte[byte] = target;
  }
}

void releaseBuckets() {
  while (chain != nullptr) {
    LetterBucket* next = chain->next;
    delete chain;
    chain = next;
  }
  for (auto& b : byFirstByte) b = nullptr;
}

namespace {

// Moves the bucket's 200 entries into a new block of the store, newest first
// in the bucket's chain of blocks.
[[gnu::noinline]] void spill(LetterBucket& bucket) {
  uint32_t handle = allocate(kSpillBlockSize);
  if (handle == 0) failOutOfMemory();
  unsigned char* block = load(handle, true);
  if (block == nullptr) failBlockLoad();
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
inline void append(LetterBucket& bucket, uint64_t bits, int32_t recordNumber) {
  formats::IndexEntry& slot = bucket.entries[bucket.count];
  for (size_t i = 0; i < formats::kKeySize; ++i) slot.key[i] = static_cast<unsigned char>(bits >> (8 * i));
  slot.recordNumber = recordNumber;
  ++bucket.routed;
  if (++bucket.count == kBucketCapacity) spill(bucket);
}

// Kept out of line, so that the routing of every record stays small enough
// to be inlined into the reading loop.
[[gnu::noinline]] void reportMisfit(uint64_t bits) {
  char text[formats::kKeySize + 1] = {};
  for (size_t i = 0; i < formats::kKeySize; ++i) text[i] = static_cast<char>(bits >> (8 * i));
  host::consoleOut(host::format("%6.6s does not fit\n", text));
}

// The first byte, upper-cased, picks the bucket: up to '9' as a signed byte
// (so 0x80 and up too) the '0' bucket, a letter its letter's bucket.
inline bool routeKey(uint64_t bits, int32_t recordNumber) {
  if (LetterBucket* bucket = byFirstByte[bits & 0xFF]) {
    append(*bucket, bits, recordNumber);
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

void storeInBucket(LetterBucket& bucket, const formats::IndexEntry& entry) {
  append(bucket, bitsOf(entry), entry.recordNumber);
}

bool routeEntry(const formats::IndexEntry& entry) { return routeKey(bitsOf(entry), entry.recordNumber); }

void collectEntries(const formats::WpLayout& layout) {
  host::consoleOut("\n");
  int32_t recordsRead = 0;
  const size_t size = layout.recordSize;
  // The records of one fill of the buffer are taken in a loop of their own,
  // the position and count kept in registers: stored back after every record,
  // each record would wait for the previous one's store.
  size_t run = 0;
  for (const unsigned char* record = recordRun(size, run); run > 0; record = recordRun(size, run)) {
    const unsigned char* callsign = record + layout.callsignOffset;
    for (size_t i = 0; i < run; ++i, callsign += size) {
      routeKey(formats::keyBits(callsign), recordsRead);
      ++recordsRead;
      if (recordsRead % 100 == 0) printRecordsLine(recordsRead, '\r');
    }
    recordsTaken(run, size);
  }
  printRecordsLine(recordsRead, '\n');
}

}  // namespace ndxbuild
