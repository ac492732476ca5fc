#pragma once
// The sorting stage: each bucket in chain order is ordered by key, repeated
// keys dropped, and written to the index.
//
// A repeated key keeps the entry that reaches the bucket's list first, taking
// the entries in this order: those still in the bucket's table in slot order,
// then its blocks newest first, each in slot order. The list is built by
// collecting the entries in that order and sorting them stably (a radix sort
// on the 48-bit key), which gives the same file as inserting them one by one
// into an ordered list, without the n² walk.
#include <cstddef>
#include <cstdint>

#include "formats/index_entry.h"

namespace ndxbuild {

void sortAndWriteIndex();
// Adds `count` entries (none when count <= 0) to the current bucket's list,
// behind those added before.
void insertRun(const formats::IndexEntry* entries, int16_t count);
// Orders the list, drops repeated keys (the first added wins), writes it
// through the transfer buffer, empties it and returns the entries written.
int32_t writeList();
// Empties the list without writing it; for resetBuilder.
void discardList();

// Test seam: the most memory the sort's list and scratch may hold together;
// a bucket that needs more is refused it as a failed allocation would be
// (out of memory). SIZE_MAX, the default, sets no limit. The program never
// calls it.
void setSortMemoryLimit(size_t bytes);

}  // namespace ndxbuild
