// SPDX-License-Identifier: GPL-2.0-or-later
// The index key of a callsign field and the bucket its first byte picks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formats/index_entry.h"
#include "ndxbuild/buckets.h"
#include "ndxbuild/run.h"
#include "ndxbuild/tests/bucket_entries.h"
#include "tests/test_support.h"

namespace {

std::string keyOf(const std::string& field7) {
  unsigned char field[7] = {};
  std::memcpy(field, field7.data(), field7.size() < 7 ? field7.size() : 7);
  unsigned char key[formats::kKeySize];
  std::memset(key, 0xEE, sizeof key);
  formats::makeKey(key, field);
  return std::string(reinterpret_cast<char*>(key), sizeof key);
}

TEST(Key, FirstSixBytesCutAtNulAndZeroFilled) {
  using std::string;
  struct Case {
    string field;
    string key;
  } cases[] = {
      {string("Q1AB\0\0\0", 7), string("Q1AB\0\0", 6)},
      {"QA1ABCD", "QA1ABC"},
      {"QA1ABCE", "QA1ABC"},
      {string("QA1ABC\0", 7), "QA1ABC"},
      {string("Q1\0XYZW", 7), string("Q1\0\0\0\0", 6)},
      {string("\0Q1ABCD", 7), string(6, '\0')},
      {string("q1ab\0\0\0", 7), string("q1ab\0\0", 6)},
      {string(" Q1 \0\0\0", 7), string(" Q1 \0\0", 6)},
      {string("\x80\xff\x01\0\x01\x01\x01", 7), string("\x80\xff\x01\0\0\0", 6)},
  };
  for (const Case& c : cases) EXPECT_EQ(keyOf(c.field), c.key);
}

// Every placement of NULs among bytes that trip word-at-a-time tricks (0x01
// behind a NUL, 0x80 and 0xFF) against the plain byte-by-byte rule.
TEST(Key, AgreesWithTheByteRuleForAllPatterns) {
  const unsigned char alphabet[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 'A'};
  unsigned char field[7] = {0, 0, 0, 0, 0, 0, 0x01};
  int digits[6] = {};
  for (int n = 0; n < 6 * 6 * 6 * 6 * 6 * 6; ++n) {
    int v = n;
    for (int i = 0; i < 6; ++i, v /= 6) digits[i] = v % 6;
    for (int i = 0; i < 6; ++i) field[i] = alphabet[digits[i]];
    unsigned char expected[6] = {};
    for (int i = 0; i < 6 && field[i] != 0; ++i) expected[i] = field[i];
    unsigned char key[6];
    formats::makeKey(key, field);
    ASSERT_EQ(std::memcmp(key, expected, 6), 0) << "pattern " << n;
  }
}

class RouteTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ndxbuild::createBuckets(run.buckets)); }

  ndxbuild::LetterBucket* bucket(int letter) {
    for (ndxbuild::LetterBucket* b = run.buckets.first; b != nullptr; b = b->next) {
      if (b->letter == letter) return b;
    }
    return nullptr;
  }
  ndxbuild::Run run;
};

TEST_F(RouteTest, ChainOrder) {
  std::string letters;
  for (ndxbuild::LetterBucket* b = run.buckets.first; b != nullptr; b = b->next) {
    letters.push_back(static_cast<char>(b->letter));
    EXPECT_EQ(b->count, 0);
    EXPECT_EQ(b->spillHead, 0u);
  }
  EXPECT_EQ(letters, "0ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

// Every first byte: its bucket (case folded, 0x80 and up with the digits), or
// no bucket and a "does not fit" line; the stored key keeps its case.
TEST_F(RouteTest, EveryFirstByte) {
  std::string expectedOut;
  wptest::StdoutCapture capture;
  for (int byte = 0; byte < 256; ++byte) {
    int target;
    if (byte <= 0x39 || byte >= 0x80) {
      target = '0';
    } else if (byte >= 'A' && byte <= 'Z') {
      target = byte;
    } else if (byte >= 'a' && byte <= 'z') {
      target = byte - 32;
    } else {
      target = 0;  // 0x3A-0x40, 0x5B-0x60, 0x7B-0x7F
    }
    formats::IndexEntry e{{static_cast<unsigned char>(byte), 'Q', 'Q', 'X', 0, 0}, byte};
    ndxbuild::LetterBucket* b = target != 0 ? bucket(target) : nullptr;
    int before = b != nullptr ? b->count : 0;
    bool stored = ndxtest::routeEntry(run, e);
    ASSERT_EQ(stored, target != 0) << "byte " << byte;
    if (b == nullptr) {
      expectedOut += std::string("  ") + static_cast<char>(byte) + "QQX does not fit\n";
      continue;
    }
    ASSERT_EQ(b->count, before + 1) << "byte " << byte;
    EXPECT_EQ(std::memcmp(b->entries[before].key, e.key, 6), 0);
    EXPECT_EQ(b->entries[before].recordNumber, byte);
  }
  std::string out = capture.take();
  EXPECT_EQ(out, expectedOut);
  int total = 0;
  for (ndxbuild::LetterBucket* b = run.buckets.first; b != nullptr; b = b->next) total += b->count;
  EXPECT_EQ(total, 256 - 7 - 6 - 5);
  EXPECT_EQ(bucket('0')->count, 0x3A + 0x80);
  EXPECT_EQ(bucket('K')->count, 2);
}

TEST_F(RouteTest, DoesNotFitLineShowsTheKeyRightAligned) {
  struct Case {
    std::string key;
    const char* line;
  } cases[] = {
      {std::string(":\0\0\0\0\0", 6), "     : does not fit\n"},
      {std::string("[AB\0\0\0", 6), "   [AB does not fit\n"},
      {"?ABCDE", "?ABCDE does not fit\n"},
      {std::string("`\x01\xe9\0\0\0", 6), "   `\x01\xe9 does not fit\n"},
      {std::string("\x7f\0\0\0\0\0", 6), "     \x7f does not fit\n"},
  };
  for (const Case& c : cases) {
    formats::IndexEntry e{};
    std::memcpy(e.key, c.key.data(), 6);
    wptest::StdoutCapture capture;
    EXPECT_FALSE(ndxtest::routeEntry(run, e));
    EXPECT_EQ(capture.take(), c.line);
  }
}

}  // namespace
