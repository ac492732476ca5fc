// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/calendar.h"

namespace formats {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kDaysPerCycle = 1461;
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool isLeap(int64_t year) { return year % 4 == 0; }  // exact for 1901 to 2099

int monthLength(int month, int64_t year) { return month == 2 && isLeap(year) ? 29 : kMonthDays[month - 1]; }

int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

void putTwoDigits(std::string& out, int64_t v) {
  out.push_back(static_cast<char>('0' + v / 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

// Reads one pair as an unsigned number: leading blanks, an optional "+", then
// decimal digits, or "$" and hexadecimal digits. Anything else counts as 0.
int readPair(std::string_view pair) {
  size_t i = 0;
  while (i < pair.size() && pair[i] == ' ') ++i;
  if (i < pair.size() && pair[i] == '+') ++i;
  bool hex = false;
  if (i < pair.size() && pair[i] == '$') {
    hex = true;
    ++i;
  }
  if (i == pair.size()) return 0;
  int value = 0;
  for (; i < pair.size(); ++i) {
    char c = pair[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return 0;
    }
    value = value * (hex ? 16 : 10) + digit;
  }
  return value;
}

bool allDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string secondsToDateText(int64_t t) {
  int64_t days = floorDiv(t, kSecondsPerDay);
  int64_t cycles = floorDiv(days, kDaysPerCycle);
  int64_t d = days - cycles * kDaysPerCycle;
  int64_t year = 1970 + 4 * cycles;
  while (d >= (isLeap(year) ? 366 : 365)) {
    d -= isLeap(year) ? 366 : 365;
    ++year;
  }
  int month = 1;
  while (d >= monthLength(month, year)) {
    d -= monthLength(month, year);
    ++month;
  }
  std::string text;
  putTwoDigits(text, ((year % 100) + 100) % 100);
  putTwoDigits(text, month);
  putTwoDigits(text, d + 1);
  return text;
}

std::optional<int32_t> dateTextToSeconds(std::string_view text) {
  auto pair = [&](size_t from) { return from < text.size() ? text.substr(from, 2) : std::string_view(); };
  int yy = readPair(pair(0));
  int mm = readPair(pair(2));
  int dd = readPair(pair(4));

  int64_t year;
  if (yy >= 72) {
    year = 1900 + yy;
  } else if (text.size() == 6 && allDigits(text) && yy <= 37) {
    year = 2000 + yy;
  } else {
    return std::nullopt;
  }

  int64_t k = year - 1972;
  int64_t days = 730 + kDaysPerCycle * (k / 4);
  if (k % 4 >= 1) days += 366 + 365 * (k % 4 - 1);
  int monthsBefore = mm <= 1 ? 0 : (mm >= 13 ? 11 : mm - 1);
  for (int m = 1; m <= monthsBefore; ++m) days += monthLength(m, year);
  days += dd - 1;

  int64_t seconds = days * kSecondsPerDay;
  if (seconds > INT32_MAX) return std::nullopt;  // past 2038-01-19
  return static_cast<int32_t>(seconds);
}

}  // namespace formats
