#include "ndxbuild/block_store.h"

#include <cstdlib>
#include <cstring>

#include "host/file.h"
#include "host/memory.h"

namespace ndxbuild {
namespace {

struct Store {
  bool started = false;
  bool extendedAllowed = false;  // blocks may go to extended memory
  bool diskAllowed = false;      // blocks may go to a swap file
  unsigned char* working = nullptr;
  uint64_t workingBytes = 0;
  uint32_t blockSize = 0;   // fixed by the first allocate
  uint32_t frames = 0;      // whole blocks the working space holds
  uint32_t window = 0;      // frames of the window (all of them without another medium)
  uint32_t windowBase = 1;  // the handle in the window's first frame
  uint32_t blocks = 0;      // handles given out
  // Stretch k holds handles k * window + 1 to (k + 1) * window. The first
  // `extendedStretches` are in extended memory, one behind the other in one
  // piece taken when the first is needed; those behind them on disk, the
  // first of them at offset 0.
  unsigned char* extended = nullptr;
  uint64_t extendedRoom = 0;      // bytes of that piece: whole stretches
  bool extendedFromSeam = false;  // it came from the allocator seam, so goes back with free
  uint32_t extendedStretches = 0;
  uint64_t extendedBytes = 0;
  uint64_t extendedBudget = 0;
  bool extendedRefused = false;  // it failed once: the rest goes to disk
  host::File swap;
  uint32_t staged = 0;      // the older block in the last frame, 0 for none
  bool stagedDirty = false;
};

Store store;
std::string swapDirectory = ".";
uint64_t extendedBudget = kExtendedBudget;
StoreAllocator allocator = nullptr;
BlockStoreStats lastRun{};

void* take(size_t bytes) { return allocator != nullptr ? allocator(bytes) : std::malloc(bytes); }

bool swapping() { return host::isOpen(store.swap); }
unsigned char* frame(uint32_t index) { return store.working + uint64_t{index} * store.blockSize; }
bool inWindow(uint32_t handle) { return handle >= store.windowBase && handle - store.windowBase < store.window; }
uint32_t stretchOf(uint32_t handle) { return (handle - 1) / store.window; }
// At most the working space's 65,280 bytes: a size_t on every host.
uint64_t stretchBytes() { return uint64_t{store.window} * store.blockSize; }

// Where an older block lies in extended memory; null when it is on disk.
unsigned char* extendedBlock(uint32_t handle) {
  uint32_t k = stretchOf(handle);
  if (k >= store.extendedStretches) return nullptr;
  return store.extended + uint64_t{handle - 1} * store.blockSize;
}

int64_t swapOffset(uint32_t handle) {
  return int64_t{handle - 1 - store.extendedStretches * store.window} * store.blockSize;
}

bool writeBackStaged() {
  if (store.staged == 0 || !store.stagedDirty) return true;
  if (host::writeAt(store.swap, swapOffset(store.staged), frame(store.window), store.blockSize) != host::kOk) {
    return false;
  }
  store.stagedDirty = false;
  return true;
}

// Takes extended memory for as many whole stretches as the budget allows,
// in one piece, so that the host can back it with large pages and the
// stretches need no table; when that much cannot be had, half as much, and so
// on down to one stretch. False when not even that can be had.
bool takeExtended() {
  uint64_t stretches = store.extendedBudget / stretchBytes();
  if (stretches > UINT32_MAX) stretches = UINT32_MAX;
  for (; stretches > 0; stretches /= 2) {
    uint64_t bytes = stretches * stretchBytes();
    if (bytes > SIZE_MAX) continue;
    void* piece = allocator != nullptr ? allocator(size_t(bytes)) : host::reserveMemory(size_t(bytes));
    if (piece != nullptr) {
      store.extended = static_cast<unsigned char*>(piece);
      store.extendedRoom = bytes;
      store.extendedFromSeam = allocator != nullptr;
      return true;
    }
  }
  return false;
}

// Copies the full window into the next stretch of extended memory; false
// when the medium is not allowed, its budget is spent or the memory cannot
// be had.
bool windowToExtended() {
  if (!store.extendedAllowed || store.extendedRefused) return false;
  if (store.extended == nullptr && !takeExtended()) {
    store.extendedRefused = true;
    return false;
  }
  uint64_t used = uint64_t{store.extendedStretches} * stretchBytes();
  if (used + stretchBytes() > store.extendedRoom) {
    store.extendedRefused = true;
    return false;
  }
  std::memcpy(store.extended + static_cast<size_t>(used), frame(0), static_cast<size_t>(stretchBytes()));
  ++store.extendedStretches;
  store.extendedBytes += stretchBytes();
  return true;
}

// Makes the swap file when the first block needs it, so a database whose
// blocks fit in memory never needs the folder to be writable.
bool openSwap() {
  if (swapping()) return true;
  return host::createScratchFile(store.swap, swapDirectory, "NDXBUILD", ".SWP") == host::kOk;
}

// The full window leaves the working space, to extended memory or else to
// the disk, and starts afresh at `base`.
bool moveWindow(uint32_t base) {
  if (!windowToExtended()) {
    if (!store.diskAllowed || !openSwap() ||
        host::writeAt(store.swap, swapOffset(store.windowBase), frame(0), static_cast<size_t>(stretchBytes())) !=
            host::kOk) {
      return false;
    }
  }
  store.windowBase = base;
  return true;
}

void releaseMemory() {
  if (store.extendedFromSeam) {
    std::free(store.extended);
  } else {
    host::releaseMemory(store.extended, size_t(store.extendedRoom));
  }
  std::free(store.working);
}

}  // namespace

void setSwapDirectory(const std::string& hostDirectory) { swapDirectory = hostDirectory; }
void setExtendedBudget(uint64_t bytes) { extendedBudget = bytes; }
void setStoreAllocator(StoreAllocator a) { allocator = a; }

bool start(unsigned minParagraphs, unsigned maxParagraphs, unsigned mediaMask) {
  if (store.started || maxParagraphs < minParagraphs) return false;
  store = Store{};
  store.extendedAllowed = (mediaMask & kMediaExtended) != 0;
  store.diskAllowed = (mediaMask & kMediaDisk) != 0;
  store.extendedBudget = extendedBudget;
  store.workingBytes = uint64_t{maxParagraphs} * 16;
  if (store.workingBytes > 0) {
    store.working = static_cast<unsigned char*>(take(static_cast<size_t>(store.workingBytes)));
    if (store.working == nullptr) return false;
  }
  store.started = true;
  return true;
}

uint32_t allocate(uint32_t size) {
  if (!store.started || size == 0) return 0;
  if (store.blockSize == 0) {
    store.blockSize = size;
    store.frames = static_cast<uint32_t>(store.workingBytes / size);
    // With a medium beyond the working space one frame is kept for older
    // blocks worked on.
    bool beyond = store.extendedAllowed || store.diskAllowed;
    store.window = beyond ? (store.frames > 0 ? store.frames - 1 : 0) : store.frames;
  }
  if (size != store.blockSize || store.blocks == UINT32_MAX || store.window == 0) return 0;
  uint32_t handle = store.blocks + 1;
  if (!inWindow(handle) && !moveWindow(handle)) return 0;
  store.blocks = handle;
  return handle;
}

unsigned char* load(uint32_t handle, bool forWriting) {
  if (!store.started || handle == 0 || handle > store.blocks) return nullptr;
  if (inWindow(handle)) return frame(handle - store.windowBase);
  // A block in extended memory is worked on where it lies.
  if (unsigned char* home = extendedBlock(handle)) return home;
  if (handle != store.staged) {
    if (!writeBackStaged()) return nullptr;
    store.staged = 0;
    size_t got = 0;
    if (host::readAt(store.swap, swapOffset(handle), frame(store.window), store.blockSize, got) != host::kOk ||
        got != store.blockSize) {
      return nullptr;
    }
    store.staged = handle;
  }
  if (forWriting) store.stagedDirty = true;
  return frame(store.window);
}

void end() {
  if (!store.started) return;
  lastRun = blockStoreStats();
  if (swapping()) host::closeFile(store.swap);
  releaseMemory();
  store = Store{};
}

BlockStoreStats blockStoreStats() {
  BlockStoreStats s{};
  s.started = store.started;
  s.blocks = store.blocks;
  uint32_t older = store.windowBase - 1;  // the handles that left the working space
  s.workingBlocks = store.blocks - older;
  uint32_t extended = store.extendedStretches * store.window;
  s.extendedBlocks = extended < older ? extended : older;
  s.diskBlocks = older - s.extendedBlocks;
  s.windowFrames = store.window;
  s.workingBytes = store.workingBytes;
  s.extendedBytes = store.extendedBytes;
  s.swapOpen = swapping();
  return s;
}

BlockStoreStats lastRunStats() { return lastRun; }

}  // namespace ndxbuild
