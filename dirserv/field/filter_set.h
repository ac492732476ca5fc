// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The quick filters of many searches (search_filter.h) tried together, in one
// pass over the records. Each distinct test (a text in its window, or the
// first bytes of a zip or home BBS) is a slot; a record comes out with the
// slots it passes, and nearly every record passes none. The tests of one
// window share its bytes, loaded and folded once per record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dirserv/field/search_filter.h"

namespace dirserv {

struct FilterSet {
  struct Text {
    unsigned char first = 0, second = 0;  // folded; `second` when `pair`
    bool pair = false;
    size_t slot = 0;
  };
  // What is looked for in one window of the record, each once.
  struct Window {
    size_t offset = 0;
    size_t chunks = 0;  // of 16 bytes: 1, 2 or 3
    std::vector<Text> texts;
  };
  struct Start {
    SearchFilter filter;  // kStart
    size_t slot = 0;
  };
  std::vector<Window> windows;
  std::vector<Start> starts;
  bool all = false;           // a filter passes every record
  std::vector<size_t> slots;  // of each filter given, in order (0 for kAll)
};

// The bit of a slot in a record's answer; slots from 63 on share the last.
inline uint64_t slotBit(size_t slot) { return uint64_t{1} << (slot < 63 ? slot : 63); }

// REQUIRES: the filters are of one layout
FilterSet makeFilterSet(const std::vector<SearchFilter>& filters);

// Which of `count` records of `recordSize` bytes back to back at `records`
// any filter of `set` passes (as lanes::filterPasses does): their numbers go
// to `out` and the bits of the slots they pass to `passed`, in order; returns
// how many. A set with a kAll filter passes every record with every bit.
// REQUIRES: `out` and `passed` have room for `count` numbers; the records
// are of the filters' layout
// With `wide`, the common sets take 32-byte compares (AVX2), which give the
// same answers in fewer steps; only where wideSiftAvailable().
size_t sift(const FilterSet& set, const unsigned char* records, size_t count, size_t recordSize, uint32_t* out,
            uint64_t* passed, bool wide);
bool wideSiftAvailable();

}  // namespace dirserv
