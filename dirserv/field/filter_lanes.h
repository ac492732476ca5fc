// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The byte compares of the quick filters (search_filter.h), 16 bytes at a
// time, and the test of one filter on one record. GCC's and Clang's vector
// types make each compare a few SIMD instructions on any target that has
// them, and plain byte loops where there are none. A vector is kept inside a
// struct, so that no function takes or returns a bare one, whose passing
// differs between ABIs (32-bit x86 without SSE).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dirserv/field/search_filter.h"

namespace dirserv::lanes {

typedef unsigned char Bytes16 __attribute__((vector_size(16)));

struct Lanes {
  Bytes16 v;  // once compared: 0 or 0xff in each byte
};

inline Lanes none() { return Lanes{Bytes16{}}; }

// The 16 bytes at `p`, each folded as byte | 0x20: A to Z onto a to z (and a
// few other bytes onto each other, which only makes a filter pass more).
inline Lanes foldedAt(const unsigned char* p) {
  Lanes l;
  std::memcpy(&l.v, p, sizeof l.v);
  l.v |= 0x20;
  return l;
}

// Sets in `acc` the bytes where `a` equals `c`.
inline void addEqual(Lanes& acc, const Lanes& a, unsigned char c) { acc.v |= (Bytes16)(a.v == c); }

// Sets in `acc` the bytes where `a` equals `c0` and `b` (the bytes one further on) `c1`.
inline void addPair(Lanes& acc, const Lanes& a, const Lanes& b, unsigned char c0, unsigned char c1) {
  acc.v |= (Bytes16)(a.v == c0) & (Bytes16)(b.v == c1);
}

inline bool anySet(const Lanes& l) {
#if defined(__SSE2__)
  typedef char Chars16 __attribute__((vector_size(16)));
  return __builtin_ia32_pmovmskb128((Chars16)l.v) != 0;
#else
  uint64_t low, high;
  std::memcpy(&low, &l.v, 8);
  std::memcpy(&high, reinterpret_cast<const unsigned char*>(&l.v) + 8, 8);
  return (low | high) != 0;
#endif
}

// Sets in `acc` where `c0` then `c1` begin among the Chunks x 16 bytes at
// `field`, folded; `c0` and `c1` in every byte.
// REQUIRES: Chunks x 16 + 1 bytes at `field`
template <size_t Chunks>
[[gnu::always_inline]] inline void addPairs(Lanes& acc, const unsigned char* field, const Lanes& c0, const Lanes& c1) {
  for (size_t i = 0; i < Chunks; ++i) {
    acc.v |= (Bytes16)(foldedAt(field + 16 * i).v == c0.v) & (Bytes16)(foldedAt(field + 16 * i + 1).v == c1.v);
  }
}

// Whether `c` (folded) is among the Chunks x 16 bytes at `field`, folded.
template <size_t Chunks>
bool holdsByte(const unsigned char* field, unsigned char c) {
  Lanes acc = none();
  for (size_t i = 0; i < Chunks; ++i) addEqual(acc, foldedAt(field + 16 * i), c);
  return anySet(acc);
}

// Whether `c0` then `c1` (folded) begin among the Chunks x 16 bytes at `field`.
// REQUIRES: Chunks x 16 + 1 bytes at `field`
template <size_t Chunks>
bool holdsPair(const unsigned char* field, unsigned char c0, unsigned char c1) {
  Lanes acc = none();
  for (size_t i = 0; i < Chunks; ++i) addPair(acc, foldedAt(field + 16 * i), foldedAt(field + 16 * i + 1), c0, c1);
  return anySet(acc);
}

// Whether the first 8 bytes at `field`, folded, equal `value` where `mask`
// is set (both as bytes in memory). A field that begins with a blank passes,
// as the rule compares it trimmed; one compare passes both blanks (and the
// control bytes from 1 on).
inline bool startPasses(const unsigned char* field, uint64_t mask, uint64_t value) {
  uint64_t start;
  std::memcpy(&start, field, sizeof start);
  bool blank = static_cast<unsigned char>(field[0] - 1) < 0x20;
  return blank | (((start | 0x2020202020202020ull) & mask) == value);
}

// The filter `f` on the record at `record`.
inline bool filterPasses(const SearchFilter& f, const unsigned char* record) {
  const unsigned char* field = record + f.offset;
  switch (f.kind) {
    case SearchFilter::Kind::kAll: return true;
    case SearchFilter::Kind::kStart: return startPasses(field, f.startMask, f.startValue);
    case SearchFilter::Kind::kByte:
      switch (f.window) {
        case 16: return holdsByte<1>(field, f.first);
        case 32: return holdsByte<2>(field, f.first);
        default: return holdsByte<3>(field, f.first);
      }
    case SearchFilter::Kind::kPair:
      switch (f.window) {
        case 16: return holdsPair<1>(field, f.first, f.second);
        case 32: return holdsPair<2>(field, f.first, f.second);
        default: return holdsPair<3>(field, f.first, f.second);
      }
  }
  return true;
}

}  // namespace dirserv::lanes
