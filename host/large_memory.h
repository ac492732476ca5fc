// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Large pieces of memory taken from the host in one piece, apart from the
// heap: the index builder's store of spilled blocks, which may grow to many
// megabytes and is worked through front to back. (The memory host, which
// stands in for the whole system in tests, is host/memory/.)
#include <cstddef>

namespace host {

// Room for `bytes` of zero bytes, backed by the host only as its pages are
// first touched, where the host does so, and in large pages where it offers
// them (fewer first touches to pay for); null when the room cannot be had.
void* reserveMemory(size_t bytes);
// Gives back what reserveMemory gave, with the same size. Null does nothing.
void releaseMemory(void* base, size_t bytes);

}  // namespace host
