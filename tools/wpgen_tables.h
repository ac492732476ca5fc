// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The generator's word lists: callsign prefixes with rough on-air weights, the
// countries they belong to (hierarchical-address parts, postal-code shape,
// towns) and operators' first names. Lists inside one text are "|"-separated.
#include <cstddef>

namespace wpgen {

enum class ZipShape {
  kDigits4,        // 1234
  kDigits5,        // 12345
  kDigits6,        // 123456
  kOutwardInward,  // AB12 3CD
  kDashed7,        // 123-4567
  kLetterDigit,    // A1A 1A1
  kDigits4Letters, // 1234 AB
  kSplit5,         // 123 45
  kLetter4Letters, // C1234ABC
  kDashed8,        // 12345-678, all nine bytes of the field
};

struct Country {
  const char* code;       // three letters, as in a home BBS address
  const char* continent;  // the address's last part
  const char* regions;    // "#..." parts, "|"-separated
  const char* towns;      // QTHs, "|"-separated
  ZipShape zip;
  int names;              // index into firstNames()
};

// A callsign prefix: `head`, then (when secondLow is not 0) one letter from
// secondLow to secondHigh. Weights are per mille, roughly as heard on the air.
struct Prefix {
  const char* head;
  char secondLow;
  char secondHigh;
  int weight;
  int country;  // index into countries()
};

const Country* countries();
size_t countryCount();
const Prefix* prefixes();
size_t prefixCount();
// Groups of operators' first names by language, "|"-separated; a few hold
// CP437 letters above 0x7F, a few are 12 or 13 characters long.
const char* const* firstNames();
size_t nameGroupCount();

}  // namespace wpgen
