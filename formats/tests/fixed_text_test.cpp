// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/fixed_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "formats/index_entry.h"
#include "formats/record_layout.h"

namespace formats {
namespace {

// Every placement of NULs among bytes that trip word-at-a-time tricks (0x01
// behind a NUL, 0x7F, 0x80 and 0xFF), at the widths the programs take (the
// index key's six bytes, the server's seven of a whole callsign): the number
// holds the bytes before the first NUL, and orders as the texts do.
template <size_t kWidth>
void checkEveryPattern() {
  const unsigned char alphabet[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};
  constexpr int kLetters = sizeof alphabet;
  int patterns = 1;
  for (size_t i = 0; i < kWidth; ++i) patterns *= kLetters;
  unsigned char previous[8] = {};
  uint64_t previousNumber = 0;
  for (int n = 0; n < patterns; ++n) {
    unsigned char field[8] = {0, 0, 0, 0, 0, 0, 0, 0x01};  // a byte past the field that must not count
    for (size_t i = 0, v = size_t(n); i < kWidth; ++i, v /= kLetters) field[i] = alphabet[v % kLetters];
    const std::string_view text = fieldText(field, kWidth);
    uint64_t bits = 0, number = 0;
    for (size_t i = 0; i < kWidth; ++i) {
      const unsigned char byte = i < text.size() ? field[i] : 0;
      bits |= uint64_t{byte} << (8 * i);
      number = number << 8 | byte;
    }
    ASSERT_EQ(textBits<kWidth>(field), bits) << "width " << kWidth << " pattern " << n;
    ASSERT_EQ(textOrderNumber<kWidth>(field), number) << "width " << kWidth << " pattern " << n;
    if (n > 0) {
      const int order = compareTexts(fieldText(previous, kWidth), text);
      ASSERT_EQ(previousNumber < number, order < 0) << "width " << kWidth << " pattern " << n;
      ASSERT_EQ(previousNumber == number, order == 0) << "width " << kWidth << " pattern " << n;
    }
    std::memcpy(previous, field, sizeof previous);
    previousNumber = number;
  }
}

TEST(FixedText, NumbersHoldTheTextAndOrderAsItDoes) {
  checkEveryPattern<kKeySize>();
  checkEveryPattern<kWpCallsignWidth>();
}

}  // namespace
}  // namespace formats
