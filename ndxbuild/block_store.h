#pragma once
// A small paged store of fixed blocks named by 32-bit handles (0 names none).
// Its working space in memory is at most the budget given to start(); blocks
// beyond it go to a swap file in the swap folder, made when the first block
// must leave the working space as a scratch file of the host layer, so it never
// outlives the process. A swap file that cannot be made leaves the store full.
//
// Implementation details: the working space holds as many whole blocks as fit
// (frames). Without the disk medium, handles 1..frames live there and no more
// are given out. With it, block h belongs at (h - 1) * blockSize in the swap file;
// all frames but the last form a window over the newest handles, whose blocks
// stay in memory until the window moves on and are then written in one
// transfer; the last frame holds an older block while it is worked on, and is
// written back before another block takes it.
#include <cstdint>
#include <string>

namespace ndxbuild {

constexpr unsigned kMediaExpanded = 1;
constexpr unsigned kMediaExtended = 2;
constexpr unsigned kMediaDisk = 4;

// Where the swap file goes; set before start().
void setSwapDirectory(const std::string& hostDirectory);

// Begins the store with a working space of at most maxParagraphs * 16 bytes.
// Only the disk medium exists here. False when the store cannot begin.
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
  uint32_t windowFrames;     // frames that hold the newest blocks
  uint64_t workingBytes;     // memory the store holds
  bool swapOpen;
};
BlockStoreStats blockStoreStats();

}  // namespace ndxbuild
