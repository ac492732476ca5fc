// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The text steps both update intakes cut a line with. Positions count from 1,
// and 0 stands for "not there", so a missing separator turns into an empty
// piece and a short cut instead of a special case.
#include <string_view>

namespace dirserv {

// The first k characters: none when k <= 0, all when k exceeds the length.
std::string_view firstChars(std::string_view text, int k);
// The text without its first k characters: all of it when k <= 0, nothing
// when k exceeds the length.
std::string_view removeFirst(std::string_view text, int k);
// The position of the first occurrence of `what`, or 0.
int positionOf(std::string_view text, std::string_view what);
// The text cut before the first `c`; the whole text when it holds none.
std::string_view cutBefore(std::string_view text, char c);

}  // namespace dirserv
