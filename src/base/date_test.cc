// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of date serials, the texts of clock readings, the two moment
// patterns and the reading of numeric date texts, on fixed clock readings.
#include "base/date.h"

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "base/test_support.h"

namespace tovan {
namespace {

ClockReading At(int hour, int minute, int second, int hundredths) {
  return ClockReading{2023, 7, 14, hour, minute, second, hundredths};
}

TEST(DateTest, SerialFromDate) {
  EXPECT_EQ(SerialFromDate(1899, 12, 31), 1);
  EXPECT_EQ(SerialFromDate(1900, 1, 1), 2);
  EXPECT_EQ(SerialFromDate(1753, 1, 1), -53688);
  EXPECT_EQ(SerialFromDate(2078, 12, 31), 65380);
  EXPECT_EQ(SerialFromDate(2023, 7, 14, 18, 0, 0), 45121.75);
  EXPECT_EQ(SerialFromDate(2000, 2, 29, 12, 0, 0), 36585.5);
  struct Refused {
    int year, month, day;
  } refused[] = {
      {1752, 12, 31},  // the day before the first year
      {2079, 1, 1},    // the day after the last
      {2023, 2, 29},   // no leap day that year
      {2023, 13, 1},   // month 13
      {2023, 4, 31},   // April has 30 days
      {2023, 1, 0},    // day 0
  };
  for (const Refused& r : refused) {
    EXPECT_TRUE(RunErrorIs(kIllegalFunctionCall, [&] { SerialFromDate(r.year, r.month, r.day); }))
        << r.year << "-" << r.month << "-" << r.day;
  }
}

TEST(DateTest, ClockReadings) {
  struct Case {
    ClockReading reading;
    const char* text;
  } cases[] = {
      {At(10, 15, 30, 49), "10:15:30"},  // under half a second: down
      {At(10, 15, 30, 50), "10:15:31"},  // half a second: up
      {At(10, 59, 59, 50), "11:00:00"},  // the carry reaches the hour
      {At(9, 5, 3, 0), "09:05:03"},  // two digits each
      {At(0, 0, 0, 0), "00:00:00"},  // midnight
      {At(23, 59, 58, 50), "23:59:59"},  // up to the last second, which exists
      {At(23, 59, 59, 50), "23:59:59"},  // the day's last half second
      {At(23, 59, 59, 99), "23:59:59"},  // to its last hundredth
  };
  for (const Case& c : cases) EXPECT_EQ(ClockTextOf(c.reading), c.text) << c.text;

  EXPECT_EQ(TodayTextOf({1997, 3, 5, 23, 59, 59, 99}), "03-05-1997");
  EXPECT_EQ(TodayTextOf(At(0, 0, 0, 0)), "07-14-2023");
  EXPECT_EQ(MomentOf(At(18, 0, 0, 99)), 45121.75);  // hundredths dropped
  EXPECT_EQ(MomentOf(At(0, 0, 1, 0)), 45121 + 1.0 / 86400);
}

// Today's day from the clock's moment, and back to its whole-day serial, as
// the audit holds it.
TEST(DateTest, CalendarDays) {
  struct Case {
    DateSerial moment;
    CalendarDay day;
    const char* text;
  } cases[] = {
      {45121.75, {2023, 7, 14}, "07-14-2023"},       // the time of day dropped
      {45121.99999, {2023, 7, 14}, "07-14-2023"},    // up to the day's last moment
      {35509, {1997, 3, 20}, "03-20-1997"},          // at midnight the day starts
      {45351, {2024, 2, 29}, "02-29-2024"},          // a leap day
      {0.5, {1899, 12, 30}, "12-30-1899"},           // day 0
      {-1.5, {1899, 12, 28}, "12-28-1899"},          // before day 0 the day is below
  };
  for (const Case& c : cases) {
    CalendarDay day = DayOfMoment(c.moment);
    EXPECT_EQ(c.day.year, day.year) << c.text;
    EXPECT_EQ(c.day.month, day.month) << c.text;
    EXPECT_EQ(c.day.day, day.day) << c.text;
    EXPECT_EQ(c.text, DayText(day));
  }
  EXPECT_EQ("02/29/2024", SlashDayText({2024, 2, 29}));
  EXPECT_EQ(45121, DaySerial({2023, 7, 14}));
  // The calendar's years bound today as they bound any date.
  EXPECT_TRUE(RunErrorIs(kIllegalFunctionCall, [] { DaySerial({2079, 1, 1}); }));
  EXPECT_TRUE(RunErrorIs(kIllegalFunctionCall, [] { DaySerial({1752, 12, 31}); }));
}

TEST(DateTest, FormatMoment) {
  struct Case {
    DateSerial moment;
    const char* pattern;
    const char* text;
  } cases[] = {
      // an evening hour on the 12-hour clock
      {45121.75, "MM/DD/YY HH:MM AM/PM", "07/14/23 06:00 PM"},
      {45121.0, "MM/DD/YY HH:MM AM/PM", "07/14/23 12:00 AM"},  // midnight is 12 AM
      {45121.5, "MM/DD/YY HH:MM AM/PM", "07/14/23 12:00 PM"},  // noon is 12 PM
      // 14:05:59.7: the half second added carries into the minute
      {45121 + 50759.7 / 86400, "MM/DD/YY HH:MM AM/PM", "07/14/23 02:06 PM"},
      // 23:59:59.6 carries into the next day
      {45121 + 86399.6 / 86400, "MM/DD/YY HH:MM AM/PM", "07/15/23 12:00 AM"},
      // 12:59:59.4: the seconds are dropped, not rounded into the minute
      {45121 + 46799.4 / 86400, "MM/DD/YY HH:MM AM/PM", "07/14/23 12:59 PM"},
      // before day 0 the fraction still counts from midnight
      {-0.75, "MM/DD/YY HH:MM AM/PM", "12/29/99 06:00 AM"},
      // in 2188, past the years read in: two digits
      {SerialFromDate(2078, 12, 31) + 40000, "MM/DD/YY HH:MM AM/PM", "07/07/88 12:00 AM"},
      {45121.75, "dd mmm yy", "14 Jul 23"},  // the short pattern drops the time
      {35490, "dd mmm yy", "01 Mar 97"},  // the day with its leading zero
      {2, "dd mmm yy", "01 Jan 00"},  // 1900 is year 00
      {36585.99, "dd mmm yy", "29 Feb 00"},  // late on a leap day stays on it
      {-53688, "dd mmm yy", "01 Jan 53"},  // the first day read in, 1753
  };
  for (const Case& c : cases) EXPECT_EQ(FormatMoment(c.moment, c.pattern), c.text) << c.text;

  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Refused {
    DateSerial moment;
    const char* pattern;
  } refused[] = {
      {45121, "dd/mm/yy"},      // a pattern of neither kind
      {45121, ""},              // no pattern
      {45121, "DD MMM YY"},     // patterns match in case
      {HUGE_VAL, "dd mmm yy"},  // no date for an infinity
      {-HUGE_VAL, "dd mmm yy"},
      {nan, "dd mmm yy"},       // nor for no number
      {1e300, "dd mmm yy"},     // far past the year 9999
  };
  for (const Refused& r : refused) {
    EXPECT_TRUE(RunErrorIs(kIllegalFunctionCall, [&] { FormatMoment(r.moment, r.pattern); }))
        << r.moment << " " << r.pattern;
  }
}

TEST(DateTextTest, ReadsNumericDates) {
  struct Case {
    Text text;
    int currentYear;
    DateSerial serial;
  } cases[] = {
      {"03/17/1997", 2025, 35506},  // month, day and year
      {"07-14-2023", 2025, 45121},  // dashes, as TodayTextOf writes
      {"02/29/2000", 2025, 36585},  // a century that is a leap year
      {"2/3/4", 2025, 1495},  // 3 February 1904
      {"03/17/97", 2025, 35506},  // a two-digit year is 19xx
      {"01/05/00", 2025, 6},  // year 00 is 1900
      {"3.17.1997", 2025, 35506},  // points
      {"3/17-1997", 2025, 35506},  // separators mixed
      {"0003/017/01997", 2025, 35506},  // leading zeros
      {"  03/17/1997  ", 2025, 35506},  // blanks around
      {"1/1/1753", 2025, -53688},  // the first day read in
      {"12/31/2078", 2025, 65380},  // the last
      {"03/17/1997 10:15", 2025, 35506},  // the time of day is dropped
      {"03/17/1997 23:59:59", 2025, 35506},  // with seconds
      {"03/17/1997, 10:15:30 pm", 2025, 35506},  // after ", ", pm in lower case
      {"1/2/1997 1:2:3 AM", 2025, 35432},  // seven items
      {"7/14", 2023, 45121},                 // month and day
      {"2/29", 2024, 45351},  // a leap day in a leap current year
      {"2/29", 2025, 10625},  // no such day: February 1929
      {"3/97", 2025, 35490},  // no day 97: March 1997
      {"3/1997", 2025, 35490},  // month and a four-digit year
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateTextToSerialIn(c.text, c.currentYear), c.serial) << "'" << c.text << "'";
  }
  ClockReading reading{2023, 7, 14, 18, 30, 0, 0};
  EXPECT_EQ(DateTextToSerialIn(TodayTextOf(reading), 2023), std::floor(MomentOf(reading)));
}

// The year a date was read in, and whether it was written short and taken
// as 19xx: the audit names such a recon date.
TEST(DateTextTest, TellsTheYearAndWhetherItsCenturyWasAssumed) {
  struct Case {
    Text text;
    int year;
    bool centuryAssumed;
  } cases[] = {
      {"12/16/26", 1926, true},   {"2/3/4", 1904, true},     {"01/05/00", 1900, true},
      {"3/97", 1997, true},       {"12/16/2026", 2026, false}, {"3/1997", 1997, false},
      {"0012/016/0026", 1926, true},  // a year below 100, however written
      {"7/14", 2023, false},      // no year: the current one
  };
  for (const Case& c : cases) {
    const DateTextReading reading = ReadDateTextIn(c.text, 2023);
    EXPECT_EQ(reading.year, c.year) << c.text;
    EXPECT_EQ(reading.centuryAssumed, c.centuryAssumed) << c.text;
    EXPECT_EQ(reading.serial, DateTextToSerialIn(c.text, 2023)) << c.text;
  }
}

TEST(DateTextTest, UnreadableOrImpossibleDatesAreError5) {
  const Text refused[] = {
      "",  // nothing
      "   ",  // blanks only
      "02/29/1900",  // no leap year
      "13/01/1997",  // month 13
      "0/17/1997",  // month 0
      "3/0/1997",  // day 0
      "4/31/1997",  // April has 30 days
      "3/17/1752",  // before 1753
      "12/31/2079",  // after 2078
      "3/17/100",  // year 100 stands as it is, before 1753
      "3/17/99999",  // a five-digit year
      "99999999999999999999/1/1997",  // a month beyond any whole number
      "1/99999999999999999999/1997",  // a day beyond any whole number
      "1997",  // one number
      "3 17 1997",  // blanks separate no date items
      "3/17 1997",  // after a blank comes a time, and 1997 is none
      "3//17/1997",  // an empty item
      "/3/17/1997",  // a separator first
      "3/17/1997/",  // a separator last
      "3/17/1997/1",  // four numbers
      "3,17,1997",  // commas separate no date items
      "3\t17\t1997",  // nor do tabs
      "3/17/1997x",  // a letter after the year
      "March 17, 1997",  // month names
      "17 Mar 1997",  // short month names
      "3/17/1997 10",  // an hour alone
      "3/17/1997 10:",  // the minutes missing
      "3/17/1997 10:15:30:10",  // four parts of a time
      "3/17/1997 25:00",  // hour 25
      "3/17/1997 10:60",  // minute 60
      "3/17/1997 13:00 PM",  // PM after hour 12
      "3/17/1997 10:15 XM",  // neither AM nor PM
      "3/17/1997 10:15PM",  // PM needs its blank
      "3/17/1997 AM",  // AM without a time
      "3/17/1997 10:15 PM x",  // more after the time
      "10:15 3/17/1997",  // the time first
      "2/3/4 5 6",  // numbers after the date
      "1/2/1997 1:2:3 AM AM",  // eight items
      "\xff/1/1997",  // a byte that is no digit
  };
  for (const Text& text : refused) {
    EXPECT_TRUE(RunErrorIs(kIllegalFunctionCall, [&] { DateTextToSerialIn(text, 2025); }))
        << "'" << text << "'";
  }
}

TEST(DateTextTest, ArbitraryBytesGiveADateOrError5) {
  const char alphabet[] = "0123456789/-.:, AMPamx\t\xff";
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    Text text(random() % 24, ' ');
    for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
    auto read = [&] { DateTextToSerialIn(text, 2025); };
    EXPECT_TRUE(RunErrorIs(0, read) || RunErrorIs(kIllegalFunctionCall, read))
        << "'" << text << "'";
  }
}

// Day numbers for windows of days over any year: 1970 is day 0, and they
// run on across a year's end and a leap year; DayOfNumber goes back.
TEST(DateTest, DayNumbersRunOnAcrossYears) {
  EXPECT_EQ(0, DayNumber({1970, 1, 1}));
  EXPECT_EQ(1, DayNumber({2027, 1, 1}) - DayNumber({2026, 12, 31}));
  EXPECT_EQ(366, DayNumber({2029, 1, 1}) - DayNumber({2028, 1, 1}));
  const CalendarDay back = DayOfNumber(DayNumber({2028, 2, 29}));
  EXPECT_EQ(2028, back.year);
  EXPECT_EQ(2, back.month);
  EXPECT_EQ(29, back.day);
}

}  // namespace
}  // namespace tovan
