// SPDX-License-Identifier: GPL-2.0-or-later
// The texts about the league report's refresh.
#include "audit/report_refresh.h"

#include "audit/file_names.h"
#include "base/date.h"
#include "base/number.h"

namespace tovan {

namespace {

// The command as the program's other messages quote it.
Text Quoted(const Text& command) { return "\"" + command + "\""; }

}  // namespace

Text FileMomentText(const ClockReading& modified) {
  // The pattern has no seconds, and they are dropped, not rounded: 14:05:30 shows as 02:05 PM.
  return FormatMoment(MomentOf(modified), "MM/DD/YY HH:MM AM/PM");
}

Text NotRewrittenDetail(const ReportRefresh& refresh) {
  return kLeagueReportName + Text(" was not rewritten by ") + Quoted(refresh.command) +
         " (exit status " + PlainNumberText(refresh.status) + "); it is from " +
         FileMomentText(refresh.modified);
}

// Gives no file time, because `modified` is filled in only for a report that was not rewritten.
Text RefreshFailedDetail(const ReportRefresh& refresh) {
  return Quoted(refresh.command) + " ended with exit status " + PlainNumberText(refresh.status) +
         "; " + kLeagueReportName + " was rewritten, and may be cut short";
}

void ShowNothingSent(Console& console, const Text& headline, const Text& detail) {
  console.SetColour(12, 0);
  console.PrintLine(headline);
  // Without a detail no empty line is printed, and the headline's colour is still set when the
  // pause begins.
  if (!detail.empty()) {
    console.SetColour(7);
    console.PrintLine(detail);
  }
  console.Pause(5);
}

std::vector<Text> RefreshNotes(const ReportRefresh& refresh) {
  // Checked before the status, so a report left as it was gets this one note even when the command
  // also failed.
  if (!refresh.rewritten)
    return {kLeagueReportName + Text(" is from ") + FileMomentText(refresh.modified) +
            ": the refresh did not rewrite it"};
  // Any status but 0 counts, negative ones too: -2 is shown as "-2".
  if (refresh.status != 0)
    return {Quoted(refresh.command) + " ended with exit status " +
            PlainNumberText(refresh.status)};
  return {};
}

}  // namespace tovan
