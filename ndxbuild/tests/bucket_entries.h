// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The tests hand the reading stage whole index entries, their key bytes as
// they stand (bytes behind a NUL included), where the builder hands it the
// keys of records.
#include <cstddef>
#include <cstdint>

#include "formats/index_entry.h"
#include "ndxbuild/buckets.h"
#include "ndxbuild/run.h"

namespace ndxtest {

inline uint64_t bitsOf(const formats::IndexEntry& entry) {
  uint64_t bits = 0;
  for (size_t i = 0; i < formats::kKeySize; ++i) bits |= uint64_t{entry.key[i]} << (8 * i);
  return bits;
}

// On a run's buckets and store: the entry into the bucket of its first byte;
// false, and its "does not fit" line printed, when none takes it.
inline bool routeEntry(ndxbuild::Run& run, const formats::IndexEntry& entry) {
  bool stored = false;
  (void)ndxbuild::routeKey(run.buckets, run.store, run.console, bitsOf(entry), entry.recordNumber, stored);
  return stored;
}

// Appends the entry, spilling when the bucket fills: kNone, or the fatal end
// of a spill that failed.
inline ndxbuild::FatalEnd storeInBucket(ndxbuild::BlockStore& store, ndxbuild::LetterBucket& bucket, const formats::IndexEntry& entry) {
  return ndxbuild::appendToBucket(store, bucket, bitsOf(entry), entry.recordNumber);
}

}  // namespace ndxtest
