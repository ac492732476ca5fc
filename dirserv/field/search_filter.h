// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A quick test that every record of wp.sys meets before the matching rule of
// its search (field_search.h). It may pass a record the rule then rejects
// (bytes behind the NUL, letters folded loosely), but never turns away one the
// rule takes, so a search answers exactly what the rule alone would; it only
// spares the rule nearly every record.
//
// Implementation details: a byte folds as byte | 0x20, which maps A to Z onto
// a to z as the rule's folding does (and a few other bytes onto each other,
// which only passes more). A text search looks for the rarest pair of bytes
// of its text (by a rough table of letters; or its one byte) in a window of
// 16, 32 or 48 bytes from the field's start, a little wider than the field
// (13, 31 or 41 bytes) and still inside the record in both layouts, 16 bytes
// at a time (filter_lanes.h). The pass over wp.sys tries the filters of all
// searches together (filter_set.h).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dirserv/field/field_search.h"
#include "formats/record_layout.h"

namespace dirserv {

struct SearchFilter {
  enum class Kind { kAll, kByte, kPair, kStart };
  Kind kind = Kind::kAll;
  size_t offset = 0;        // the field's first byte in the record
  size_t window = 0;        // kByte, kPair: 16, 32 or 48
  unsigned char first = 0;  // kByte: the text's byte; kPair: the first of its rarest pair; folded
  unsigned char second = 0; // kPair: the second, folded
  uint64_t startMask = 0;   // kStart: the first bytes of the field compared...
  uint64_t startValue = 0;  // ... with these, folded (both as bytes in memory)
};

// The filter of a search over records of `layout`.
SearchFilter makeSearchFilter(const FieldSearch& search, const formats::WpLayout& layout);

}  // namespace dirserv
