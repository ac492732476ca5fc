// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The builder's block store: fixed blocks named by 32-bit handles (0 names
// none), where the buckets put their full groups of 200 entries.
//
// Why it exists: the builder was made for machines whose working memory was
// one 64 KB segment, so a database larger than that could only be indexed by
// letting the older groups leave it, to extended memory while there was any
// and then to a swap file on disk. The store keeps that shape: its working
// space is at most the budget given to start() (the builder gives 65,280
// bytes), blocks that must leave it go to extended memory (memory of the
// process held apart from the working space) while the media mask allows it
// and its budget lasts, and only then to a swap file in the swap folder, made
// when the first block needs it as a scratch file of the host layer, so it
// never outlives the process. Expanded memory does not exist here and is
// skipped. Its two ways of failing are the builder's: a store that cannot
// start ends the run with "Could not initialize virtual memory manager." and
// exit status 255, a block it cannot give back with "Unable to load block"
// (ndxbuild/fatal.h), and a store with no room left is "Out of memory".
//
// Implementation details: the working space holds as many whole blocks as fit
// (frames). Without another medium, handles 1..frames live there and no more
// are given out. With one, all frames but the last form a window over the
// newest handles, whose blocks stay in the working space until the window
// moves on; then the window's blocks leave together, as one stretch: copied
// into extended memory, or written to the swap file in one transfer. The
// stretches in extended memory come first, one behind the other in one piece
// taken from the host when the first of them is needed, as large as the
// budget allows (the host backs it only as it is filled, in large pages where
// it can, which spares a first touch of every small page); once extended
// memory refuses a stretch, every later one goes to the disk. A block in
// extended memory is worked on where it lies; the last frame holds an older
// block of the disk while it is worked on, and is written back before another
// block takes it.
//
// The store's memory comes from malloc and the host, not from new, so that
// the builder's out-of-memory handler never ends a run the store can go on
// with: a working space that cannot be had is a store that cannot start,
// extended memory that cannot be had sends the stretches to the disk.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/file.h"

namespace ndxbuild {

// The media bits of start()'s mask beyond the working space (bit 1, expanded
// memory, names a medium this store does not have).
constexpr unsigned kMediaExtended = 2;
constexpr unsigned kMediaDisk = 4;

// The most extended memory a store takes for its blocks.
constexpr uint64_t kExtendedBudget = uint64_t{256} << 20;

// Test seams of a store; the programs use the defaults. The extended budget,
// and the allocator of the store's memory, the working space and the piece of
// extended memory (null: malloc and the host; what it gives is released with
// free), to fail it.
using StoreAllocator = void* (*)(size_t bytes);
struct BlockStoreSeams {
  uint64_t extendedBudget = kExtendedBudget;
  StoreAllocator allocator = nullptr;
};

// Where a store holds its blocks, for the tests and the benchmark.
struct BlockStoreStats {
  uint32_t blocks;           // handles given out
  uint32_t workingBlocks;    // of them, held in the working space
  uint32_t extendedBlocks;   // in extended memory
  uint32_t diskBlocks;       // in the swap file
  uint64_t workingBytes;     // the working space
  uint64_t extendedBytes;    // extended memory filled
  bool swapOpen;
};

class BlockStore {
 public:
  explicit BlockStore(BlockStoreSeams seams = {}) : seams_(seams) {}
  // Ends the store.
  ~BlockStore() { end(); }
  BlockStore(const BlockStore&) = delete;
  BlockStore& operator=(const BlockStore&) = delete;

  // Where the swap file goes (the current folder unless set); set before start().
  void setSwapDirectory(const std::string& hostDirectory) { swapDirectory_ = hostDirectory; }

  // Begins the store with a working space of maxParagraphs * 16 bytes, which
  // this host always has. False when the store cannot begin.
  // REQUIRES: the store has not begun, or has ended since.
  bool start(unsigned maxParagraphs, unsigned mediaMask);
  // A new block of `size` bytes; 0 when full.
  // REQUIRES: the store has begun; every block has the size of the first.
  uint32_t allocate(uint32_t size);
  // The block's bytes, valid until the next store call; null when they cannot
  // be made available. For writing, the caller fills the whole block.
  // REQUIRES: a handle allocate() gave since the store began.
  unsigned char* load(uint32_t handle, bool forWriting);
  // Releases everything the store holds; it may begin again. Does nothing
  // when it has not begun.
  void end();

  bool started() const { return s_.started; }
  BlockStoreStats stats() const;

 private:
  bool swapping() const { return host::isOpen(s_.swap); }
  unsigned char* frame(uint32_t index) const { return s_.working + uint64_t{index} * s_.blockSize; }
  bool inWindow(uint32_t handle) const { return handle >= s_.windowBase && handle - s_.windowBase < s_.window; }
  uint32_t stretchOf(uint32_t handle) const { return (handle - 1) / s_.window; }
  // At most the working space's 65,280 bytes: a size_t on every host.
  uint64_t stretchBytes() const { return uint64_t{s_.window} * s_.blockSize; }
  unsigned char* extendedBlock(uint32_t handle) const;
  int64_t swapOffset(uint32_t handle) const;
  bool writeBackStaged();
  bool takeExtended();
  bool windowToExtended();
  bool openSwap();
  bool moveWindow(uint32_t base);

  BlockStoreSeams seams_;
  std::string swapDirectory_ = ".";

  // Everything a started store holds; ending it starts this afresh.
  struct State {
    bool started = false;
    bool extendedAllowed = false;  // blocks may go to extended memory
    bool diskAllowed = false;      // blocks may go to a swap file
    unsigned char* working = nullptr;
    uint64_t workingBytes = 0;
    uint32_t blockSize = 0;   // fixed by the first allocate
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
    bool extendedRefused = false;  // it failed once: the rest goes to disk
    host::File swap;
    uint32_t staged = 0;  // the older block in the last frame, 0 for none
    bool stagedDirty = false;
  };
  State s_;
};

}  // namespace ndxbuild
