// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Fixed-width text fields: the text runs from the field's first byte up to its
// first NUL, or over the whole field when it holds none.
#include <cstddef>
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

}  // namespace formats
