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

// One list node: the key as a big-endian number (so integer order is key
// order) with the insertion sequence beside it, which makes the sort stable.
struct SortNode {
  uint64_t key;
  uint32_t sequence;
  int32_t recordNumber;
};

std::vector<SortNode> sortedList;

uint64_t keyNumber(const unsigned char* key) {
  uint64_t v = 0;
  for (size_t i = 0; i < formats::kKeySize; ++i) v = (v << 8) | key[i];
  return v;
}

void insertOne(const unsigned char* key, int32_t recordNumber) {
  sortedList.push_back(SortNode{keyNumber(key), static_cast<uint32_t>(sortedList.size()), recordNumber});
}

}  // namespace

void insertRun(const formats::IndexEntry* entries, int16_t count) {
  for (int16_t i = 0; i < count; ++i) insertOne(entries[i].key, entries[i].recordNumber);
}

int32_t writeList() {
  std::sort(sortedList.begin(), sortedList.end(), [](const SortNode& a, const SortNode& b) {
    return a.key != b.key ? a.key < b.key : a.sequence < b.sequence;
  });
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
  sortedList.clear();  // the capacity is kept for the next bucket
  return written;
}

void sortAndWriteIndex() {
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
