#pragma once
// A small paged store of fixed blocks named by 32-bit handles (0 names none).
// Its working space in memory is at most the budget given to start(); blocks
// that must leave it go to extended memory (memory of the process held apart
// from the working space) while the media mask allows it and its budget
// lasts, and only then to a swap file in the swap folder, made when the first
// block needs it as a scratch file of the host layer, so it never outlives the
// process. When neither can take a block the store is full. Expanded memory
// does not exist here and is skipped.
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

namespace ndxbuild {

constexpr unsigned kMediaExpanded = 1;
constexpr unsigned kMediaExtended = 2;
constexpr unsigned kMediaDisk = 4;

// The most extended memory a store takes for its blocks.
constexpr uint64_t kExtendedBudget = uint64_t{256} << 20;

// Where the swap file goes; set before start().
void setSwapDirectory(const std::string& hostDirectory);

// Begins the store with a working space of at most maxParagraphs * 16 bytes.
// False when the store cannot begin.
bool start(unsigned minParagraphs, unsigned maxParagraphs, unsigned mediaMask);
// A new block of `size` bytes (all blocks must have one size); 0 when full.
uint32_t allocate(uint32_t size);
// The block's bytes, valid until the next store call; null when it cannot be
// made available. For writing, the caller fills the whole block.
unsigned char* load(uint32_t handle, bool forWriting);
// Releases everything the store holds. Does nothing when it has not started.
void end();

struct BlockStoreStats {
  bool started;
  uint32_t blocks;           // handles given out
  uint32_t workingBlocks;    // of them, held in the working space
  uint32_t extendedBlocks;   // in extended memory
  uint32_t diskBlocks;       // in the swap file
  uint32_t windowFrames;     // frames that hold the newest blocks
  uint64_t workingBytes;     // the working space
  uint64_t extendedBytes;    // extended memory held
  bool swapOpen;
};
BlockStoreStats blockStoreStats();
// The figures as they stood when the store last ended; for the benchmark,
// which sees a whole run only after it.
BlockStoreStats lastRunStats();

// Test seams; the programs never call them. The extended budget of the
// stores started from now on (kExtendedBudget restores it), and the
// allocator of the store's memory, the working space and the piece of
// extended memory (null restores malloc and the host; what it gives is
// released with free), to fail it.
void setExtendedBudget(uint64_t bytes);
using StoreAllocator = void* (*)(size_t bytes);
void setStoreAllocator(StoreAllocator allocator);

}  // namespace ndxbuild
