// What TOVAN.LOG says was sent over the last days, for `tovan --history`:
// one line per recipient address, most reminded first, and a total. The log
// is read as the once-a-day match reads it (a Ctrl-Z anywhere is passed
// over, addresses are compared by their parts), under the log's lock, so a
// run writing meanwhile is waited for; nothing is written.
#ifndef TOVAN_AUDIT_LOG_HISTORY_H_
#define TOVAN_AUDIT_LOG_HISTORY_H_

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/date.h"
#include "base/text.h"
#include "os/os.h"

namespace tovan {

// The days --history looks back by default, and the most it takes.
constexpr int kHistoryDefaultDays = 30;
constexpr int kHistoryMostDays = 3650;

// One line of the log, read back: "MM-DD-YYYY HH:MM:SS Message sent to
// <name> at <address> For:<reason>".
struct LogRecord {
  CalendarDay day;
  Text name;
  Text address;
  Text reason;
};
// The record of one log line (without its line end); nothing for a line
// not of that form or with a date that is no day of the calendar.
std::optional<LogRecord> ReadLogRecord(const Text& line);

// Gathers the records of the log for the days `firstDay` to `lastDay`
// (day numbers of DayNumber), one entry per address.
class HistoryTally {
 public:
  HistoryTally(int64_t firstDay, int64_t lastDay);
  // One line of the log as read (without its line end).
  void AddLine(const Text& line);
  // The report: one line per address, then the total line. Every byte that
  // is no printable character is shown as in the screen's code page, so no
  // text of the log acts on a terminal. Lines end in LF.
  Text Report(int days) const;

 private:
  struct Recipient {
    Text key;      // AddressKey of the address
    Text address;  // as its latest line writes it
    Text name;     // of its latest line
    int count = 0;
    std::map<Text, int> reasons;
    int64_t firstDay = 0, lastDay = 0;
  };
  int64_t firstDay_, lastDay_;
  std::vector<Recipient> recipients_;
  std::unordered_map<Text, size_t> byKey_;      // AddressKey -> recipient
  std::unordered_map<Text, Text> keyOfText_;    // address text -> AddressKey
  int reminders_ = 0;
  int notRead_ = 0;
};

// The day number of a day (days from 1 January 1970; any year).
int64_t DayNumber(const CalendarDay& day);

// Reads the log of the current directory and gives the report for the last
// `days` days, today (the clock's) included; nothing when there is no log.
std::optional<Text> LogHistory(Os& os, int days);

}  // namespace tovan

#endif  // TOVAN_AUDIT_LOG_HISTORY_H_
