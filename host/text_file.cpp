// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/text_file.h"

#include "formats/bbs_text.h"
#include "host/dos_error.h"

namespace host {
namespace {

using formats::kCr;
using formats::kEndOfText;
using formats::kLf;

// Makes sure a byte is buffered unless the file is drained.
int fill(TextFile& t) {
  if (t.position < t.length || t.drained) return kOk;
  size_t got = 0;
  if (int err = readNext(t.file, t.buffer, sizeof t.buffer, got)) return err;
  t.position = 0;
  t.length = got;
  if (got == 0) t.drained = true;
  return kOk;
}

// The next byte without taking it, or -1 at the end of the text.
int peek(TextFile& t, int& c) {
  if (int err = fill(t)) return err;
  if (t.position >= t.length || t.buffer[t.position] == kEndOfText) {
    c = -1;
  } else {
    c = static_cast<unsigned char>(t.buffer[t.position]);
  }
  return kOk;
}

}  // namespace

int openText(TextFile& t, std::string_view dosPath, bool bareLfEndsLine) {
  t.position = t.length = 0;
  t.drained = false;
  t.bareLfEnds = bareLfEndsLine;
  return openFile(t.file, dosPath, Access::kRead);
}

int textAtEnd(TextFile& t, bool& atEnd) {
  atEnd = true;
  if (!isOpen(t.file)) return kFileNotOpen;
  int c;
  if (int err = peek(t, c)) return err;
  atEnd = c < 0;
  return kOk;
}

int readLine(TextFile& t, std::string& line) {
  line.clear();
  if (!isOpen(t.file)) return kFileNotOpen;
  for (;;) {
    int c;
    if (int err = peek(t, c)) return err;
    if (c < 0) return kOk;
    ++t.position;
    if (c == kCr) {
      if (int err = peek(t, c)) return err;
      if (c == kLf) ++t.position;
      return kOk;
    }
    if (c == kLf && t.bareLfEnds) return kOk;
    if (line.size() < formats::kMaxText) line.push_back(static_cast<char>(c));
  }
}

int closeText(TextFile& t) { return closeFile(t.file); }

}  // namespace host
