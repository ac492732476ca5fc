// SPDX-License-Identifier: GPL-2.0-or-later
#include "ndxbuild/progress.h"

#include <cstddef>
#include <string_view>

#include "host/console.h"

namespace ndxbuild {
namespace {

// Writes `value` right-aligned in `width` columns (wider when it needs more)
// at out[at], as %*ld does for a count that is never negative; returns the new end.
size_t putRightAligned(char* out, size_t at, unsigned long value, size_t width) {
  char digits[24];
  char* p = digits + sizeof digits;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  size_t length = static_cast<size_t>(digits + sizeof digits - p);
  for (size_t pad = length; pad < width; ++pad) out[at++] = ' ';
  for (; p < digits + sizeof digits; ++p) out[at++] = *p;
  return at;
}

}  // namespace

void printRecordsLine(const Console& console, int32_t records, char end) {
  char line[48] = "Records ";
  size_t at = putRightAligned(line, 8, static_cast<unsigned long>(records), 8);
  line[at++] = end;
  say(console, std::string_view(line, at));
}

void printSortingLine(const Console& console, char letter, long progress) {
  char line[48] = "\rSorting ";
  size_t at = 9;
  line[at++] = letter;
  line[at++] = ' ';
  at = putRightAligned(line, at, static_cast<unsigned long>(progress), 6);
  line[at++] = ' ';
  say(console, std::string_view(line, at));
}

}  // namespace ndxbuild
