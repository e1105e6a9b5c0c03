// Reading TOVAN.LOG back for --history. The log may be large (a line per
// reminder for years), so it is read in large blocks and cut into lines in
// place, and each address text is turned into its key once.
#include "audit/log_history.h"

#include <algorithm>
#include <memory>
#include <string>

#include "audit/file_names.h"
#include "base/cp437.h"
#include "base/number.h"
#include "files/files.h"
#include "netmail/address.h"
#include "os/clock.h"

namespace tovan {

namespace {

const Text kSentTo = "Message sent to ";
const Text kAt = " at ";
const Text kFor = " For:";

// A line begins with the date (10 characters), a blank, the time (8) and a
// blank; what follows names the reminder.
constexpr size_t kEntryStart = 20;

int TwoDigits(const Text& text, size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// "MM-DD-YYYY" at the start of the line, a day of the calendar.
std::optional<CalendarDay> LineDay(const Text& line) {
  for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (!IsDigit(line[i])) return std::nullopt;
  if (line[2] != '-' || line[5] != '-') return std::nullopt;
  CalendarDay day{TwoDigits(line, 6) * 100 + TwoDigits(line, 8), TwoDigits(line, 0),
                  TwoDigits(line, 3)};
  if (day.month < 1 || day.month > 12 || day.day < 1 ||
      day.day > DaysInMonth(day.year, day.month))
    return std::nullopt;
  return day;
}

CalendarDay DayOfNumber(int64_t number) {
  // The inverse of DayNumber, by the same era arithmetic.
  const int64_t z = number + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return CalendarDay{static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

Text TwoDigitText(int value) {
  return Text(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

// "MM/DD/YYYY".
Text SlashDate(const CalendarDay& day) {
  Text year = PlainNumberText(static_cast<int32_t>(day.year));
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  return TwoDigitText(day.month) + "/" + TwoDigitText(day.day) + "/" + year;
}

Text Counted(int count, const char* one, const char* many) {
  return PlainNumberText(static_cast<int32_t>(count)) + " " + (count == 1 ? one : many);
}

// Addresses in the order of their parts; texts that are no address after
// them, in byte order.
bool AddressBefore(const Text& a, const Text& b) {
  const std::optional<NetAddress> x = ParseNetAddress(a), y = ParseNetAddress(b);
  if (x && y) {
    auto parts = [](const NetAddress& n) { return std::tuple(n.zone, n.net, n.node, n.point); };
    if (parts(*x) != parts(*y)) return parts(*x) < parts(*y);
    return a < b;
  }
  if (x || y) return x.has_value();
  return a < b;
}

}  // namespace

int64_t DayNumber(const CalendarDay& day) {
  const int64_t y = day.year - (day.month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = day.month > 2 ? day.month - 3 : day.month + 9;
  const int64_t doy = (153 * mp + 2) / 5 + day.day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::optional<LogRecord> ReadLogRecord(const Text& line) {
  if (line.size() <= kEntryStart || line[10] != ' ' || line[kEntryStart - 1] != ' ')
    return std::nullopt;
  std::optional<CalendarDay> day = LineDay(line);
  if (!day) return std::nullopt;
  const Text entry = TrimBlanks(line.substr(kEntryStart));
  // As the once-a-day match reads it: the reason after the last " For:",
  // the address after the last " at " before it (a name may hold " at ").
  if (entry.compare(0, kSentTo.size(), kSentTo) != 0) return std::nullopt;
  const size_t reason = entry.rfind(kFor);
  if (reason == Text::npos || reason < kSentTo.size()) return std::nullopt;
  size_t at = entry.rfind(kAt, reason);
  if (at == Text::npos || at < kSentTo.size() - 1) return std::nullopt;
  const size_t address = at + kAt.size();
  if (address > reason) return std::nullopt;
  return LogRecord{*day, entry.substr(kSentTo.size(), at > kSentTo.size() ? at - kSentTo.size() : 0),
                   entry.substr(address, reason - address),
                   TrimBlanks(entry.substr(reason + kFor.size()))};
}

HistoryTally::HistoryTally(int64_t firstDay, int64_t lastDay)
    : firstDay_(firstDay), lastDay_(lastDay) {}

void HistoryTally::AddLine(const Text& line) {
  std::optional<LogRecord> record = ReadLogRecord(line);
  if (!record) {
    if (line.find_first_not_of(' ') != Text::npos) ++notRead_;
    return;
  }
  const int64_t day = DayNumber(record->day);
  if (day < firstDay_ || day > lastDay_) return;
  auto known = keyOfText_.find(record->address);
  if (known == keyOfText_.end())
    known = keyOfText_.emplace(record->address, AddressKey(record->address)).first;
  auto [slot, added] = byKey_.emplace(known->second, recipients_.size());
  if (added) {
    recipients_.emplace_back();
    recipients_.back().key = known->second;
    recipients_.back().firstDay = day;
    recipients_.back().lastDay = day;
  }
  Recipient& recipient = recipients_[slot->second];
  ++recipient.count;
  ++recipient.reasons[record->reason];
  recipient.firstDay = std::min(recipient.firstDay, day);
  // The latest line names the recipient; of one day, the last in the log.
  if (day >= recipient.lastDay || added) {
    recipient.lastDay = day;
    recipient.name = std::move(record->name);
    recipient.address = std::move(record->address);
  }
  ++reminders_;
}

Text HistoryTally::Report(int days) const {
  std::vector<const Recipient*> order;
  for (const Recipient& recipient : recipients_) order.push_back(&recipient);
  std::sort(order.begin(), order.end(), [](const Recipient* a, const Recipient* b) {
    if (a->count != b->count) return a->count > b->count;
    return AddressBefore(a->key, b->key);
  });
  Text report;
  for (const Recipient* recipient : order) {
    std::vector<std::pair<Text, int>> reasons(recipient->reasons.begin(),
                                              recipient->reasons.end());
    std::stable_sort(reasons.begin(), reasons.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    Text why;
    for (const auto& [reason, count] : reasons) {
      if (!why.empty()) why += ", ";
      why += PlainNumberText(static_cast<int32_t>(count)) + " " + reason;
    }
    report += GlyphsOf(recipient->address + "  " + recipient->name + "  " +
                       PlainNumberText(static_cast<int32_t>(recipient->count)) + " (" + why +
                       ")  " + SlashDate(DayOfNumber(recipient->firstDay)) + "-" +
                       SlashDate(DayOfNumber(recipient->lastDay))) +
              "\n";
  }
  report += Counted(reminders_, "reminder", "reminders") + " to " +
            Counted(static_cast<int>(recipients_.size()), "address", "addresses") +
            " in the last " + Counted(days, "day", "days") + " (" +
            SlashDate(DayOfNumber(firstDay_)) + "-" + SlashDate(DayOfNumber(lastDay_)) + ")";
  if (notRead_ > 0) report += ", " + Counted(notRead_, "line not read", "lines not read");
  return report + "\n";
}

namespace {

// The log's lines, cut as every reader of the log cuts them: a line ends at
// CR, LF or CR LF; NULs and Ctrl-Z marks are dropped (a line may follow a
// mark that an editor left); a UTF-8 byte-order mark at the start is
// skipped. A last line without its line end is one being written, and is
// left out.
class LogLines {
 public:
  explicit LogLines(HistoryTally& tally) : tally_(tally) {}
  void Take(const char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      const char c = bytes[i];
      if (atStart_) {
        atStart_ = false;
        if (static_cast<unsigned char>(c) == 0xEF) {
          bomLeft_ = 2;
          continue;
        }
      }
      if (bomLeft_ > 0) {
        static const char kRest[] = {'\xBB', '\xBF'};
        if (c == kRest[2 - bomLeft_]) {
          --bomLeft_;
          continue;
        }
        line_.insert(line_.begin(), static_cast<char>(0xEF));
        bomLeft_ = 0;
      }
      if (c == '\n' && afterCr_) {
        afterCr_ = false;
        continue;
      }
      afterCr_ = c == '\r';
      if (c == '\r' || c == '\n') {
        tally_.AddLine(line_);
        line_.clear();
      } else if (c != '\0' && c != '\x1a') {
        line_ += c;
      }
    }
  }

 private:
  HistoryTally& tally_;
  Text line_;
  bool atStart_ = true;
  int bomLeft_ = 0;
  bool afterCr_ = false;
};

// The log open for reading, under its lock while it is read: a run that
// appends a line meanwhile is waited for, or waits.
class LockedLog {
 public:
  LockedLog(Os& os, const std::string& path) : os_(os), handle_(os.Open(path, OsOpenMode::kRead,
                                                                      Where::current())) {
    try {
      os_.LockFile(handle_, Where::current());
    } catch (...) {
      os_.Close(handle_);
      throw;
    }
  }
  ~LockedLog() {
    os_.UnlockFile(handle_);
    os_.Close(handle_);
  }
  LockedLog(const LockedLog&) = delete;
  LockedLog& operator=(const LockedLog&) = delete;
  int handle() const { return handle_; }

 private:
  Os& os_;
  int handle_;
};

}  // namespace

std::optional<Text> LogHistory(Os& os, int days) {
  if (!RegularFileExists(os, kActivityLogName)) return std::nullopt;
  const int64_t today = DayNumber(DayOfMoment(CurrentMoment(os)));
  HistoryTally tally(today - days + 1, today);
  InFile(kActivityLogName, [&] {
    LockedLog log(os, os.ResolvePath(kActivityLogName));
    LogLines lines(tally);
    constexpr size_t kBlock = 1 << 20;
    std::unique_ptr<char[]> block(new char[kBlock]);
    while (size_t got = os.Read(log.handle(), block.get(), kBlock, Where::current()))
      lines.Take(block.get(), got);
  });
  return tally.Report(days);
}

}  // namespace tovan
