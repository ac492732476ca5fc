// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Time values (seconds since 1970-01-01 00:00, days of exactly 86,400 seconds,
// no time zone) and six-character date texts yymmdd. The WP files keep times
// as 32- or 64-bit numbers (record_layout.h); a date text gives a 32-bit one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace formats {

// The date text of the day that holds second t. The year is written modulo 100
// (2000-01-01 gives 000101); times before 1970 count back on the same calendar.
// Compatibility: the listing line and fbb.wp readers expect yymmdd, year mod 100.
std::string secondsToDateText(int64_t t);

// The time value of 00:00:00 on the date, or none. Year counts 72 to 99 are
// 1972 to 1999 in any text form the pair reader takes; a text of six digits with
// a year count 00 to 37 is 2000 to 2037; anything else below 72 has no value.
// Month and day are not checked: day 0 is the last day of the month before, a
// day past the month's end runs on, a month of 13 or more acts as December.
// Compatibility: update lines of old stations still give two-digit years; the
// unchecked month and day are how the BBS itself reads them.
std::optional<int32_t> dateTextToSeconds(std::string_view text);

}  // namespace formats
