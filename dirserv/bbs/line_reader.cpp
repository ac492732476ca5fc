// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/bbs/line_reader.h"

#include <utility>

namespace dirserv {

// Tests for the end before reading, so that an empty line comes back as a present value and only
// the text's end as none; either step's failure returns at once.
Result<std::optional<std::string>> readTextLine(host::TextFile& text, const std::string& name) {
  bool atEnd = false;
  if (Failure f = failureOf(host::textAtEnd(text, atEnd), name); f.failed()) return f;
  if (atEnd) return std::optional<std::string>{};
  std::string line;
  if (Failure f = failureOf(host::readLine(text, line), name); f.failed()) return f;
  return std::optional<std::string>{std::move(line)};
}

}  // namespace dirserv
