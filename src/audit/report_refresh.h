// SPDX-License-Identifier: GPL-2.0-or-later
// What the screen says about the league report's refresh: the lines of a
// refusal to send from it (when the refresh did not rewrite bbsinfo.lst or
// failed, and the audit's own for a report that lists no BBS or looks
// stale), and the notes after the audit's summary when something about it
// was not as it should be.
#ifndef TOVAN_AUDIT_REPORT_REFRESH_H_
#define TOVAN_AUDIT_REPORT_REFRESH_H_

#include <vector>

#include "audit/run_settings.h"
#include "base/clock_reading.h"
#include "base/text.h"
#include "console/console.h"

namespace tovan {

// A file's time as the screen shows moments: "12/23/26 10:00 AM".
Text FileMomentText(const ClockReading& modified);

// The line under the refusal: `bbsinfo.lst was not rewritten by "mok
// bbsinfo >>NUL" (exit status 1); it is from 12/23/26 10:00 AM`.
Text NotRewrittenDetail(const ReportRefresh& refresh);

// The line under the refusal of a report the refresh rewrote but that ended
// with another status: `"mok bbsinfo >>NUL" ended with exit status 1;
// bbsinfo.lst was rewritten, and may be cut short`.
Text RefreshFailedDetail(const ReportRefresh& refresh);

// A refusal to send from the report, where the cursor stands: `headline` in
// light red, `detail` (when there is one) under it in grey, and the pause
// of every refusal.
void ShowNothingSent(Console& console, const Text& headline, const Text& detail = "");

// The notes after the summary, in order; none when the refresh rewrote the
// report and ended with status 0. A report audited as it stood (only with
// --old-report) says how old it is; a report rewritten by a command that
// ended with another status says that status.
std::vector<Text> RefreshNotes(const ReportRefresh& refresh);

}  // namespace tovan

#endif  // TOVAN_AUDIT_REPORT_REFRESH_H_
