// What the screen says about the league report's refresh: the line under
// the refusal when the refresh did not rewrite bbsinfo.lst, and the notes
// after the audit's summary when something about it was not as it should be.
#ifndef TOVAN_AUDIT_REPORT_REFRESH_H_
#define TOVAN_AUDIT_REPORT_REFRESH_H_

#include <vector>

#include "audit/run_settings.h"
#include "base/clock_reading.h"
#include "base/text.h"

namespace tovan {

// A file's time as the screen shows moments: "12/23/26 10:00 AM".
Text FileMomentText(const ClockReading& modified);

// The line under the refusal: `bbsinfo.lst was not rewritten by "mok
// bbsinfo >>NUL" (exit status 1); it is from 12/23/26 10:00 AM`.
Text NotRewrittenDetail(const ReportRefresh& refresh);

// The notes after the summary, in order; none when the refresh rewrote the
// report and ended with status 0. A report audited as it stood (only with
// --old-report) says how old it is; a report rewritten by a command that
// ended with another status says that status.
std::vector<Text> RefreshNotes(const ReportRefresh& refresh);

}  // namespace tovan

#endif  // TOVAN_AUDIT_REPORT_REFRESH_H_
