// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Little-endian fields, encoded and decoded byte by byte.
#include <cstddef>
#include <cstdint>

namespace formats {

inline int32_t decodeInt32(const unsigned char* p) {
  uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(v);
}

// REQUIRES: p has room for 4 bytes
inline void encodeInt32(unsigned char* p, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// A signed time of `width` bytes, 4 or 8.
inline int64_t decodeTime(const unsigned char* p, size_t width) {
  if (width != 8) return decodeInt32(p);
  uint64_t v = 0;
  for (size_t i = 0; i < 8; ++i) v |= uint64_t{p[i]} << (8 * i);
  return static_cast<int64_t>(v);
}

// REQUIRES: p has room for `width` bytes (4 or 8); with 4, value fits 32 bits
inline void encodeTime(unsigned char* p, size_t width, int64_t value) {
  if (width != 8) {
    encodeInt32(p, static_cast<int32_t>(value));
    return;
  }
  uint64_t v = static_cast<uint64_t>(value);
  for (size_t i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace formats
