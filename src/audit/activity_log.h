// The activity log, TOVAN.LOG: one CR LF line for every message written,
// saying when, to whom and why. The program only ever adds to it.
#ifndef TOVAN_AUDIT_ACTIVITY_LOG_H_
#define TOVAN_AUDIT_ACTIVITY_LOG_H_

#include "base/text.h"

namespace tovan {

// "MM-DD-YYYY HH:MM:SS Message sent to <recipient> For:<reason>", trimmed of
// blanks at both ends, then CR LF.
Text LogLineText(const Text& todayText, const Text& clockText, const Text& recipientText,
                 const Text& reasonText);

// Adds the line for a message just written, with the clock's date and time,
// at the log's append position: its end, or the first Ctrl-Z among its last
// 128 bytes, which the line then writes over. The log is created when
// missing; 75 when it cannot be written.
void LogMessageSent(const Text& reasonText, const Text& recipientText);

}  // namespace tovan

#endif  // TOVAN_AUDIT_ACTIVITY_LOG_H_
