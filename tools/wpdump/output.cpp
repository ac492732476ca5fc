// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/wpdump/output.h"

#include <chrono>
#include <cstdio>

#include "host/console.h"
#include "host/dos_error.h"

namespace wpdump {
namespace {

constexpr size_t kChunk = 1 << 16;

}  // namespace

void putOut(Output& output, std::string_view text) {
  output.out.append(text);
  if (output.toConsole && output.out.size() >= kChunk) flushOutput(output);
}

void putErr(Output& output, std::string_view text) {
  output.err.append(text);
  if (output.toConsole) flushOutput(output);
}

void flushOutput(Output& output) {
  if (!output.toConsole) return;
  host::consoleOut(output.out);
  output.out.clear();
  host::consoleErr(output.err);
  output.err.clear();
}

std::string printable(std::string_view text, bool quoted) {
  std::string s;
  if (quoted) s += '"';
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      s += "\\\\";
    } else if (quoted && c == '"') {
      s += "\\\"";
    } else if (c >= 0x20 && c <= 0x7E) {
      s += ch;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      s += hex;
    }
  }
  if (quoted) s += '"';
  return s;
}

std::string csvField(std::string_view text) {
  std::string p = printable(text, false);
  bool quote = !p.empty() && (p.find_first_of(",\"") != std::string::npos || p.front() == ' ' || p.back() == ' ');
  if (!quote) return p;
  std::string s = "\"";
  for (char c : p) {
    if (c == '"') s += '"';
    s += c;
  }
  return s + '"';
}

std::string isoDate(int64_t t) {
  using namespace std::chrono;
  constexpr int64_t kFarDays = 2000000;  // about 5,500 years either side of 1970
  // Days counted down for times before 1970, so every second of a day gives that day.
  int64_t day = t >= 0 ? t / 86400 : -1 - (-(t + 1)) / 86400;
  if (day > kFarDays || day < -kFarDays) return "?";
  year_month_day ymd{sys_days{days{static_cast<days::rep>(day)}}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return text;
}

void beginLine(Line& line, int64_t number) {
  line.text.clear();
  if (!line.csv) line.text += '#';
  line.text += std::to_string(number);
}

void addField(Line& line, const char* name, std::string_view value, Field kind) {
  if (line.csv) {
    line.text += ',';
    line.text += kind == Field::kText ? csvField(value) : std::string(value);
    return;
  }
  if (kind == Field::kCsvOnly) return;
  line.text += ' ';
  line.text += name;
  line.text += '=';
  line.text += kind == Field::kText ? printable(value, true) : std::string(value);
}

void putLine(Output& output, Line& line) {
  line.text += '\n';
  putOut(output, line.text);
}

std::string describeError(int dosError) {
  return std::string(host::dosErrorText(dosError)) + " (DOS error " + std::to_string(dosError) + ")";
}

}  // namespace wpdump
