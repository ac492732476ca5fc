// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Writing a dump: the two streams of an Output, field texts made printable,
// CSV fields, dates and the DOS error numbers in words.
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/wpdump/wpdump.h"

namespace wpdump {

// Appends to the listing or the messages; a console Output is written out
// whenever its listing passes a chunk, and by flushOutput.
void putOut(Output& output, std::string_view text);
void putErr(Output& output, std::string_view text);
void flushOutput(Output& output);

// A field's text with every byte outside 0x20-0x7E written \xHH, and "\" as
// "\\"; in `quoted` form '"' is written \" and the whole is put in quotes.
std::string printable(std::string_view text, bool quoted);
// A CSV field: the printable text, in quotes with '"' doubled when it holds a
// comma, a quote or a blank at either end.
std::string csvField(std::string_view text);
// yyyy-mm-dd of the day that holds second t (days of 86,400 s from 1970-01-01).
// Times more than a few thousand years away show as "?".
std::string isoDate(int64_t t);
// One listing line, built field by field: "#n name=value ..." with texts
// quoted and made printable, or a CSV row of the same fields.
struct Line {
  bool csv;
  std::string text;
};
enum class Field { kText, kValue, kCsvOnly };  // kCsvOnly: a raw value only CSV shows
void beginLine(Line& line, int64_t number);
void addField(Line& line, const char* name, std::string_view value, Field kind = Field::kText);
// Ends the line and puts it in the listing.
void putLine(Output& output, Line& line);

// "file not found (DOS error 2)" and so on.
std::string describeError(int dosError);

}  // namespace wpdump
