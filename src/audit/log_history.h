// SPDX-License-Identifier: GPL-2.0-or-later
// What TOVAN.LOG says was sent over the last days, for `tovan --history`:
// one line per recipient address, most reminded first, and a total. The log
// is read as the once-a-day match reads it (ReadLogLines and ReadLogRecord,
// audit/activity_log.h: its lines cut alike, addresses compared by their
// parts), under the log's lock, so a run writing meanwhile is waited for;
// nothing is written.
#ifndef TOVAN_AUDIT_LOG_HISTORY_H_
#define TOVAN_AUDIT_LOG_HISTORY_H_

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "audit/activity_log.h"
#include "base/date.h"
#include "base/text.h"
#include "os/os.h"

namespace tovan {

// The days --history looks back by default, and the most it takes.
constexpr int kHistoryDefaultDays = 30;
constexpr int kHistoryMostDays = 3650;

// Gathers the records of the log for the days `firstDay` to `lastDay`
// (day numbers of DayNumber, base/date.h), one entry per address.
class HistoryTally {
 public:
  HistoryTally(int64_t firstDay, int64_t lastDay);
  // One line of the log as read (without its line end); a line that is no
  // record (ReadLogRecord) is counted as not read, unless it is blank.
  void AddLine(std::string_view line);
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
    std::array<int, kFailingVerdictCount> reasons{};  // by FailingIndex
    int64_t firstDay = 0, lastDay = 0;
  };
  int64_t firstDay_, lastDay_;
  std::vector<Recipient> recipients_;
  std::unordered_map<Text, size_t> byKey_;  // AddressKey -> recipient
  // Address text, as the lines write it -> recipient.
  std::unordered_map<Text, size_t, ViewHash, std::equal_to<>> recipientOfText_;
  int reminders_ = 0;
  int notRead_ = 0;
  // The date of the line before, and its DayNumber.
  CalendarDay lastDate_{0, 0, 0};
  int64_t lastDateNumber_ = 0;
};


// Reads the log of the current directory and gives the report for the last
// `days` days, today (the clock's) included; nothing when there is no log.
std::optional<Text> LogHistory(Os& os, int days);

}  // namespace tovan

#endif  // TOVAN_AUDIT_LOG_HISTORY_H_
