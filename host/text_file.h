// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Text files read line by line, as the BBS writes them (formats/bbs_text.h):
// a line ends at a CR and an LF right after the CR belongs to that end; an LF
// elsewhere is an ordinary character, or ends a line where the caller says the
// BBS writes bare LF ends too (formats::BbsProfile); a byte 26 ends the text
// like the end of the file; a line longer than 255 characters is cut to its
// first 255 and the rest of it skipped; reading past the end gives empty lines.
#include <cstddef>
#include <string>
#include <string_view>

#include "host/file.h"

namespace host {

struct TextFile {
  File file;
  char buffer[4096];
  size_t position = 0;
  size_t length = 0;
  bool drained = false;  // the underlying file has given its last byte
  bool bareLfEnds = false;  // as openText was told
};

// Opens the file for reading; 0 or a DOS error.
int openText(TextFile& t, std::string_view dosPath, bool bareLfEndsLine);
// Whether the text has ended (end of file, or a byte 26 next).
int textAtEnd(TextFile& t, bool& atEnd);
// Reads the next line into `line`, without its end.
int readLine(TextFile& t, std::string& line);
int closeText(TextFile& t);

}  // namespace host
