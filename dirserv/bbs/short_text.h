// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <string>

#include "formats/bbs_text.h"

namespace dirserv {

// Every text the server composes is held, like every line it reads, to the
// BBS's string length (formats::kMaxText).
inline std::string shortText(std::string text) {
  if (text.size() > formats::kMaxText) text.resize(formats::kMaxText);
  return text;
}

}  // namespace dirserv
