// SPDX-License-Identifier: GPL-2.0-or-later
// Reading TOVAN.LOG back for --history. The log may be large (a line per
// reminder for years), so each address text is turned into its key once.
#include "audit/log_history.h"

#include <algorithm>
#include <string>

#include "base/cp437.h"
#include "base/date.h"
#include "base/number.h"
#include "netmail/address.h"
#include "os/clock.h"

namespace tovan {

namespace {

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

HistoryTally::HistoryTally(int64_t firstDay, int64_t lastDay)
    : firstDay_(firstDay), lastDay_(lastDay) {}

void HistoryTally::AddLine(std::string_view line) {
  const std::optional<LogRecordView> record = ReadLogRecordIn(line);
  if (!record) {
    if (line.find_first_not_of(' ') != std::string_view::npos) ++notRead_;
    return;
  }
  // Lines of one day come together: the day's number is counted once.
  const CalendarDay& date = record->day;
  if (date != lastDate_) {
    lastDate_ = date;
    lastDateNumber_ = DayNumber(date);
  }
  const int64_t day = lastDateNumber_;
  if (day < firstDay_ || day > lastDay_) return;
  // The address text is looked up where the line holds it: one hash a line.
  // Only a text not met before is copied, and has its key made.
  auto known = recipientOfText_.find(record->address);
  bool added = false;
  if (known == recipientOfText_.end()) {
    const Text text(record->address);
    auto [slot, newKey] = byKey_.emplace(AddressKey(text), recipients_.size());
    if (newKey) {
      added = true;
      recipients_.emplace_back();
      recipients_.back().key = slot->first;
      recipients_.back().firstDay = day;
      recipients_.back().lastDay = day;
    }
    known = recipientOfText_.emplace(text, slot->second).first;
  }
  Recipient& recipient = recipients_[known->second];
  ++recipient.count;
  ++recipient.reasons[FailingIndex(record->reason)];
  recipient.firstDay = std::min(recipient.firstDay, day);
  // The latest line names the recipient; of one day, the last in the log.
  if (day >= recipient.lastDay || added) {
    recipient.lastDay = day;
    recipient.name.assign(record->name);
    recipient.address.assign(record->address);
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
    // Most given first; of as many, in the order of their texts.
    std::vector<std::pair<Text, int>> reasons;
    for (Verdict reason : kFailingVerdicts)
      if (int count = recipient->reasons[FailingIndex(reason)]; count > 0)
        reasons.emplace_back(ReasonText(reason), count);
    std::sort(reasons.begin(), reasons.end(), [](const auto& a, const auto& b) {
      return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    Text why;
    for (const auto& [reason, count] : reasons) {
      if (!why.empty()) why += ", ";
      why += PlainNumberText(static_cast<int32_t>(count)) + " " + reason;
    }
    report += GlyphsOf(recipient->address + "  " + recipient->name + "  " +
                       PlainNumberText(static_cast<int32_t>(recipient->count)) + " (" + why +
                       ")  " + SlashDayText(DayOfNumber(recipient->firstDay)) + "-" +
                       SlashDayText(DayOfNumber(recipient->lastDay))) +
              "\n";
  }
  report += Counted(reminders_, "reminder", "reminders") + " to " +
            Counted(static_cast<int>(recipients_.size()), "address", "addresses") +
            " in the last " + Counted(days, "day", "days") + " (" +
            SlashDayText(DayOfNumber(firstDay_)) + "-" + SlashDayText(DayOfNumber(lastDay_)) + ")";
  if (notRead_ > 0) report += ", " + Counted(notRead_, "line not read", "lines not read");
  return report + "\n";
}

std::optional<Text> LogHistory(Os& os, int days) {
  const int64_t today = DayNumber(DayOfMoment(CurrentMoment(os)));
  HistoryTally tally(today - days + 1, today);
  if (!ReadLogLines(os, [&tally](std::string_view line) { tally.AddLine(line); },
                    UnendedLine::kLeftOut))
    return std::nullopt;
  return tally.Report(days);
}

}  // namespace tovan
