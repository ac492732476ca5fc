// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/ascii.h"

#include <gtest/gtest.h>

namespace formats {
namespace {

TEST(Ascii, OnlyTheTwentySixLettersChangeCase) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool small = b >= 'a' && b <= 'z';
    const bool capital = b >= 'A' && b <= 'Z';
    EXPECT_EQ(asciiUpper(c), small ? static_cast<char>(b - 32) : c) << b;
    EXPECT_EQ(asciiLower(c), capital ? static_cast<char>(b + 32) : c) << b;
  }
  EXPECT_EQ(upperCasedAscii("qx1abc-5 \xe9t\xe9"), "QX1ABC-5 \xe9T\xe9");
}

TEST(Ascii, EqualIgnoringCaseKeepsLengthAndOtherBytes) {
  EXPECT_TRUE(equalIgnoringAsciiCase("Mail.In", "MAIL.IN"));
  EXPECT_FALSE(equalIgnoringAsciiCase("MAIL.IN", "MAIL.IN "));
  EXPECT_FALSE(equalIgnoringAsciiCase("\xe9", "\xc9"));  // 8-bit letters are not folded
  EXPECT_FALSE(equalIgnoringAsciiCase("[", "{"));        // nor what lies 32 apart outside the letters
}

}  // namespace
}  // namespace formats
