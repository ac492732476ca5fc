// SPDX-License-Identifier: GPL-2.0-or-later
// The calendar against the standard library's civil calendar, day by day, and
// the fixed values the BBS's files rely on.
#include "formats/calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace std::chrono;

constexpr int64_t kDay = 86400;

std::string textOf(const year_month_day& date) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d%02u%02u", static_cast<int>(date.year()) % 100,
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return buf;
}

int64_t secondsOf(const year_month_day& date) { return int64_t{sys_days(date).time_since_epoch().count()} * kDay; }

TEST(CalendarTest, EveryDayFrom1972To2037BothWays) {
  const sys_days first = sys_days(year{1972} / January / 1);
  const sys_days last = sys_days(year{2037} / December / 31);
  for (sys_days d = first; d <= last; d += days{1}) {
    year_month_day date(d);
    std::string text = textOf(date);
    int64_t t = secondsOf(date);
    ASSERT_LE(t + kDay - 1, INT32_MAX);
    for (int64_t second : {t, t + 1, t + kDay / 2, t + kDay - 1}) {
      ASSERT_EQ(formats::secondsToDateText(static_cast<int32_t>(second)), text) << "t=" << second;
    }
    std::optional<int32_t> back = formats::dateTextToSeconds(text);
    ASSERT_TRUE(back.has_value()) << text;
    ASSERT_EQ(*back, t) << text;
  }
}

TEST(CalendarTest, From1970To1972AndOnTo2038) {
  // Outside the texts' years both ways, the times still show their day.
  for (sys_days d = sys_days(year{1970} / January / 1); d < sys_days(year{1972} / January / 1); d += days{1}) {
    year_month_day date(d);
    ASSERT_EQ(formats::secondsToDateText(static_cast<int32_t>(secondsOf(date))), textOf(date));
  }
  EXPECT_EQ(formats::secondsToDateText(INT32_MAX), "380119");
}

struct SecondsCase {
  int32_t t;
  const char* text;
};

TEST(CalendarTest, SecondsToDateTextValues) {
  const SecondsCase cases[] = {
      {0, "700101"},           {2678400, "700201"},     {803219640, "950615"},    {825552000, "960229"},
      {825595200, "960229"},   {825638400, "960301"},   {946684799, "991231"},    {946684800, "000101"},
      {1797984000, "261223"},  {1798070399, "261223"},  {951782400, "000229"},    {2145916799, "371231"},
  };
  for (const SecondsCase& c : cases) EXPECT_EQ(formats::secondsToDateText(c.t), c.text) << c.t;
}

struct TextCase {
  const char* text;
  std::optional<int32_t> t;
};

TEST(CalendarTest, DateTextToSecondsValues) {
  const TextCase cases[] = {
      {"720101", 63072000},
      {"950615", 803174400},
      {"960115", 821664000},
      {"960229", 825552000},
      {"960301", 825638400},
      {"991231", 946598400},
      {"000101", 946684800},
      {"261223", 1797984000},
      {"371231", 2145830400},
      {"950100", 788832000},  // day 0: 1994-12-31
      // No value: year counts below 72 that are not a six-digit 2000 to 2037.
      {"710615", std::nullopt},
      {"380101", std::nullopt},
      {"9X0615", std::nullopt},
      {"X10101", std::nullopt},
      {"00010", std::nullopt},
      {" 00101", std::nullopt},
      {"", std::nullopt},
  };
  for (const TextCase& c : cases) EXPECT_EQ(formats::dateTextToSeconds(c.text), c.t) << '"' << c.text << '"';
}

struct UncheckedCase {
  const char* text;
  year_month_day date;
};

TEST(CalendarTest, MonthAndDayAreNotChecked) {
  const UncheckedCase cases[] = {
      {"950100", year{1994} / December / 31},  // day 0: the last day of the month before
      {"951301", year{1995} / December / 1},   // month 13 acts as December
      {"959901", year{1995} / December / 1},
      {"950001", year{1995} / January / 1},    // month 0 adds nothing
      {"950232", year{1995} / March / 4},      // a day past the month's end runs on
      {"960232", year{1996} / March / 3},
      {"95 6+5", year{1995} / June / 5},       // the pair reader: blanks and "+"
      {"95$C15", year{1995} / December / 15},  // "$" and hexadecimal digits
      {"9506", year{1995} / May / 31},         // a missing day pair counts as 0
      {"95065X", year{1995} / May / 31},       // so does one that is not a number
      {"001301", year{2000} / December / 1},
  };
  for (const UncheckedCase& c : cases) {
    EXPECT_EQ(formats::dateTextToSeconds(c.text), secondsOf(c.date)) << '"' << c.text << '"';
  }
}

TEST(CalendarTest, NegativeTimesGiveSixDigits) {
  for (int64_t t = INT32_MIN; t < 0; t += 7919 * 1013) {
    std::string text = formats::secondsToDateText(static_cast<int32_t>(t));
    ASSERT_EQ(text.size(), 6u) << t;
    for (char c : text) ASSERT_TRUE(c >= '0' && c <= '9') << t << " gives " << text;
  }
  EXPECT_EQ(formats::secondsToDateText(-1), "691231");
  EXPECT_EQ(formats::secondsToDateText(INT32_MIN), "011213");
}

}  // namespace
