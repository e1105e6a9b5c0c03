// SPDX-License-Identifier: GPL-2.0-or-later
// Appending to TOVAN.LOG, and reading it back. A line is added at the append
// position found under the log's lock, so a Ctrl-Z that an editor left near
// the end is written over rather than kept before the line, and a second
// program appending the same way never writes over it. The log may be large
// (a line per reminder for years), so it is read in large blocks and cut
// into lines in place.
#include "audit/activity_log.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audit/file_names.h"
#include "base/date.h"
#include "files/files.h"
#include "netmail/address.h"
#include "os/clock.h"

namespace tovan {

namespace {

// A line begins with the date (10 characters), a blank, the time (8) and a
// blank; what follows names the reminder.
constexpr size_t kDateSize = 10;
constexpr size_t kTimeSize = 8;
constexpr size_t kEntryStart = kDateSize + 1 + kTimeSize + 1;

const Text kSentTo = "Message sent to ";
const Text kAt = " at ";
const Text kFor = " For:";

int TwoDigits(std::string_view text, size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// Where the last `what` begins that ends at or before `end`, as
// text.rfind(what, end - what.size()) gives it, found by its last byte:
// rfind compares the whole text at every position, and a log line is
// searched twice from its end.
size_t LastBefore(std::string_view text, std::string_view what, size_t end) {
  const char* const data = text.data();
  const size_t n = what.size();
  const char last = what[n - 1];
  for (size_t i = std::min(end, text.size()); i >= n; --i)
    if (data[i - 1] == last && std::memcmp(data + i - n, what.data(), n) == 0) return i - n;
  return std::string_view::npos;
}

// Whether `what` stands in `text` at `at`.
bool TextAt(std::string_view text, size_t at, std::string_view what) {
  return at <= text.size() && text.size() - at >= what.size() &&
         std::memcmp(text.data() + at, what.data(), what.size()) == 0;
}

// "MM-DD-YYYY" at the start of the line, a day of the calendar.
std::optional<CalendarDay> LineDay(std::string_view line) {
  for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
    if (!IsDigit(line[i])) return std::nullopt;
  if (line[2] != '-' || line[5] != '-') return std::nullopt;
  CalendarDay day{TwoDigits(line, 6) * 100 + TwoDigits(line, 8), TwoDigits(line, 0),
                  TwoDigits(line, 3)};
  if (!DayExists(day)) return std::nullopt;
  return day;
}

}  // namespace

Text ReasonText(Verdict reason) { return Text(RowOf(reason).reasonText); }

std::optional<Verdict> ReasonOfText(std::string_view text) {
  for (const FailingVerdictRow& row : kFailingVerdictRows)
    if (row.reasonText == text) return row.verdict;
  return std::nullopt;
}

LogRecord RecordOfNow(Os& os, const Text& name, const Text& address, Verdict reason) {
  const ClockReading date = os.ReadClock();
  Text time = ClockText(os);
  return LogRecord{{date.year, date.month, date.day}, std::move(time), name, address, reason};
}

Text LogLineText(const LogRecord& record) {
  return DayText(record.day) + " " + record.time + " " + kSentTo + record.name + kAt +
         record.address + kFor + ReasonText(record.reason) + "\r\n";
}

std::optional<LogRecordView> ReadLogRecordIn(std::string_view line) {
  if (line.size() <= kEntryStart || line[kDateSize] != ' ' || line[kEntryStart - 1] != ' ')
    return std::nullopt;
  std::optional<CalendarDay> day = LineDay(line);
  if (!day) return std::nullopt;
  size_t first = kEntryStart;
  while (first < line.size() && line[first] == ' ') ++first;
  if (!TextAt(line, first, kSentTo)) return std::nullopt;
  const size_t nameStart = first + kSentTo.size();
  size_t reason = std::string_view::npos;
  std::optional<Verdict> reasonRead;
  // Nearly every line ends in " For:" and a reason's text, blanks after it
  // aside. That " For:" is the last (no reason's text holds one), and the
  // text after it the reason: the line need not be searched.
  size_t end = line.size();
  while (end > 0 && line[end - 1] == ' ') --end;
  for (const FailingVerdictRow& row : kFailingVerdictRows) {
    const std::string_view text = row.reasonText;
    const size_t length = kFor.size() + text.size();
    if (end >= length && line[end - length] == ' ' && TextAt(line, end - text.size(), text) &&
        TextAt(line, end - length, kFor)) {
      reason = end - length;
      reasonRead = row.verdict;
      break;
    }
  }
  if (!reasonRead) {
    reason = LastBefore(line, kFor, line.size());
    if (reason == std::string_view::npos) return std::nullopt;
    reasonRead = ReasonOfText(TrimmedOfBlanks(line.substr(reason + kFor.size())));
  }
  if (reason < nameStart) return std::nullopt;
  // The " at " may begin on the blank that ends "Message sent to ", when
  // the name is empty.
  const size_t at = LastBefore(line, kAt, reason + kAt.size());
  if (at == std::string_view::npos || at + 1 < nameStart) return std::nullopt;
  const size_t address = at + kAt.size();
  if (address > reason || !reasonRead) return std::nullopt;
  const char* const data = line.data();
  return LogRecordView{*day, std::string_view(data + kDateSize + 1, kTimeSize),
                       std::string_view(data + nameStart, at > nameStart ? at - nameStart : 0),
                       std::string_view(data + address, reason - address), *reasonRead};
}

std::optional<LogRecord> ReadLogRecord(std::string_view line) {
  const std::optional<LogRecordView> view = ReadLogRecordIn(line);
  if (!view) return std::nullopt;
  return LogRecord{view->day, Text(view->time), Text(view->name), Text(view->address),
                   view->reason};
}

ReminderKey KeyOf(const Text& address, Verdict reason) {
  return ReminderKey{AddressKey(address), reason};
}

void LogLineCutter::Take(const char* bytes, size_t size) {
  if (!pastStart_) {
    // A UTF-8 byte-order mark (EF BB BF), as Windows editors put at the
    // start of a text file, is no part of the first line.
    static const Text kMark = "\xEF\xBB\xBF";
    while (size > 0 && start_.size() < kMark.size() &&
           kMark.compare(0, start_.size(), start_) == 0) {
      start_ += *bytes++;
      --size;
    }
    if (start_.size() < kMark.size() && kMark.compare(0, start_.size(), start_) == 0)
      return;  // all of it so far may still be the mark
    pastStart_ = true;
    if (start_ != kMark) TakeText(start_.data(), start_.size());
    start_.clear();
  }
  TakeText(bytes, size);
}

void LogLineCutter::TakeText(const char* bytes, size_t size) {
  size_t i = 0;
  while (i < size) {
    if (afterCr_) {
      afterCr_ = false;
      if (bytes[i] == '\n') {
        ++i;
        continue;
      }
    }
    // The run of ordinary bytes ahead is taken in one piece: a whole line
    // in the block is handed over where it stands.
    const size_t run = FindLineControl(bytes, i, size);
    const std::string_view piece(bytes + i, run - i);
    if (run == size) {
      line_.append(piece);
      break;
    }
    const char c = bytes[run];
    i = run + 1;
    if (c != '\r' && c != '\n') {
      line_.append(piece);  // a NUL or a Ctrl-Z, dropped
      continue;
    }
    if (line_.empty()) {
      onLine_(piece);
    } else {
      line_.append(piece);
      onLine_(line_);
      line_.clear();
    }
    afterCr_ = c == '\r';
  }
}

void LogLineCutter::End() {
  if (!pastStart_) {
    pastStart_ = true;
    TakeText(start_.data(), start_.size());
    start_.clear();
  }
  if (!line_.empty()) onLine_(line_);
  line_.clear();
}

bool ReadLogLines(Os& os, const LogLineCutter::OnLine& onLine, UnendedLine unended) {
  if (!RegularFileExists(os, kActivityLogName)) return false;
  // Read under the log's lock: a run that appends a line meanwhile is
  // waited for, or waits.
  FileHandle log(os, kActivityLogName, OsOpenMode::kRead);
  FileLock lock(log);
  LogLineCutter lines(onLine);
  constexpr size_t kBlock = 1 << 20;
  std::unique_ptr<char[]> block(new char[kBlock]);
  while (size_t got = log.Read(block.get(), kBlock)) lines.Take(block.get(), got);
  if (unended == UnendedLine::kTaken) lines.End();
  return true;
}

void LoggedReminders::Add(const LogRecordView& record) {
  // Only an address text not met before is copied, and has its key made.
  auto known = keyOfText_.find(record.address);
  if (known == keyOfText_.end()) {
    const Text text(record.address);
    known = keyOfText_.emplace(text, AddressKey(text)).first;
  }
  Logged& logged = logged_[ReminderKey{known->second, record.reason}];
  const int64_t day = DayNumber(record.day);
  ++logged.untaken;
  if (day > logged.latestDay) {
    logged.latestDay = day;
    logged.ofLatestDay = 0;
  }
  if (day == logged.latestDay) ++logged.ofLatestDay;
}

std::optional<CalendarDay> LoggedReminders::Take(const Text& recipientAddress, Verdict reason) {
  auto found = logged_.find(KeyOf(recipientAddress, reason));
  if (found == logged_.end() || found->second.untaken == 0) return std::nullopt;
  --found->second.untaken;
  return DayOfNumber(found->second.latestDay);
}

std::vector<LoggedReminders::Lines> LoggedReminders::LinesOfToday() const {
  std::vector<Lines> lines;
  for (const auto& [key, logged] : logged_)
    if (logged.latestDay == today_)
      lines.push_back({key, logged.ofLatestDay});
  return lines;
}

LoggedReminders ReadRemindersOf(Os& os, const CalendarDay& today, int days) {
  const int64_t lastDay = DayNumber(today);
  const int64_t firstDay = lastDay - days + 1;
  LoggedReminders logged(today);
  ReadLogLines(os, [&](std::string_view line) {
    // The date at the start is looked at first: most lines of a long log
    // are of other days.
    const std::optional<CalendarDay> day = line.size() > kDateSize ? LineDay(line) : std::nullopt;
    if (!day || DayNumber(*day) < firstDay || DayNumber(*day) > lastDay) return;
    if (const std::optional<LogRecordView> record = ReadLogRecordIn(line)) logged.Add(*record);
  });
  return logged;
}

void PrepareActivityLog(Os& os, bool dryRun) {
  const bool existed = RegularFileExists(os, kActivityLogName);
  if (!existed && dryRun) return;
  { AppendingFile log(os, kActivityLogName); }
  // The new name must outlive a power cut as the lines in the file do.
  if (!existed) SyncDirectoryOf(os, kActivityLogName);
}

void LogMessageSent(Os& os, const LogRecord& record) {
  AppendingFile log(os, kActivityLogName);
  log.AppendLineAndSync(LogLineText(record));
}

}  // namespace tovan
