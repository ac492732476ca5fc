// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Fixed-width text fields: the text runs from the field's first byte up to its
// first NUL, or over the whole field when it holds none.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace formats {

// Compatibility: the BBS leaves older text behind the NUL; only up to it counts.
inline std::string_view fieldText(const unsigned char* field, size_t width) {
  const void* nul = std::memchr(field, 0, width);
  size_t n = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - field) : width;
  return std::string_view(reinterpret_cast<const char*>(field), n);
}

// Writes `text` to the start of the field and one NUL behind it when it is
// shorter; the bytes after that NUL are left as they are.
// REQUIRES: text.size() <= width
inline void putFieldText(unsigned char* field, size_t width, std::string_view text) {
  std::memcpy(field, text.data(), text.size());
  if (text.size() < width) field[text.size()] = 0;
}

// The first kWidth bytes of a field as they hold its text, byte i in bits 8i
// to 8i + 7, every byte from the first NUL on 0. Works on the bytes at once,
// without a branch per byte: the index builder takes the key of every record
// of the database (index_entry.h), and its mix of six-character and shorter
// callsigns would mispredict one.
template <size_t kWidth>
inline uint64_t textBits(const unsigned char* field) {
  static_assert(kWidth >= 1 && kWidth <= 8);
  uint64_t v = 0;
  for (size_t i = 0; i < kWidth; ++i) v |= uint64_t{field[i]} << (8 * i);
  constexpr uint64_t kLows = ~uint64_t{0} / 0xFF >> (8 * (8 - kWidth)), kHighs = kLows << 7;
  // The lowest set bit of `zeros` marks the first NUL byte exactly (a borrow
  // runs only upwards). With no NUL it is none, and (0 >> 7) - 1 keeps every
  // byte.
  uint64_t zeros = (v - kLows) & ~v & kHighs;
  uint64_t firstZero = zeros & (~zeros + 1);
  return v & ((firstZero >> 7) - 1);
}

// The same bytes as a number in text order, byte 0 the most significant: the
// numbers of two fields compare as their texts (cut to kWidth bytes) do.
template <size_t kWidth>
inline uint64_t textOrderNumber(const unsigned char* field) {
  const uint64_t bits = textBits<kWidth>(field);
  uint64_t number = 0;
  for (size_t i = 0; i < kWidth; ++i) number = number << 8 | ((bits >> (8 * i)) & 0xFF);
  return number;
}

}  // namespace formats
