#include "ndxbuild/block_store.h"

#include <new>

#include "host/file.h"

namespace ndxbuild {
namespace {

struct Store {
  bool started = false;
  bool diskAllowed = false;  // blocks may go to a swap file
  std::string swapDirectory = ".";
  unsigned char* working = nullptr;
  uint64_t workingBytes = 0;
  uint32_t blockSize = 0;   // fixed by the first allocate
  uint32_t frames = 0;      // whole blocks the working space holds
  uint32_t window = 0;      // frames of the window (all of them without a swap file)
  uint32_t windowBase = 1;  // the handle in the window's first frame
  uint32_t blocks = 0;      // handles given out
  host::File swap;
  uint32_t staged = 0;      // the older block in the last frame, 0 for none
  bool stagedDirty = false;
};

Store store;

bool swapping() { return host::isOpen(store.swap); }
unsigned char* frame(uint32_t index) { return store.working + uint64_t{index} * store.blockSize; }
int64_t swapOffset(uint32_t handle) { return int64_t{handle - 1} * store.blockSize; }
bool inWindow(uint32_t handle) { return handle >= store.windowBase && handle - store.windowBase < store.window; }

bool writeBackStaged() {
  if (store.staged == 0 || !store.stagedDirty) return true;
  if (host::writeAt(store.swap, swapOffset(store.staged), frame(store.window), store.blockSize) != host::kOk) {
    return false;
  }
  store.stagedDirty = false;
  return true;
}

// Writes the window's blocks to the swap file and starts it afresh at `base`.
bool moveWindow(uint32_t base) {
  uint32_t used = store.blocks - store.windowBase + 1;
  if (used > store.window) used = store.window;
  if (host::writeAt(store.swap, swapOffset(store.windowBase), frame(0), uint64_t{used} * store.blockSize) !=
      host::kOk) {
    return false;
  }
  store.windowBase = base;
  return true;
}

// Makes the swap file when the first block must leave the working space, so
// a database whose blocks fit in memory never needs the folder to be writable.
bool openSwap() {
  if (swapping()) return true;
  return host::createScratchFile(store.swap, store.swapDirectory, "NDXBUILD", ".SWP") == host::kOk;
}

}  // namespace

void setSwapDirectory(const std::string& hostDirectory) { store.swapDirectory = hostDirectory; }

bool start(unsigned minParagraphs, unsigned maxParagraphs, unsigned mediaMask) {
  if (store.started || maxParagraphs < minParagraphs) return false;
  std::string directory = store.swapDirectory;
  store = Store{};
  store.swapDirectory = directory;
  store.diskAllowed = (mediaMask & kMediaDisk) != 0;
  store.workingBytes = uint64_t{maxParagraphs} * 16;
  if (store.workingBytes > 0) {
    store.working = new (std::nothrow) unsigned char[store.workingBytes];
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
    // With a swap file one frame is kept for older blocks worked on.
    store.window = store.diskAllowed ? (store.frames > 0 ? store.frames - 1 : 0) : store.frames;
  }
  if (size != store.blockSize || store.blocks == UINT32_MAX || store.window == 0) return 0;
  uint32_t handle = store.blocks + 1;
  if (!inWindow(handle)) {
    if (!store.diskAllowed || !openSwap() || !moveWindow(handle)) return 0;
  }
  store.blocks = handle;
  return handle;
}

unsigned char* load(uint32_t handle, bool forWriting) {
  if (!store.started || handle == 0 || handle > store.blocks) return nullptr;
  if (inWindow(handle)) return frame(handle - store.windowBase);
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
  if (swapping()) host::closeFile(store.swap);
  delete[] store.working;
  std::string directory = store.swapDirectory;
  store = Store{};
  store.swapDirectory = directory;
}

BlockStoreStats blockStoreStats() {
  return BlockStoreStats{store.started, store.blocks, store.window, store.workingBytes, swapping()};
}

}  // namespace ndxbuild
