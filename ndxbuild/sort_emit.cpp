#include "ndxbuild/sort_emit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/console.h"
#include "host/memory.h"
#include "ndxbuild/block_store.h"
#include "ndxbuild/buckets.h"
#include "ndxbuild/fatal.h"
#include "ndxbuild/progress.h"
#include "ndxbuild/transfer.h"

namespace ndxbuild {
namespace {

// One list node: the key as a big-endian number, so integer order is key order.
struct SortNode {
  uint64_t key;
  int32_t recordNumber;
};

constexpr int kDigitBits = 12;
constexpr int kDigits = 48 / kDigitBits;
constexpr size_t kRadix = size_t{1} << kDigitBits;
// Below this a comparison sort is cheaper than the radix passes.
constexpr size_t kRadixThreshold = 2048;

// The current bucket's entries in insertion order, kept with their capacity
// from bucket to bucket; the sort's scratch, never initialised; and the
// radix counts of the list's keys, counted as the entries arrive so the sort
// needs no pass of its own for them. 32-bit counts keep a pass's table at
// half the first-level cache: a bucket holds one entry per record, far fewer
// than 2^32. The list and the scratch are pieces of memory from the host
// (large pages where it offers them: a large bucket's nodes need few first
// touches).
SortNode* sortedList = nullptr;
size_t listSize = 0;
size_t listCapacity = 0;
SortNode* scratch = nullptr;
size_t scratchSize = 0;
uint32_t counts[kDigits][kRadix];
size_t sortMemoryLimit = SIZE_MAX;

// A piece of the host's memory for `n` nodes; null when it cannot be had.
SortNode* takeNodes(size_t n) {
  return n <= SIZE_MAX / sizeof(SortNode) ? static_cast<SortNode*>(host::reserveMemory(n * sizeof(SortNode))) : nullptr;
}

// Grows `nodes` to hold `n`, keeping the first `kept`; a failure is out of
// memory, as for any allocation.
void growTo(SortNode*& nodes, size_t& capacity, size_t n, size_t kept) {
  if (capacity >= n) return;
  SortNode* grown = takeNodes(n);
  if (grown == nullptr) failOutOfMemory();
  if (kept > 0) std::memcpy(grown, nodes, kept * sizeof(SortNode));
  host::releaseMemory(nodes, capacity * sizeof(SortNode));
  nodes = grown;
  capacity = n;
}

size_t digit(uint64_t key, int d) { return static_cast<size_t>(key >> (d * kDigitBits)) & (kRadix - 1); }

uint64_t keyNumber(const unsigned char* key) {
  uint64_t v = 0;
  for (size_t i = 0; i < formats::kKeySize; ++i) v = (v << 8) | key[i];
  return v;
}

// Room in the list for `more` nodes behind those it holds; a whole run or
// block at a time, so that adding a node takes no test.
void makeRoom(size_t more) {
  if (listCapacity - listSize < more) {
    growTo(sortedList, listCapacity, std::max(listSize + more, listCapacity * 2), listSize);
  }
}

// Adds a node; the room was made.
void insertOne(uint64_t key, int32_t recordNumber) {
  sortedList[listSize++] = SortNode{key, recordNumber};
  for (int d = 0; d < kDigits; ++d) ++counts[d][digit(key, d)];
}

// Orders the list by key, keeping insertion order among equal keys, and
// returns where the ordered nodes lie (the list's own storage or the
// scratch): an LSD radix sort, each pass a stable counting sort; passes whose
// digit is the same in every key are skipped.
const SortNode* sortStably() {
  size_t n = listSize;
  SortNode* from = sortedList;
  if (n < kRadixThreshold) {
    std::stable_sort(from, from + n, [](const SortNode& a, const SortNode& b) { return a.key < b.key; });
    return from;
  }
  growTo(scratch, scratchSize, n, 0);
  SortNode* to = scratch;
  for (int d = 0; d < kDigits; ++d) {
    uint32_t* count = counts[d];
    if (count[digit(from[0].key, d)] == n) continue;
    uint32_t sum = 0;
    for (size_t i = 0; i < kRadix; ++i) {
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
void clearList() {
  listSize = 0;
  std::memset(counts, 0, sizeof counts);
}

// Takes the list's and the scratch's memory for a bucket of `entries` when
// its turn comes, and only when it is larger than what is held: grown entry
// by entry they would be moved again and again, and taken for the largest
// bucket at the start, a failure would come before the Sorting lines of the
// buckets that do fit.
void reserveForBucket(size_t entries) {
  size_t listNodes = std::max(listCapacity, entries);
  size_t scratchNodes = entries >= kRadixThreshold ? std::max(scratchSize, entries) : scratchSize;
  if ((listNodes + scratchNodes) > sortMemoryLimit / sizeof(SortNode)) failOutOfMemory();
  growTo(sortedList, listCapacity, entries, listSize);
  if (entries >= kRadixThreshold) growTo(scratch, scratchSize, entries, 0);
}

// Room for the largest bucket's list and scratch before the first bucket,
// when the host gives it: taken bucket by bucket, the memory of each larger
// bucket would be new memory, touched afresh. Its pages are had only as the
// nodes fill them, so this takes no more memory than the buckets in turn;
// when the room cannot be had (or is over the limit), the buckets take
// theirs in turn, and a bucket that cannot have it fails in its turn.
void reserveForLargest() {
  size_t largest = 0;
  for (LetterBucket* b = firstBucket(); b != nullptr; b = b->next) largest = std::max(largest, size_t(b->routed));
  size_t scratchNodes = largest >= kRadixThreshold ? largest : 0;
  if (largest <= listCapacity || largest + scratchNodes > sortMemoryLimit / sizeof(SortNode)) return;
  SortNode* list = takeNodes(largest);
  SortNode* room = scratchNodes > scratchSize ? takeNodes(scratchNodes) : nullptr;
  if (list == nullptr || (scratchNodes > scratchSize && room == nullptr)) {
    host::releaseMemory(list, largest * sizeof(SortNode));
    host::releaseMemory(room, scratchNodes * sizeof(SortNode));
    return;
  }
  if (listSize > 0) std::memcpy(list, sortedList, listSize * sizeof(SortNode));
  host::releaseMemory(sortedList, listCapacity * sizeof(SortNode));
  sortedList = list;
  listCapacity = largest;
  if (room != nullptr) {
    host::releaseMemory(scratch, scratchSize * sizeof(SortNode));
    scratch = room;
    scratchSize = scratchNodes;
  }
}

}  // namespace

void insertRun(const formats::IndexEntry* entries, int16_t count) {
  if (count <= 0) return;
  makeRoom(static_cast<size_t>(count));
  for (int16_t i = 0; i < count; ++i) insertOne(keyNumber(entries[i].key), entries[i].recordNumber);
}

int32_t writeList() {
  const SortNode* nodes = sortStably();
  size_t n = listSize;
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
      entriesMade(made);
      made = 0;
      out = entryRoom(fit);
    }
    unsigned char* bytes = out + made * formats::kIndexEntrySize;
    for (size_t b = formats::kKeySize; b-- > 0;) {
      bytes[b] = static_cast<unsigned char>(key);
      key >>= 8;
    }
    formats::encodeInt32(bytes + formats::kKeySize, nodes[i].recordNumber);
    ++made;
    ++written;
  }
  entriesMade(made);
  clearList();
  return written;
}

void discardList() { clearList(); }

void setSortMemoryLimit(size_t bytes) { sortMemoryLimit = bytes; }

void sortAndWriteIndex() {
  long total = 0;
  reserveForLargest();
  for (LetterBucket* bucket = firstBucket(); bucket != nullptr; bucket = bucket->next) {
    char letter = static_cast<char>(bucket->letter);
    host::consoleOut(host::format("\nSorting %c", letter));
    reserveForBucket(static_cast<size_t>(bucket->routed));
    long progress = bucket->count;
    insertRun(bucket->entries, bucket->count);
    printSortingLine(letter, progress);
    while (bucket->spillHead != 0) {
      const unsigned char* block = load(bucket->spillHead, false);
      if (block == nullptr) failBlockLoad();
      bucket->spillHead = static_cast<uint32_t>(formats::decodeInt32(block + kSpillEntriesBytes));
      makeRoom(kBucketCapacity);
      for (int i = 0; i < kBucketCapacity; ++i) {
        const unsigned char* e = block + size_t(i) * formats::kIndexEntrySize;
        insertOne(keyNumber(e), formats::decodeInt32(e + formats::kKeySize));
      }
      progress += kBucketCapacity;
      printSortingLine(letter, progress);
    }
    total += writeList();
  }
  host::consoleOut(host::format("\nTotal records written %ld\n", total));
}

}  // namespace ndxbuild
