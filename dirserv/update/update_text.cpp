// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/update/update_text.h"

namespace dirserv {

std::string_view firstChars(std::string_view text, int k) {
  if (k <= 0) return text.substr(0, 0);
  return text.substr(0, static_cast<size_t>(k));
}

std::string_view removeFirst(std::string_view text, int k) {
  if (k <= 0) return text;
  if (static_cast<size_t>(k) >= text.size()) return text.substr(text.size());
  return text.substr(static_cast<size_t>(k));
}

int positionOf(std::string_view text, std::string_view what) {
  size_t at = text.find(what);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string_view cutBefore(std::string_view text, char c) { return text.substr(0, text.find(c)); }

}  // namespace dirserv
