// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The BBS's texts, as its text files are read and as what the programs write
// into them is composed: lines end in CR LF, a byte 26 ends the text, and no
// line or string is longer than 255 characters.
#include <cstddef>
#include <string_view>

namespace formats {

constexpr char kCr = 13;
constexpr char kLf = 10;
// Compatibility: the line end of every text the BBS writes and takes in.
constexpr std::string_view kCrLf = "\r\n";
// Compatibility: DOS's end-of-file mark; the BBS reads a text up to it and
// ends its import file with it.
constexpr char kEndOfText = 26;
// Compatibility: the BBS's string length; lines read, paths and reply lines
// were always cut there.
constexpr size_t kMaxText = 255;

}  // namespace formats
