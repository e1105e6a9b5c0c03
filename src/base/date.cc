// SPDX-License-Identifier: GPL-2.0-or-later
// Date serials, the texts of a clock reading and the reading of numeric date
// texts. Serials
// count days from 30 December 1899 in the Gregorian calendar, the fraction
// being the time of day; the day arithmetic is done on plain day numbers.
#include "base/date.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace tovan {

namespace {

constexpr int kSecondsPerDay = 86400;

// Days from 1 January 1970 to a Gregorian date, valid for every year.
constexpr int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
  int year, month, day;
};

constexpr CivilDate CivilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  return {static_cast<int>(yearOfEra + era * 400 + (month <= 2)), month, day};
}

constexpr int64_t kDayZero = DaysFromCivil(1899, 12, 30);

constexpr int64_t SerialDay(int year, int month, int day) {
  return DaysFromCivil(year, month, day) - kDayZero;
}

static_assert(SerialDay(1900, 1, 1) == 2);
static_assert(SerialDay(1997, 3, 17) == 35506);

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int MonthLength(int year, int month) {
  static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kLengths[month - 1];
}

bool DateExists(int year, int month, int day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= MonthLength(year, month);
}

Text TwoDigits(int value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

// ---- Reading date texts -------------------------------------------------

// An item of a date text and the separator after it: one of "/-.:" as it
// stands, ' ' for a run of blanks, ',' for a comma and blanks, '\0' for the
// end of the text.
struct DateItem {
  bool isNumber = false;
  int number = 0;  // capped at 99999, far past any valid part
  Text word;
  char separator = '\0';
};

constexpr size_t kMostItems = 7;
constexpr int kNumberCap = 99999;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDateSeparator(char c) { return c == '/' || c == '-' || c == '.'; }

// Cuts the text into items; anything that is not an item followed by a
// separator is error 5. Leading and trailing blanks are allowed.
std::vector<DateItem> CutDateItems(const Text& text, Where where) {
  std::vector<DateItem> items;
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  while (at < text.size()) {
    if (items.size() == kMostItems) Fail(kIllegalFunctionCall, where);
    DateItem item;
    if (IsDigit(text[at])) {
      item.isNumber = true;
      for (; at < text.size() && IsDigit(text[at]); ++at) {
        if (item.number < kNumberCap) item.number = item.number * 10 + (text[at] - '0');
      }
      if (item.number > kNumberCap) item.number = kNumberCap;
    } else if (IsLetter(text[at])) {
      for (; at < text.size() && IsLetter(text[at]); ++at) item.word += text[at];
    } else {
      Fail(kIllegalFunctionCall, where);
    }
    if (at < text.size()) {
      char c = text[at];
      if (IsDateSeparator(c) || c == ':') {
        item.separator = c;
        ++at;
      } else if (c == ' ' || (c == ',' && at + 1 < text.size() && text[at + 1] == ' ')) {
        item.separator = c;
        for (++at; at < text.size() && text[at] == ' ';) ++at;
      } else {
        Fail(kIllegalFunctionCall, where);
      }
      if (at == text.size()) {
        // Trailing blanks end the text; any other separator wants an item.
        if (item.separator != ' ') Fail(kIllegalFunctionCall, where);
        item.separator = '\0';
      }
    }
    items.push_back(item);
  }
  return items;
}

bool IsWord(const DateItem& item, const char* upper) {
  if (item.isNumber || item.word.size() != 2) return false;
  return UpperCase(item.word) == upper;
}

// The items from `first` on must be a time of day: hours, minutes and
// optional seconds joined by ":", then optionally AM or PM. Error 5 otherwise.
void CheckTimePart(const std::vector<DateItem>& items, size_t first, Where where) {
  std::vector<int> parts;
  bool twelveHour = false;
  for (size_t at = first;;) {
    if (at == items.size() || !items[at].isNumber || parts.size() == 3) {
      Fail(kIllegalFunctionCall, where);
    }
    parts.push_back(items[at].number);
    char separator = items[at++].separator;
    if (separator == ':') continue;
    if (separator == '\0') break;
    bool lastIsHalf =
        at + 1 == items.size() && (IsWord(items[at], "AM") || IsWord(items[at], "PM"));
    if (separator != ' ' || !lastIsHalf) Fail(kIllegalFunctionCall, where);
    twelveHour = true;
    break;
  }
  bool valid = parts.size() >= 2 && parts[0] <= (twelveHour ? 12 : 23) && parts[1] <= 59 &&
               (parts.size() == 2 || parts[2] <= 59);
  if (!valid) Fail(kIllegalFunctionCall, where);
}

}  // namespace

int64_t DayNumber(const CalendarDay& day) { return DaysFromCivil(day.year, day.month, day.day); }

CalendarDay DayOfNumber(int64_t number) {
  const CivilDate date = CivilFromDays(number);
  return CalendarDay{date.year, date.month, date.day};
}

bool DayExists(const CalendarDay& day) { return DateExists(day.year, day.month, day.day); }

