// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One run of the builder: what it holds from its first stage to its last,
// owned by runNdxbuild, which hands each stage the parts it uses. Each member
// gives back what it holds as the run ends, however it ends.
#include <cstddef>
#include <cstdint>

#include "ndxbuild/block_store.h"
#include "ndxbuild/buckets.h"
#include "ndxbuild/console.h"
#include "ndxbuild/sort_emit.h"
#include "ndxbuild/transfer.h"

namespace ndxbuild {

struct Run {
  explicit Run(BlockStoreSeams storeSeams = {}, size_t sortMemoryLimit = SIZE_MAX,
               Console lines = standardOutput(), size_t ioSize = kIoBufferSize)
      : console(lines), store(storeSeams), transfer(lines, ioSize), sort(sortMemoryLimit) {}

  Console console;
  BlockStore store;
  Transfer transfer;
  BucketSet buckets;
  SortList sort;
};

}  // namespace ndxbuild
