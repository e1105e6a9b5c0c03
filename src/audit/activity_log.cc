// Appending to TOVAN.LOG, and reading back the day's lines. A line is added
// at the append position found under the log's lock, so a Ctrl-Z that an
// editor left near the end is written over rather than kept before the line,
// and a second program appending the same way never writes over it.
#include "audit/activity_log.h"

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
constexpr size_t kEntryStart = 20;

const Text kSentTo = "Message sent to ";
const Text kAt = " at ";
const Text kFor = " For:";

// One text for an address and a reason; no address or reason holds a LF.
// The address counts by its parts, so a line logged to 1:234/043 is the
// reminder to 1:234/43.
Text KeyOf(const Text& recipientAddress, const Text& reasonText) {
  return AddressKey(recipientAddress) + "\n" + reasonText;
}

}  // namespace

Text LogLineText(const Text& todayText, const Text& clockText, const Text& recipientText,
                 const Text& reasonText) {
  return TrimBlanks(todayText + " " + clockText + " " + kSentTo + recipientText + kFor +
                    reasonText) +
         "\r\n";
}

void LoggedReminders::Add(const Text& entry) {
  // The reason is one of the audit's own texts, which hold no " For:"; a
  // name may hold " at ", an address as the audit writes it does not.
  if (entry.compare(0, kSentTo.size(), kSentTo) != 0) return;
  size_t reason = entry.rfind(kFor);
  if (reason == Text::npos || reason < kSentTo.size()) return;
  size_t address = entry.rfind(kAt, reason);
  if (address == Text::npos) return;
  address += kAt.size();
  if (address > reason) return;
  ++count_[KeyOf(entry.substr(address, reason - address), entry.substr(reason + kFor.size()))];
}

bool LoggedReminders::Take(const Text& recipientAddress, const Text& reasonText) {
  auto found = count_.find(KeyOf(recipientAddress, TrimBlanks(reasonText)));
  if (found == count_.end() || found->second == 0) return false;
  --found->second;
  return true;
}

std::vector<LoggedReminders::Lines> LoggedReminders::Untaken() const {
  std::vector<Lines> untaken;
  for (const auto& [key, count] : count_) {
    if (count == 0) continue;
    const size_t cut = key.find('\n');
    untaken.push_back({key.substr(0, cut), key.substr(cut + 1), count});
  }
  return untaken;
}

LoggedReminders ReadRemindersOf(Os& os, FileChannels& files, const CalendarDay& today) {
  LoggedReminders logged;
  if (!RegularFileExists(os, kActivityLogName)) return logged;
  int channel = files.NextFreeChannel();
  files.OpenFile(kActivityLogName, channel, FileMode::ForReading);
  // A line written behind a Ctrl-Z too far back to be written over counts.
  files.ReadPastCtrlZ(channel);
  const Text datePart = DayText(today) + " ";
  Text line;
  while (files.ReadNextLine(channel, line)) {
    if (line.size() > kEntryStart && line.compare(0, datePart.size(), datePart) == 0 &&
        line[kEntryStart - 1] == ' ')
      logged.Add(TrimBlanks(line.substr(kEntryStart)));
  }
  files.CloseFile(channel);
  return logged;
}

void PrepareActivityLog(Os& os, FileChannels& files, bool dryRun) {
  const bool existed = RegularFileExists(os, kActivityLogName);
  if (!existed && dryRun) return;
  int channel = files.NextFreeChannel();
  files.OpenFile(kActivityLogName, channel, FileMode::ForBytes);
  files.CloseFile(channel);
  // The new name must outlive a power cut as the lines in the file do.
  if (!existed) SyncDirectoryOf(os, kActivityLogName);
}

void LogMessageSent(Os& os, FileChannels& files, const Text& recipientText,
                    const Text& reasonText) {
  int channel = files.NextFreeChannel();
  files.OpenFile(kActivityLogName, channel, FileMode::ForBytes);
  // Date and time are two readings of the clock, the date first.
  Text todayText = TodayText(os);
  Text clockText = ClockText(os);
  files.AppendAndSync(channel, LogLineText(todayText, clockText, recipientText, reasonText));
  files.CloseFile(channel);
}

}  // namespace tovan
