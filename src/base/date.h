// SPDX-License-Identifier: GPL-2.0-or-later
// Dates as serials: a double whose whole part is the day number, day 0
// being 30 December 1899, and whose fraction is the part of the day gone
// by. Calendar dates are accepted for the years 1753..2078 only. Nothing
// here reads the clock: os/clock.h does, and hands its reading to the
// operations below.
#ifndef TOVAN_BASE_DATE_H_
#define TOVAN_BASE_DATE_H_

#include <cstdint>

#include "base/clock_reading.h"
#include "base/error.h"
#include "base/text.h"

namespace tovan {

using DateSerial = double;

// Days from 30 December 1899 to the date, plus the time as a part of a day.
// A year outside 1753..2078, or a month or day the year does not have, is
// error 5.
DateSerial SerialFromDate(int year, int month, int day, int hour = 0, int minute = 0,
                          int second = 0, Where where = Where::current());

// For a clock reading: "MM-DD-YYYY"; "HH:MM:SS", rounded to the nearest
// second, staying 23:59:59 in the last half second before midnight; and the
// serial of the date and time, hundredths dropped. The clock's date is taken
// as it is: no year range applies to MomentOf.
Text TodayTextOf(const ClockReading& reading);
Text ClockTextOf(const ClockReading& reading);
DateSerial MomentOf(const ClockReading& reading);

// A day of the calendar, without a time of day.
struct CalendarDay {
  int year = 0, month = 0, day = 0;
  friend bool operator==(const CalendarDay&, const CalendarDay&) = default;
};

// The day a serial falls on (its whole part), for any serial the clock gives.
CalendarDay DayOfMoment(DateSerial moment);
// "MM-DD-YYYY", the date of a log line.
Text DayText(const CalendarDay& day);
// "MM/DD/YYYY", the same date as the screens and the reminders write it.
Text SlashDayText(const CalendarDay& day);
// Plain day numbers for counting days over any years: days from 1 January
// 1970 (Gregorian), and back. For windows of days that no serial's year range
// limits, such as the dates of a log read back.
int64_t DayNumber(const CalendarDay& day);
CalendarDay DayOfNumber(int64_t number);
// Whether the day is one of the calendar (month 1..12, a day the month has).
bool DayExists(const CalendarDay& day);
// The whole-day serial. Like any calendar date, it must lie in the years
// 1753..2078: error 5 otherwise.
DateSerial DaySerial(const CalendarDay& day, Where where = Where::current());

// The serial written out in one of two patterns, "MM/DD/YY HH:MM AM/PM"
// or "dd mmm yy", after adding half a second so that a moment just short
// of a minute shows that minute. Another pattern is error 5, and so is a
// serial outside the years 100..9999 (or an infinity or NaN).
Text FormatMoment(DateSerial moment, const Text& pattern, Where where = Where::current());

// The whole-day serial of a numeric date text (month, day, year; see the
// README's league files). An unreadable or impossible date is error 5.
// Accepted: month/day/year or month/day joined by "/", "-" or ".", a year
// below 100 taken as 19xx, leading and trailing blanks, and an optional time
// of day after a blank or ", " ("10:15", "10:15:30 PM"), which is dropped.
// Month names and other words are refused. Two-number dates are a month and
// a day in `currentYear`, or when that day does not exist a month and a year,
// on day 1.
DateSerial DateTextToSerialIn(const Text& text, int currentYear, Where where = Where::current());

// The same date with the year it was read in, and whether the text's year
// was below 100 and so taken as 19xx ("12/16/26" is 16 December 1926).
struct DateTextReading {
  DateSerial serial = 0;
  int year = 0;
  bool centuryAssumed = false;
};
DateTextReading ReadDateTextIn(const Text& text, int currentYear, Where where = Where::current());

}  // namespace tovan

#endif  // TOVAN_BASE_DATE_H_
