// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Random bytes for the tests of the search filters: picked from an alphabet
// of bytes the filters' folding confuses, the same run for the same seed; and
// the keywords that begin a search by field.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dirserv::testing {

inline const char* const kFieldKeywords[] = {"NAME ", "QTH ", "ZIP ", "HOME ", "AREA ", "@"};
constexpr uint32_t kFieldKeywordCount = sizeof kFieldKeywords / sizeof kFieldKeywords[0];

struct RandomBytes {
  uint64_t state;
  std::string_view alphabet;  // may hold NULs

  uint32_t below(uint32_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>((state >> 33) % n);
  }
  char pick() { return alphabet[below(static_cast<uint32_t>(alphabet.size()))]; }
  void fill(unsigned char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(pick());
  }
  // Up to `most` bytes.
  std::string text(size_t most) {
    std::string t;
    for (size_t n = below(static_cast<uint32_t>(most) + 1); n > 0; --n) t += pick();
    return t;
  }
};

// An alphabet of a string literal, its NULs included.
template <size_t N>
constexpr std::string_view alphabetOf(const char (&bytes)[N]) {
  return std::string_view(bytes, N - 1);
}

}  // namespace dirserv::testing
