// SPDX-License-Identifier: GPL-2.0-or-later
// The activity log, TOVAN.LOG: one CR LF line for every message written,
// saying when, to whom and why. The program adds to it, and reads it back
// before an audit (which reminders went out today already) and for
// --history. A line is a LogRecord: LogLineText writes one, ReadLogRecord
// reads one back, and every reader cuts the file into lines with
// LogLineCutter, so what one reader takes for a line every other takes too.
#ifndef TOVAN_AUDIT_ACTIVITY_LOG_H_
#define TOVAN_AUDIT_ACTIVITY_LOG_H_

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "audit/verdict.h"
#include "base/date.h"
#include "base/text.h"
#include "files/files.h"
#include "os/os.h"

namespace tovan {

// Why a reminder went out: its failing verdict, the line's reason. What the
// line says for it is its row's reasonText: "No Recon's", "Old Recon",
// "Wrong Version".
Text ReasonText(Verdict reason);
// The failing verdict whose reason text `text` is, byte for byte; nothing
// for any other.
std::optional<Verdict> ReasonOfText(std::string_view text);

// One line of the log: "MM-DD-YYYY HH:MM:SS Message sent to <name> at
// <address> For:<reason>".
struct LogRecord {
  CalendarDay day;
  Text time;     // "HH:MM:SS" as the line has it; nothing reads it further
  Text name;     // the recipient's name; it may hold " at "
  Text address;  // the recipient's address, as the audit shows it
  Verdict reason = Verdict::kNoRecon;  // a failing one
};

// The record of a message written now: the clock's date and time, two
// readings of it, the date first.
LogRecord RecordOfNow(Os& os, const Text& name, const Text& address, Verdict reason);

// The record's line, ended by CR LF. Blanks at the start of the name stay;
// the line ends in the reason's text, which has none at its end.
Text LogLineText(const LogRecord& record);

// The record of one line (without its line end): the date a day of the
// calendar, then a blank, the time's 8 characters and a blank; blanks
// before "Message sent to " and after the reason are passed over. The
// reason is the text after the last " For:", the address the text between
// the last " at " before it and the reason (a name may hold " at ", an
// address does not). Nothing for a line not of that form or with a reason
// that is no failing verdict's reason text.
std::optional<LogRecord> ReadLogRecord(std::string_view line);
// The same record where the line stands: its texts view the line, and
// nothing is copied (for a reader of every line of a large log).
struct LogRecordView {
  CalendarDay day;
  std::string_view time, name, address;
  Verdict reason = Verdict::kNoRecon;  // a failing one
};
std::optional<LogRecordView> ReadLogRecordIn(std::string_view line);

// A hash of texts that looks views up as they are, with no text made: a
// reader of a long log looks each line's address text up where the line
// holds it.
struct ViewHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// What tells reminders apart in the log: the address by its parts
// (AddressKey, so 1:234/043 is 1:234/43) and the reason.
struct ReminderKey {
  Text address;  // AddressKey of the address
  Verdict reason = Verdict::kNoRecon;  // a failing one
  auto operator<=>(const ReminderKey&) const = default;
};
ReminderKey KeyOf(const Text& address, Verdict reason);
inline ReminderKey KeyOf(const LogRecord& record) { return KeyOf(record.address, record.reason); }

// The log cut into lines, as every reader of it cuts them: a line ends at
// CR, at LF or at CR LF; NULs and Ctrl-Z marks are dropped wherever they
// stand (an editor's Ctrl-Z may lie further back than the append position
// looks, with lines after it); a UTF-8 byte-order mark at the start is
// skipped; a last line without its line end is a line when anything is left
// of it. Fed the file's bytes in blocks of any size, it hands each line
// (without its line end) to `onLine` as soon as the line has ended: where
// the block holds it, when it lies whole in one block and drops no byte,
// else as a copy the cutter keeps. The view holds until `onLine` returns.
class LogLineCutter {
 public:
  using OnLine = std::function<void(std::string_view)>;
  explicit LogLineCutter(OnLine onLine) : onLine_(std::move(onLine)) {}
  void Take(const char* bytes, size_t size);
  // The end of the file: hands over a last line that has no line end.
  void End();

 private:
  void TakeText(const char* bytes, size_t size);

  OnLine onLine_;
  Text line_;
  Text start_;          // the first bytes while they may be a byte-order mark
  bool pastStart_ = false;
  bool afterCr_ = false;  // a LF next is the second half of CR LF
};

// What becomes of a last line without its line end: the once-a-day match
// takes it (a hand edit, a crash: a reminder it names went out), the
// history leaves it out as a line still being written.
enum class UnendedLine { kTaken, kLeftOut };
// Reads TOVAN.LOG of the current directory under its lock (a line being
// appended is waited for) and hands each of its lines, cut by LogLineCutter,
// to `onLine`. False when there is no log; 75 when the name is there but no
// ordinary file. Errors name the log.
bool ReadLogLines(Os& os, const LogLineCutter::OnLine& onLine,
                  UnendedLine unended = UnendedLine::kTaken);

// The reminders the log holds lines of for the days read, counted by their
// key: two BBSes may share an address and a reason.
class LoggedReminders {
 public:
  // For the days read up to `today`.
  explicit LoggedReminders(const CalendarDay& today) : today_(DayNumber(today)) {}
  void Add(const LogRecordView& record);
  // Whether a line for the address and reason is there that no earlier
  // call has taken; takes it, and gives the day of the latest line for
  // them (taken or not).
  std::optional<CalendarDay> Take(const Text& recipientAddress, Verdict reason);

  // The lines of one day, by their key.
  struct Lines {
    ReminderKey key;
    int count = 0;
  };
  // Today's, taken or not.
  std::vector<Lines> LinesOfToday() const;

 private:
  struct Logged {
    int untaken = 0;
    int64_t latestDay = std::numeric_limits<int64_t>::min();  // DayNumber
    int ofLatestDay = 0;    // the lines of that day
  };
  struct KeyHash {
    size_t operator()(const ReminderKey& key) const {
      return std::hash<Text>()(key.address) * 3 + static_cast<size_t>(key.reason);
    }
  };
  int64_t today_;  // DayNumber
  // A long log holds the same few addresses over and over: hashed, and each
  // address text turned into its key once.
  std::unordered_map<ReminderKey, Logged, KeyHash> logged_;
  // AddressKey of each address text met.
  std::unordered_map<Text, Text, ViewHash, std::equal_to<>> keyOfText_;
};

// The records of TOVAN.LOG dated on one of the `days` days that end with
// `today` (today and the days - 1 before it, the year counted); none when
// there is no log. 75 when the log is there but no ordinary file.
LoggedReminders ReadRemindersOf(Os& os, const CalendarDay& today, int days = 1);

// Makes sure, before anything is written, that a line can be added to the
// log: it opens for appending (75 when read-only or no ordinary file). A
// missing log is created, and the game's directory put on the disk with its
// new name, except in a dry run, which creates nothing.
void PrepareActivityLog(Os& os, bool dryRun);

// Adds the record's line for a message just written where an append open
// puts it: the end of the log, unless a Ctrl-Z sits in the last 128 bytes,
// in which case the line starts on the first such mark and writes over it.
// One write, under an exclusive lock on the log from finding the position
// to the write, then the line is put on the disk. The log is created when
// missing; 75 when it cannot be written.
void LogMessageSent(Os& os, const LogRecord& record);

}  // namespace tovan

#endif  // TOVAN_AUDIT_ACTIVITY_LOG_H_
