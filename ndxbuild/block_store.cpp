// SPDX-License-Identifier: GPL-2.0-or-later
#include "ndxbuild/block_store.h"

#include <cstdlib>
#include <cstring>

#include "host/large_memory.h"

namespace ndxbuild {

// Where an older block lies in extended memory; null when it is on disk.
unsigned char* BlockStore::extendedBlock(uint32_t handle) const {
  if (stretchOf(handle) >= s_.extendedStretches) return nullptr;
  return s_.extended + uint64_t{handle - 1} * s_.blockSize;
}

int64_t BlockStore::swapOffset(uint32_t handle) const {
  return int64_t{handle - 1 - s_.extendedStretches * s_.window} * s_.blockSize;
}

bool BlockStore::writeBackStaged() {
  if (s_.staged == 0 || !s_.stagedDirty) return true;
  if (host::writeAt(s_.swap, swapOffset(s_.staged), frame(s_.window), s_.blockSize) != host::kOk) return false;
  s_.stagedDirty = false;
  return true;
}

// Takes extended memory for as many whole stretches as the budget allows,
// in one piece, so that the host can back it with large pages and the
// stretches need no table; when that much cannot be had, half as much, and so
// on down to one stretch. False when not even that can be had.
bool BlockStore::takeExtended() {
  uint64_t stretches = seams_.extendedBudget / stretchBytes();
  if (stretches > UINT32_MAX) stretches = UINT32_MAX;
  for (; stretches > 0; stretches /= 2) {
    uint64_t bytes = stretches * stretchBytes();
    if (bytes > SIZE_MAX) continue;
    void* piece = seams_.allocator != nullptr ? seams_.allocator(size_t(bytes)) : host::reserveMemory(size_t(bytes));
    if (piece != nullptr) {
      s_.extended = static_cast<unsigned char*>(piece);
      s_.extendedRoom = bytes;
      s_.extendedFromSeam = seams_.allocator != nullptr;
      return true;
    }
  }
  return false;
}

// Copies the full window into the next stretch of extended memory; false
// when the medium is not allowed, its budget is spent or the memory cannot
// be had.
bool BlockStore::windowToExtended() {
  if (!s_.extendedAllowed || s_.extendedRefused) return false;
  if (s_.extended == nullptr && !takeExtended()) {
    s_.extendedRefused = true;
    return false;
  }
  uint64_t used = uint64_t{s_.extendedStretches} * stretchBytes();
  if (used + stretchBytes() > s_.extendedRoom) {
    s_.extendedRefused = true;
    return false;
  }
  std::memcpy(s_.extended + static_cast<size_t>(used), frame(0), static_cast<size_t>(stretchBytes()));
  ++s_.extendedStretches;
  return true;
}

// Makes the swap file when the first block needs it, so a database whose
// blocks fit in memory never needs the folder to be writable.
bool BlockStore::openSwap() {
  if (swapping()) return true;
  return host::createScratchFile(s_.swap, swapDirectory_, "NDXBUILD", ".SWP") == host::kOk;
}

// The full window leaves the working space, to extended memory or else to
// the disk, and starts afresh at `base`.
bool BlockStore::moveWindow(uint32_t base) {
  if (!windowToExtended()) {
    if (!s_.diskAllowed || !openSwap() ||
        host::writeAt(s_.swap, swapOffset(s_.windowBase), frame(0), static_cast<size_t>(stretchBytes())) != host::kOk) {
      return false;
    }
  }
  s_.windowBase = base;
  return true;
}

bool BlockStore::start(unsigned maxParagraphs, unsigned mediaMask) {
  s_.extendedAllowed = (mediaMask & kMediaExtended) != 0;
  s_.diskAllowed = (mediaMask & kMediaDisk) != 0;
  s_.workingBytes = uint64_t{maxParagraphs} * 16;
  if (s_.workingBytes > 0) {
    size_t bytes = static_cast<size_t>(s_.workingBytes);
    s_.working = static_cast<unsigned char*>(seams_.allocator != nullptr ? seams_.allocator(bytes) : std::malloc(bytes));
    if (s_.working == nullptr) return false;
  }
  s_.started = true;
  return true;
}

uint32_t BlockStore::allocate(uint32_t size) {
  if (s_.blockSize == 0) {
    s_.blockSize = size;
    // The working space holds `frames` whole blocks; with a medium beyond
    // it, one of them is kept for older blocks worked on.
    uint32_t frames = static_cast<uint32_t>(s_.workingBytes / size);
    bool beyond = s_.extendedAllowed || s_.diskAllowed;
    s_.window = beyond ? (frames > 0 ? frames - 1 : 0) : frames;
  }
  // A working space of less than two blocks is full at once.
  if (s_.blocks == UINT32_MAX || s_.window == 0) return 0;
  uint32_t handle = s_.blocks + 1;
  if (!inWindow(handle) && !moveWindow(handle)) return 0;
  s_.blocks = handle;
  return handle;
}

unsigned char* BlockStore::load(uint32_t handle, bool forWriting) {
  if (inWindow(handle)) return frame(handle - s_.windowBase);
  // A block in extended memory is worked on where it lies.
  if (unsigned char* home = extendedBlock(handle)) return home;
  if (handle != s_.staged) {
    if (!writeBackStaged()) return nullptr;
    s_.staged = 0;
    size_t got = 0;
    if (host::readAt(s_.swap, swapOffset(handle), frame(s_.window), s_.blockSize, got) != host::kOk ||
        got != s_.blockSize) {
      return nullptr;
    }
    s_.staged = handle;
  }
  if (forWriting) s_.stagedDirty = true;
  return frame(s_.window);
}

void BlockStore::end() {
  if (!s_.started) return;
  if (swapping()) host::closeFile(s_.swap);
  if (s_.extendedFromSeam) {
    std::free(s_.extended);
  } else {
    host::releaseMemory(s_.extended, size_t(s_.extendedRoom));
  }
  std::free(s_.working);
  s_ = State{};
}

BlockStoreStats BlockStore::stats() const {
  BlockStoreStats s{};
  s.blocks = s_.blocks;
  uint32_t older = s_.windowBase - 1;  // the handles that left the working space
  s.workingBlocks = s_.blocks - older;
  uint32_t extended = s_.extendedStretches * s_.window;
  s.extendedBlocks = extended < older ? extended : older;
  s.diskBlocks = older - s.extendedBlocks;
  s.workingBytes = s_.workingBytes;
  s.extendedBytes = uint64_t{s_.extendedStretches} * stretchBytes();
  s.swapOpen = swapping();
  return s;
}

}  // namespace ndxbuild
