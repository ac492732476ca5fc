#include "ndxbuild/block_store.h"

#include <unistd.h>

#include <new>

#include "host/dos_error.h"
#include "host/file.h"

namespace ndxbuild {
namespace {

struct Store {
  bool started = false;
  std::string swapDirectory = ".";
  unsigned mediaMask = 0;
  unsigned char* working = nullptr;
  uint64_t workingBytes = 0;
  uint32_t blockSize = 0;      // fixed by the first allocate
  uint32_t frames = 0;         // whole blocks the working space holds
  uint32_t resident = 0;       // handles 1..resident live in the working space
  uint32_t blocks = 0;         // handles given out
  host::File swap;
  uint32_t staged = 0;         // the swap block in the last frame, 0 for none
  bool stagedDirty = false;
};

Store store;

unsigned char* frame(uint32_t index) { return store.working + uint64_t{index} * store.blockSize; }

int64_t swapOffset(uint32_t handle) { return int64_t{handle - store.resident - 1} * store.blockSize; }

bool writeBackStaged() {
  if (store.staged == 0 || !store.stagedDirty) return true;
  if (host::writeAt(store.swap, swapOffset(store.staged), frame(store.resident), store.blockSize) != host::kOk) {
    return false;
  }
  store.stagedDirty = false;
  return true;
}

}  // namespace

void setSwapDirectory(const std::string& hostDirectory) { store.swapDirectory = hostDirectory; }

bool start(unsigned minParagraphs, unsigned maxParagraphs, unsigned mediaMask) {
  if (store.started || maxParagraphs < minParagraphs) return false;
  std::string directory = store.swapDirectory;
  store = Store{};
  store.swapDirectory = directory;
  store.mediaMask = mediaMask;
  store.workingBytes = uint64_t{maxParagraphs} * 16;
  if (store.workingBytes > 0) {
    store.working = new (std::nothrow) unsigned char[store.workingBytes];
    if (store.working == nullptr) return false;
  }
  if (mediaMask & kMediaDisk) {
    std::string path = directory + "/NDXBUILD." + std::to_string(::getpid()) + ".SWP";
    if (host::createHostFile(store.swap, path) != host::kOk) {
      delete[] store.working;
      store.working = nullptr;
      return false;
    }
    host::removeHostFile(path);  // the open handle keeps it; no crash can leave it behind
  }
  store.started = true;
  return true;
}

uint32_t allocate(uint32_t size) {
  if (!store.started || size == 0) return 0;
  if (store.blockSize == 0) {
    store.blockSize = size;
    store.frames = static_cast<uint32_t>(store.workingBytes / size);
    // With a swap file one frame is kept for working on swapped blocks.
    bool swap = host::isOpen(store.swap);
    store.resident = swap ? (store.frames > 0 ? store.frames - 1 : 0) : store.frames;
    if (swap && store.frames == 0) return 0;
  }
  if (size != store.blockSize) return 0;
  if (store.blocks >= store.resident && !host::isOpen(store.swap)) return 0;
  if (store.blocks == UINT32_MAX) return 0;
  return ++store.blocks;
}

unsigned char* load(uint32_t handle, bool forWriting) {
  if (!store.started || handle == 0 || handle > store.blocks) return nullptr;
  if (handle <= store.resident) return frame(handle - 1);
  if (handle != store.staged) {
    if (!writeBackStaged()) return nullptr;
    store.staged = 0;
    if (!forWriting) {
      size_t got = 0;
      if (host::readAt(store.swap, swapOffset(handle), frame(store.resident), store.blockSize, got) != host::kOk ||
          got != store.blockSize) {
        return nullptr;
      }
    }
    store.staged = handle;
  }
  if (forWriting) store.stagedDirty = true;
  return frame(store.resident);
}

void end() {
  if (!store.started) return;
  if (host::isOpen(store.swap)) host::closeFile(store.swap);
  delete[] store.working;
  std::string directory = store.swapDirectory;
  store = Store{};
  store.swapDirectory = directory;
}

BlockStoreStats blockStoreStats() {
  return BlockStoreStats{store.started, store.blocks, store.resident, store.workingBytes, host::isOpen(store.swap)};
}

}  // namespace ndxbuild
