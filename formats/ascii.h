// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// ASCII case, the one rule every program and tool uses: only the bytes 'a' to
// 'z' and 'A' to 'Z' change case. Every other byte, 8-bit ones included, is
// kept as the BBS stored it: its files carry no code page we could trust.
#include <string>
#include <string_view>

namespace formats {

// Compatibility: 8-bit bytes keep their case, as the BBS's own comparisons do.
constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }
constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

inline void upperCaseAscii(std::string& text) {
  for (char& c : text) c = asciiUpper(c);
}

inline std::string upperCasedAscii(std::string_view text) {
  std::string copy(text);
  upperCaseAscii(copy);
  return copy;
}

constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  }
  return true;
}

}  // namespace formats
