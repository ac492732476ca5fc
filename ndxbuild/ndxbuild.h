// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// NDXBUILD: reads wp.sys from the WP directory given as the one argument and
// writes the sorted callsign index wp_sys.ndx beside it.
//
// Exit statuses: 1 after a complete run; 0 for the usage text and every fatal
// end; 255 when the block store cannot start.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/bbs_profile.h"
#include "formats/record_layout.h"
#include "ndxbuild/block_store.h"
#include "ndxbuild/console.h"
#include "ndxbuild/transfer.h"

namespace ndxbuild {

// The longest argument the 260-byte path buffers take with "\WP_SYS.NDX".
constexpr unsigned kMaxArgument = 248;

// Test seams of a whole run, for the tests and the benchmark that run the
// builder in their own process; the program runs with the defaults.
struct RunSeams {
  BlockStoreSeams store;              // the block store's extended budget and allocator
  size_t sortMemoryLimit = SIZE_MAX;  // the sort's memory (ndxbuild/sort_emit.h)
  // When set, where the store held its blocks as a complete run ended it.
  BlockStoreStats* storeStats = nullptr;
};

// The program: its command line, its lines on standard output, its exit
// status returned. With the BBS profile of this build (formats::ownBbsProfile),
// or the one given.
int runNdxbuild(int argc, char** argv, const RunSeams& seams = {});
int runNdxbuild(int argc, char** argv, const formats::BbsProfile& profile, const RunSeams& seams = {});

// What a program that runs the builder inside it may decide for the run.
struct CallerChoices {
  // When set, the index goes here whole instead of to wp_sys.ndx, which
  // stays as it is.
  std::string* inMemory = nullptr;
  // When set, wp.sys is read in this layout rather than told from the files
  // again, so that the index names the records as the caller reads them.
  const formats::RecordLayout* layout = nullptr;
  // The bytes of each read of wp.sys and write of the index: the builder's
  // own 16,384 unless the caller, making the index inside itself, takes more
  // (never fewer: a smaller size is taken as 16,384).
  size_t ioSize = kIoBufferSize;
};

// One run for the WP directory `argument` (the program's first argument),
// banner to closing line on `console`, inside any program: returns the exit
// status the program would give. Everything it takes is given back, however
// it ends.
int buildIndex(const std::string& argument, const formats::BbsProfile& profile, const Console& console,
               const RunSeams& seams = {}, const CallerChoices& choices = {});

}  // namespace ndxbuild