DateSerial SerialFromDate(int year, int month, int day, int hour, int minute, int second,
                          Where where) {
  if (year < 1753 || year > 2078 || !DateExists(year, month, day)) {
    Fail(kIllegalFunctionCall, where);
  }
  return static_cast<double>(SerialDay(year, month, day)) +
         (hour * 3600.0 + minute * 60.0 + second) / kSecondsPerDay;
}

DateSerial MomentOf(const ClockReading& reading) {
  // The clock's own date is taken as it comes: no year range applies to it.
  return static_cast<double>(SerialDay(reading.year, reading.month, reading.day)) +
         (reading.hour * 3600.0 + reading.minute * 60.0 + reading.second) / kSecondsPerDay;
}

Text TodayTextOf(const ClockReading& reading) {
  return DayText({reading.year, reading.month, reading.day});
}

CalendarDay DayOfMoment(DateSerial moment) {
  CivilDate date = CivilFromDays(static_cast<int64_t>(std::floor(moment)) + kDayZero);
  return {date.year, date.month, date.day};
}

Text DayText(const CalendarDay& day) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", day.month, day.day, day.year);
  return buffer;
}

Text SlashDayText(const CalendarDay& day) {
  Text text = DayText(day);
  std::replace(text.begin(), text.end(), '-', '/');
  return text;
}

DateSerial DaySerial(const CalendarDay& day, Where where) {
  return SerialFromDate(day.year, day.month, day.day, 0, 0, 0, where);
}

Text ClockTextOf(const ClockReading& reading) {
  int hour = reading.hour, minute = reading.minute, second = reading.second;
  if (reading.hundredths >= 50) {
    if (++second == 60) {
      second = 0;
      if (++minute == 60) {
        minute = 0;
        ++hour;
      }
    }
    // Rounding up in the last half second would give hour 24: the text
    // stays on the day's last second instead.
    if (hour == 24) hour = reading.hour, minute = reading.minute, second = reading.second;
  }
  return TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second);
}

Text FormatMoment(DateSerial moment, const Text& pattern, Where where) {
  bool longForm = pattern == "MM/DD/YY HH:MM AM/PM";
  if (!longForm && pattern != "dd mmm yy") Fail(kIllegalFunctionCall, where);
  double rounded = moment + 0.5 / kSecondsPerDay;
  // Years 100..9999; beyond them (or for no number at all) there is no date.
  if (!(rounded >= SerialDay(100, 1, 1) && rounded < SerialDay(10000, 1, 1))) {
    Fail(kIllegalFunctionCall, where);
  }
  double wholeDays = std::floor(rounded);
  auto day = static_cast<int64_t>(wholeDays);
  auto seconds = static_cast<int>((rounded - wholeDays) * kSecondsPerDay);
  if (seconds >= kSecondsPerDay) {
    seconds -= kSecondsPerDay;
    ++day;
  }
  CivilDate date = CivilFromDays(day + kDayZero);
  Text year = TwoDigits(date.year % 100);
  if (!longForm) {
    static constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return TwoDigits(date.day) + " " + kMonthNames[date.month - 1] + " " + year;
  }
  int hour = seconds / 3600;
  int minute = seconds / 60 % 60;
  int clockHour = hour % 12 == 0 ? 12 : hour % 12;
  return TwoDigits(date.month) + "/" + TwoDigits(date.day) + "/" + year + " " +
         TwoDigits(clockHour) + ":" + TwoDigits(minute) + (hour < 12 ? " AM" : " PM");
}

DateSerial DateTextToSerialIn(const Text& text, int currentYear, Where where) {
  return ReadDateTextIn(text, currentYear, where).serial;
}

DateTextReading ReadDateTextIn(const Text& text, int currentYear, Where where) {
  std::vector<DateItem> items = CutDateItems(text, where);

  // The date is the run of numbers before a time part (a number followed
  // by ":"); its numbers must be joined by date separators.
  size_t count = 0;
  while (count < items.size() && items[count].isNumber && items[count].separator != ':') {
    bool joined = IsDateSeparator(items[count].separator);
    ++count;
    if (!joined) break;
  }
  if (count < 2 || count > 3 || IsDateSeparator(items[count - 1].separator)) {
    Fail(kIllegalFunctionCall, where);
  }
  if (count < items.size()) CheckTimePart(items, count, where);

  int month = items[0].number;
  int day = items[1].number;
  int year = currentYear;
  if (count == 3) {
    year = items[2].number;
  } else if (!DateExists(currentYear, month, day)) {
    // Month and year, on the first of the month.
    year = day;
    day = 1;
  }
  DateTextReading reading;
  reading.centuryAssumed = year <= 99;
  if (reading.centuryAssumed) year += 1900;
  if (year < 100 || year > 9999 || !DateExists(year, month, day)) {
    Fail(kIllegalFunctionCall, where);
  }
  reading.serial = SerialFromDate(year, month, day, 0, 0, 0, where);
  reading.year = year;
  return reading;
}

}  // namespace tovan
