// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The builder's progress lines, printed without printf: "Records %8ld" comes
// every 100 records and "\rSorting %c %6ld " once for every block, so on a
// large database printf would be the stages' main cost after their work.
// Compatibility: both lines byte for byte, and how often they come; the
// operators' screens and logs show them.
#include <cstdint>

#include "ndxbuild/console.h"

namespace ndxbuild {

// "Records %8ld" followed by `end` ('\r' or '\n').
void printRecordsLine(const Console& console, int32_t records, char end);
// "\rSorting %c %6ld ".
void printSortingLine(const Console& console, char letter, long progress);

}  // namespace ndxbuild
