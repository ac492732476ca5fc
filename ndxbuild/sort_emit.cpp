#include "ndxbuild/sort_emit.h"

#include <algorithm>
#include <vector>

#include "host/console.h"
#include "ndxbuild/block_store.h"
#include "ndxbuild/buckets.h"
#include "ndxbuild/fatal.h"
#include "ndxbuild/transfer.h"

namespace ndxbuild {
namespace {

// One list node: the key as a big-endian number, so integer order is key order.
struct SortNode {
  uint64_t key;
  int32_t recordNumber;
};

// The current bucket's entries in insertion order, and scratch for the sort.
// Both keep their capacity from bucket to bucket.
std::vector<SortNode> sortedList;
std::vector<SortNode> scratch;

constexpr int kDigitBits = 12;
constexpr int kDigits = 48 / kDigitBits;
constexpr size_t kRadix = size_t{1} << kDigitBits;
// Below this a comparison sort is cheaper than clearing the radix counts.
constexpr size_t kRadixThreshold = 2048;

uint64_t keyNumber(const unsigned char* key) {
  uint64_t v = 0;
  for (size_t i = 0; i < formats::kKeySize; ++i) v = (v << 8) | key[i];
  return v;
}

void insertOne(const unsigned char* key, int32_t recordNumber) {
  sortedList.push_back(SortNode{keyNumber(key), recordNumber});
}

size_t digit(uint64_t key, int d) { return static_cast<size_t>(key >> (d * kDigitBits)) & (kRadix - 1); }

// Orders sortedList by key, keeping insertion order among equal keys: an LSD
// radix sort, each pass a stable counting sort; passes whose digit is the same
// in every key are skipped.
void sortStably() {
  size_t n = sortedList.size();
  if (n < kRadixThreshold) {
    std::stable_sort(sortedList.begin(), sortedList.end(),
                     [](const SortNode& a, const SortNode& b) { return a.key < b.key; });
    return;
  }
  // 32-bit counts keep a pass's table at half the first-level cache: a
  // bucket holds one entry per record, far fewer than 2^32.
  static std::vector<uint32_t> counts(kDigits * kRadix);
  std::fill(counts.begin(), counts.end(), 0);
  for (const SortNode& node : sortedList) {
    for (int d = 0; d < kDigits; ++d) ++counts[size_t(d) * kRadix + digit(node.key, d)];
  }
  scratch.resize(n);
  for (int d = 0; d < kDigits; ++d) {
    uint32_t* count = &counts[size_t(d) * kRadix];
    if (count[digit(sortedList[0].key, d)] == n) continue;
    uint32_t sum = 0;
    for (size_t i = 0; i < kRadix; ++i) {
      uint32_t c = count[i];
      count[i] = sum;
      sum += c;
    }
    for (const SortNode& node : sortedList) scratch[count[digit(node.key, d)]++] = node;
    sortedList.swap(scratch);
  }
}

}  // namespace

void insertRun(const formats::IndexEntry* entries, int16_t count) {
  for (int16_t i = 0; i < count; ++i) insertOne(entries[i].key, entries[i].recordNumber);
}

int32_t writeList() {
  sortStably();
  int32_t written = 0;
  unsigned char bytes[formats::kIndexEntrySize];
  for (size_t i = 0; i < sortedList.size(); ++i) {
    if (i > 0 && sortedList[i].key == sortedList[i - 1].key) continue;
    uint64_t k = sortedList[i].key;
    for (size_t b = formats::kKeySize; b-- > 0;) {
      bytes[b] = static_cast<unsigned char>(k);
      k >>= 8;
    }
    formats::encodeInt32(bytes + formats::kKeySize, sortedList[i].recordNumber);
    writeBytes(bytes, sizeof bytes);
    ++written;
  }
  sortedList.clear();
  return written;
}

void discardList() { sortedList.clear(); }

void sortAndWriteIndex() {
  // One allocation of the list and its scratch for the largest bucket: grown
  // step by step they would be copied and their memory faulted in again.
  size_t largest = 0;
  for (LetterBucket* bucket = firstBucket(); bucket != nullptr; bucket = bucket->next) {
    largest = std::max(largest, static_cast<size_t>(bucket->routed));
  }
  sortedList.reserve(largest);
  if (largest >= kRadixThreshold) scratch.reserve(largest);
  long total = 0;
  for (LetterBucket* bucket = firstBucket(); bucket != nullptr; bucket = bucket->next) {
    char letter = static_cast<char>(bucket->letter);
    host::consoleOut(host::format("\nSorting %c", letter));
    long progress = bucket->count;
    insertRun(bucket->entries, bucket->count);
    host::consoleOut(host::format("\rSorting %c %6ld ", letter, progress));
    while (bucket->spillHead != 0) {
      const unsigned char* block = load(bucket->spillHead, false);
      if (block == nullptr) failBlockLoad();
      bucket->spillHead = static_cast<uint32_t>(formats::decodeInt32(block + kSpillEntriesBytes));
      for (int i = 0; i < kBucketCapacity; ++i) {
        const unsigned char* e = block + size_t(i) * formats::kIndexEntrySize;
        insertOne(e, formats::decodeInt32(e + formats::kKeySize));
      }
      progress += kBucketCapacity;
      host::consoleOut(host::format("\rSorting %c %6ld ", letter, progress));
    }
    total += writeList();
  }
  host::consoleOut(host::format("\nTotal records written %ld\n", total));
}

}  // namespace ndxbuild
