// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One run of the builder: what it holds from its first stage to its last,
// owned by runNdxbuild and handed to the stages. Each member gives back what
// it holds as the run ends; a fatal end (ndxbuild/fatal.h) ends the store and
// drops the unfinished index itself, as the process ends right after.
#include <cstddef>
#include <cstdint>

#include "ndxbuild/block_store.h"
#include "ndxbuild/buckets.h"
#include "ndxbuild/sort_emit.h"
#include "ndxbuild/transfer.h"

namespace ndxbuild {

struct Run {
  explicit Run(BlockStoreSeams storeSeams = {}, size_t sortMemoryLimit = SIZE_MAX)
      : store(storeSeams), sort(sortMemoryLimit) {}

  BlockStore store;
  Transfer transfer;
  BucketSet buckets;
  SortList sort;
};

}  // namespace ndxbuild
