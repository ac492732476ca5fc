// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <cstddef>
#include <string>

namespace dirserv {

// Every text the server composes is held, like every line it reads, to its
// first 255 characters.
// Compatibility: the BBS's string length; paths and replies were always cut there.
constexpr size_t kMaxText = 255;

inline std::string shortText(std::string text) {
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

}  // namespace dirserv
