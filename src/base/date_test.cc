// Tests of date serials, the clock texts, the two moment patterns and the
// reading of numeric date texts, on fixed clock readings.
#include "base/date.h"

#include <cmath>
#include <limits>
#include <random>
#include <tuple>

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
  for (auto [year, month, day] : {std::tuple{1752, 12, 31}, {2079, 1, 1}, {2023, 2, 29},
                                  {2023, 13, 1}, {2023, 4, 31}, {2023, 1, 0}}) {
    EXPECT_TRUE(RunErrorIs(kIllegalFunctionCall, [&] { SerialFromDate(year, month, day); }))
        << year << "-" << month << "-" << day;
  }
}

TEST(DateTest, ClockReadings) {
  struct Case {
    ClockReading reading;
    const char* text;
  } cases[] = {
      {At(10, 15, 30, 49), "10:15:30"},
      {At(10, 15, 30, 50), "10:15:31"},
      {At(10, 59, 59, 50), "11:00:00"},
      {At(9, 5, 3, 0), "09:05:03"},
      {At(0, 0, 0, 0), "00:00:00"},
      {At(23, 59, 58, 50), "23:59:59"},
      {At(23, 59, 59, 50), "23:59:59"},  // the day's last half second
      {At(23, 59, 59, 99), "23:59:59"},
  };
  for (const Case& c : cases) EXPECT_EQ(ClockTextOf(c.reading), c.text) << c.text;

  EXPECT_EQ(TodayTextOf({1997, 3, 5, 23, 59, 59, 99}), "03-05-1997");
  EXPECT_EQ(TodayTextOf(At(0, 0, 0, 0)), "07-14-2023");
  EXPECT_EQ(MomentOf(At(18, 0, 0, 99)), 45121.75);  // hundredths dropped
  EXPECT_EQ(MomentOf(At(0, 0, 1, 0)), 45121 + 1.0 / 86400);
}

TEST(DateTest, FormatMoment) {
  struct Case {
    DateSerial moment;
    const char* pattern;
    const char* text;
  } cases[] = {
      {45121.75, "MM/DD/YY HH:MM AM/PM", "07/14/23 06:00 PM"},
      {45121.0, "MM/DD/YY HH:MM AM/PM", "07/14/23 12:00 AM"},
      {45121.5, "MM/DD/YY HH:MM AM/PM", "07/14/23 12:00 PM"},
      {45121 + 50759.7 / 86400, "MM/DD/YY HH:MM AM/PM", "07/14/23 02:06 PM"},
      {45121 + 86399.6 / 86400, "MM/DD/YY HH:MM AM/PM", "07/15/23 12:00 AM"},
      {45121 + 46799.4 / 86400, "MM/DD/YY HH:MM AM/PM", "07/14/23 12:59 PM"},
      {-0.75, "MM/DD/YY HH:MM AM/PM", "12/29/99 06:00 AM"},
      {SerialFromDate(2078, 12, 31) + 40000, "MM/DD/YY HH:MM AM/PM", "07/07/88 12:00 AM"},
      {45121.75, "dd mmm yy", "14 Jul 23"},
      {35490, "dd mmm yy", "01 Mar 97"},
      {2, "dd mmm yy", "01 Jan 00"},
      {36585.99, "dd mmm yy", "29 Feb 00"},
      {-53688, "dd mmm yy", "01 Jan 53"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatMoment(c.moment, c.pattern), c.text) << c.text;

  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Refused {
    DateSerial moment;
    const char* pattern;
  } refused[] = {
      {45121, "dd/mm/yy"}, {45121, ""}, {45121, "DD MMM YY"},
      {HUGE_VAL, "dd mmm yy"}, {-HUGE_VAL, "dd mmm yy"}, {nan, "dd mmm yy"}, {1e300, "dd mmm yy"},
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
      {"03/17/1997", 2025, 35506},
      {"07-14-2023", 2025, 45121},
      {"02/29/2000", 2025, 36585},
      {"2/3/4", 2025, 1495},  // 3 February 1904
      {"03/17/97", 2025, 35506},
      {"01/05/00", 2025, 6},
      {"3.17.1997", 2025, 35506},
      {"3/17-1997", 2025, 35506},
      {"0003/017/01997", 2025, 35506},
      {"  03/17/1997  ", 2025, 35506},
      {"1/1/1753", 2025, -53688},
      {"12/31/2078", 2025, 65380},
      {"03/17/1997 10:15", 2025, 35506},  // the time of day is dropped
      {"03/17/1997 23:59:59", 2025, 35506},
      {"03/17/1997, 10:15:30 pm", 2025, 35506},
      {"1/2/1997 1:2:3 AM", 2025, 35432},  // seven items
      {"7/14", 2023, 45121},                 // month and day
      {"2/29", 2024, 45351},
      {"2/29", 2025, 10625},  // no such day: February 1929
      {"3/97", 2025, 35490},
      {"3/1997", 2025, 35490},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateTextToSerialIn(c.text, c.currentYear), c.serial) << "'" << c.text << "'";
  }
  ClockReading reading{2023, 7, 14, 18, 30, 0, 0};
  EXPECT_EQ(DateTextToSerialIn(TodayTextOf(reading), 2023), std::floor(MomentOf(reading)));
}

TEST(DateTextTest, UnreadableOrImpossibleDatesAreError5) {
  const Text refused[] = {
      "",
      "   ",
      "02/29/1900",  // no leap year
      "13/01/1997",
      "0/17/1997",
      "3/0/1997",
      "4/31/1997",
      "3/17/1752",
      "12/31/2079",
      "3/17/100",
      "3/17/99999",
      "99999999999999999999/1/1997",
      "1/99999999999999999999/1997",
      "1997",
      "3 17 1997",
      "3/17 1997",
      "3//17/1997",
      "/3/17/1997",
      "3/17/1997/",
      "3/17/1997/1",
      "3,17,1997",
      "3\t17\t1997",
      "3/17/1997x",
      "March 17, 1997",
      "17 Mar 1997",
      "3/17/1997 10",
      "3/17/1997 10:",
      "3/17/1997 10:15:30:10",
      "3/17/1997 25:00",
      "3/17/1997 10:60",
      "3/17/1997 13:00 PM",
      "3/17/1997 10:15 XM",
      "3/17/1997 10:15PM",
      "3/17/1997 AM",
      "3/17/1997 10:15 PM x",
      "10:15 3/17/1997",
      "2/3/4 5 6",
      "1/2/1997 1:2:3 AM AM",  // eight items
      "\xff/1/1997",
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

}  // namespace
}  // namespace tovan
