// SPDX-License-Identifier: GPL-2.0-or-later
#include "ndxbuild/sort_emit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "formats/endian.h"
#include "host/console.h"
#include "host/large_memory.h"
#include "ndxbuild/block_store.h"
#include "ndxbuild/buckets.h"
#include "ndxbuild/progress.h"
#include "ndxbuild/transfer.h"

namespace ndxbuild {

SortList::~SortList() {
  host::releaseMemory(nodes, capacity * sizeof(SortNode));
  host::releaseMemory(scratch, scratchSize * sizeof(SortNode));
}

namespace {

// Below this a comparison sort is cheaper than the radix passes.
constexpr size_t kRadixThreshold = 2048;

// A piece of the host's memory for `n` nodes; null when it cannot be had.
SortNode* takeNodes(size_t n) {
  return n <= SIZE_MAX / sizeof(SortNode) ? static_cast<SortNode*>(host::reserveMemory(n * sizeof(SortNode))) : nullptr;
}

size_t digit(uint64_t key, int d) {
  return static_cast<size_t>(key >> (d * SortList::kDigitBits)) & (SortList::kRadix - 1);
}

// Room in the list (and the scratch, where the bucket needs one) for `n`
// nodes, within the limit; false when it cannot be had, and then nothing more
// is held than before (a scratch that had to grow is given back: it holds
// nothing yet), so a bucket that must grow run by run starts from what it has.
bool tryRoomFor(SortList& list, size_t n) {
  size_t listNodes = std::max(list.capacity, n);
  size_t scratchNodes = list.needsScratch ? std::max(list.scratchSize, n) : list.scratchSize;
  if (listNodes > list.memoryLimit / sizeof(SortNode) ||
      scratchNodes > list.memoryLimit / sizeof(SortNode) - listNodes) {
    return false;
  }
  if (scratchNodes > list.scratchSize) {
    host::releaseMemory(list.scratch, list.scratchSize * sizeof(SortNode));
    list.scratch = nullptr;
    list.scratchSize = 0;
  }
  SortNode* grown = listNodes > list.capacity ? takeNodes(listNodes) : list.nodes;
  if (grown == nullptr) return false;
  if (scratchNodes > list.scratchSize) {
    list.scratch = takeNodes(scratchNodes);
    if (list.scratch == nullptr) {
      if (grown != list.nodes) host::releaseMemory(grown, listNodes * sizeof(SortNode));
      return false;
    }
    list.scratchSize = scratchNodes;
  }
  if (grown != list.nodes) {
    if (list.size > 0) std::memcpy(grown, list.nodes, list.size * sizeof(SortNode));
    host::releaseMemory(list.nodes, list.capacity * sizeof(SortNode));
    list.nodes = grown;
    list.capacity = listNodes;
  }
  return true;
}

// Room for `more` nodes behind those the list holds, a whole run or block at
// a time, so that adding a node takes no test. The memory comes as the
// bucket's entries do, so a bucket too large for it ends after the Sorting
// lines of what it took in: room for twice the nodes held where that can be
// had (few moves for a growing list), else just what this run needs. False
// when not even that can be had.
bool makeRoom(SortList& list, size_t more) {
  size_t n = list.size + more;
  if (list.capacity >= n && (!list.needsScratch || list.scratchSize >= n)) return true;
  return tryRoomFor(list, std::max(n, list.size * 2)) || tryRoomFor(list, n);
}

// Adds a node; the room was made.
void insertOne(SortList& list, uint64_t key, int32_t recordNumber) {
  list.nodes[list.size++] = SortNode{key, recordNumber};
  for (int d = 0; d < SortList::kDigits; ++d) ++list.counts[d][digit(key, d)];
}

// Orders the list by key, keeping insertion order among equal keys, and
// returns where the ordered nodes lie (the list's own storage or the
// scratch): an LSD radix sort, each pass a stable counting sort; passes whose
// digit is the same in every key are skipped. The scratch was taken with the
// room of a bucket that needs it.
const SortNode* sortStably(SortList& list) {
  size_t n = list.size;
  SortNode* from = list.nodes;
  if (n < kRadixThreshold || !list.needsScratch) {
    std::stable_sort(from, from + n, [](const SortNode& a, const SortNode& b) { return a.key < b.key; });
    return from;
  }
  SortNode* to = list.scratch;
  for (int d = 0; d < SortList::kDigits; ++d) {
    uint32_t* count = list.counts[d];
    if (count[digit(from[0].key, d)] == n) continue;
    uint32_t sum = 0;
    for (size_t i = 0; i < SortList::kRadix; ++i) {
      uint32_t c = count[i];
      count[i] = sum;
      sum += c;
    }
    for (size_t i = 0; i < n; ++i) to[count[digit(from[i].key, d)]++] = from[i];
    std::swap(from, to);
  }
  return from;
}

// Empties the list for the next bucket.
void clearList(SortList& list) {
  list.size = 0;
  std::memset(list.counts, 0, sizeof list.counts);
}

// Room for the whole bucket of `entries` when its turn comes, when the host
// gives it: grown run by run, the nodes would be moved again and again. When
// it cannot be had, the bucket takes its room as its entries come in.
void reserveForBucket(SortList& list, size_t entries) {
  list.needsScratch = entries >= kRadixThreshold;
  (void)tryRoomFor(list, entries);
}

// Room for the largest bucket's list and scratch before the first bucket,
// when the host gives it: taken bucket by bucket, the memory of each larger
// bucket would be new memory, touched afresh. Its pages are had only as the
// nodes fill them, so this takes no more memory than the buckets in turn;
// when the room cannot be had (or is over the limit), the buckets take
// theirs in turn.
void reserveForLargest(SortList& list, const BucketSet& buckets) {
  size_t largest = 0;
  for (const LetterBucket* b = buckets.first; b != nullptr; b = b->next) largest = std::max(largest, size_t(b->routed));
  size_t scratchNodes = largest >= kRadixThreshold ? largest : 0;
  if (largest <= list.capacity || largest + scratchNodes > list.memoryLimit / sizeof(SortNode)) return;
  SortNode* grown = takeNodes(largest);
  SortNode* room = scratchNodes > list.scratchSize ? takeNodes(scratchNodes) : nullptr;
  if (grown == nullptr || (scratchNodes > list.scratchSize && room == nullptr)) {
    host::releaseMemory(grown, largest * sizeof(SortNode));
    host::releaseMemory(room, scratchNodes * sizeof(SortNode));
    return;
  }
  if (list.size > 0) std::memcpy(grown, list.nodes, list.size * sizeof(SortNode));
  host::releaseMemory(list.nodes, list.capacity * sizeof(SortNode));
  list.nodes = grown;
  list.capacity = largest;
  if (room != nullptr) {
    host::releaseMemory(list.scratch, list.scratchSize * sizeof(SortNode));
    list.scratch = room;
    list.scratchSize = scratchNodes;
  }
}

}  // namespace

bool insertRun(SortList& list, const formats::IndexEntry* entries, int16_t count) {
  if (count <= 0) return true;
  if (!makeRoom(list, static_cast<size_t>(count))) return false;
  for (int16_t i = 0; i < count; ++i) insertOne(list, formats::keyOrderNumber(entries[i].key), entries[i].recordNumber);
  return true;
}

int32_t writeList(SortList& list, Transfer& transfer) {
  const SortNode* nodes = sortStably(list);
  size_t n = list.size;
  int32_t written = 0;
  uint64_t previous = 0;
  // The entries are made where the transfer buffer collects them.
  size_t fit = 0;
  size_t made = 0;
  unsigned char* out = nullptr;
  for (size_t i = 0; i < n; ++i) {
    uint64_t key = nodes[i].key;
    if (i > 0 && key == previous) continue;  // the first inserted of a key wins
    previous = key;
    if (made == fit) {
      transfer.entriesMade(made);
      made = 0;
      out = transfer.entryRoom(fit);
      if (out == nullptr) {
        clearList(list);
        return -1;
      }
    }
    unsigned char* bytes = out + made * formats::kIndexEntrySize;
    formats::putKeyOfOrderNumber(bytes, key);
    formats::encodeInt32(bytes + formats::kKeySize, nodes[i].recordNumber);
    ++made;
    ++written;
  }
  transfer.entriesMade(made);
  clearList(list);
  return written;
}

FatalEnd sortAndWriteIndex(BucketSet& buckets, BlockStore& store, SortList& list, Transfer& transfer,
                           const Console& console) {
  long total = 0;
  reserveForLargest(list, buckets);
  for (LetterBucket* bucket = buckets.first; bucket != nullptr; bucket = bucket->next) {
    char letter = static_cast<char>(bucket->letter);
    // Compatibility: the bucket's heading, as the builder has always shown it.
    say(console, host::format("\nSorting %c", letter));
    reserveForBucket(list, static_cast<size_t>(bucket->routed));
    long progress = bucket->count;
    if (!insertRun(list, bucket->entries, bucket->count)) return FatalEnd::kOutOfMemory;
    printSortingLine(console, letter, progress);
    while (bucket->spillHead != 0) {
      const unsigned char* block = store.load(bucket->spillHead, false);
      if (block == nullptr) return FatalEnd::kBlockLoad;
      bucket->spillHead = static_cast<uint32_t>(formats::decodeInt32(block + kSpillEntriesBytes));
      if (!makeRoom(list, kBucketCapacity)) return FatalEnd::kOutOfMemory;
      for (int i = 0; i < kBucketCapacity; ++i) {
        const unsigned char* e = block + size_t(i) * formats::kIndexEntrySize;
        insertOne(list, formats::keyOrderNumber(e), formats::decodeInt32(e + formats::kKeySize));
      }
      progress += kBucketCapacity;
      printSortingLine(console, letter, progress);
    }
    const int32_t written = writeList(list, transfer);
    if (written < 0) return FatalEnd::kFileAccess;
    total += written;
  }
  // Compatibility: the closing count the builder has always printed.
  say(console, host::format("\nTotal records written %ld\n", total));
  return FatalEnd::kNone;
}

}  // namespace ndxbuild
