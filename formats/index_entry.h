// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// IndexEntry: one entry of wp_sys.ndx, 10 bytes, back to back from offset 0.
//
//  offset width  field
//    0      6    key           the callsign's first six bytes up to its first
//                              NUL; every byte from that NUL on is 0
//    6      4    recordNumber  int32 LE, the WpRecord's number in wp.sys
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "formats/ascii.h"
#include "formats/endian.h"
#include "formats/fixed_text.h"

namespace formats {

// Compatibility: the index is read by every server built to this layout.
constexpr size_t kIndexEntrySize = 10;
constexpr size_t kKeySize = 6;

struct IndexEntry {
  unsigned char key[kKeySize];
  int32_t recordNumber;
};

// The 27 runs of the index, in file order: run 0 takes the first bytes 0x00 to
// 0x39 and 0x80 to 0xFF (at most '9' as a signed byte), runs 1 to 26 the
// letters 'A' to 'Z' with their lower-case ones. Other first bytes have none.
// Compatibility: indexes on disk keep this run order, and the server searches
// lower-case and high-byte keys run by run because older builders put them so.
constexpr int kRunCount = 27;
constexpr int kNoRun = -1;

inline int runOfFirstByte(unsigned char firstByte) {
  if (firstByte <= 0x39 || firstByte >= 0x80) return 0;
  firstByte = static_cast<unsigned char>(asciiUpper(static_cast<char>(firstByte)));
  if (firstByte >= 'A' && firstByte <= 'Z') return firstByte - 'A' + 1;
  return kNoRun;
}

// Keys of these first bytes sort in byte order where their run puts them, so
// an index of only such keys is one ascending sequence. The others (0x80 and
// up, lower-case letters) sort at the end of their run instead.
inline bool keepsRunsJoined(unsigned char firstByte) {
  return firstByte <= 0x39 || (firstByte >= 'A' && firstByte <= 'Z');
}

// The key of a callsign field (or of a key: its own six bytes) as a number:
// byte i of the key in bits 8i to 8i + 7 (fixed_text.h's textBits). The one
// encoder of the key: the builder, the server and the tools all take it so.
inline uint64_t keyBits(const unsigned char* callsign) { return textBits<kKeySize>(callsign); }

// The first byte of the key of `bits`, which picks its run.
inline unsigned char keyFirstByte(uint64_t bits) { return static_cast<unsigned char>(bits); }

// Writes the six bytes of the key of `bits`.
inline void putKey(unsigned char key[kKeySize], uint64_t bits) {
  for (size_t i = 0; i < kKeySize; ++i) key[i] = static_cast<unsigned char>(bits >> (8 * i));
}

// The six bytes of a key as a number in key order (compareKeys), the first
// byte most significant, for sorting; and the bytes of such a number. A key
// made by keyBits is cut and zero-filled already, so that its bytes are
// taken as they stand.
inline uint64_t keyOrderNumber(const unsigned char key[kKeySize]) {
  uint64_t number = 0;
  for (size_t i = 0; i < kKeySize; ++i) number = number << 8 | key[i];
  return number;
}
inline void putKeyOfOrderNumber(unsigned char key[kKeySize], uint64_t number) {
  for (size_t i = 0; i < kKeySize; ++i) key[i] = static_cast<unsigned char>(number >> (8 * (kKeySize - 1 - i)));
}

// The key of a callsign field: its first six bytes, cut at the first NUL and
// filled with zeros from there.
inline void makeKey(unsigned char key[kKeySize], const unsigned char* callsign) { putKey(key, keyBits(callsign)); }

inline std::string_view keyText(const IndexEntry& e) {
  const void* nul = std::memchr(e.key, 0, kKeySize);
  size_t n = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - e.key) : kKeySize;
  return std::string_view(reinterpret_cast<const char*>(e.key), n);
}

// Key order: unsigned bytes, first difference decides. Keys are zero-filled
// after their NUL, so comparing all six bytes is the same as comparing texts.
inline int compareKeys(const unsigned char* a, const unsigned char* b) { return std::memcmp(a, b, kKeySize); }

inline void encodeIndexEntry(unsigned char* out, const IndexEntry& e) {
  std::memcpy(out, e.key, kKeySize);
  encodeInt32(out + kKeySize, e.recordNumber);
}

inline IndexEntry decodeIndexEntry(const unsigned char* in) {
  IndexEntry e;
  std::memcpy(e.key, in, kKeySize);
  e.recordNumber = decodeInt32(in + kKeySize);
  return e;
}

// Compatibility: the index is sorted in this order, unsigned bytes.
// Text order of the server's searches: unsigned bytes, a text that is the
// beginning of a longer one sorts first. <0, 0 or >0.
inline int compareTexts(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  if (n > 0) {
    int c = std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace formats
