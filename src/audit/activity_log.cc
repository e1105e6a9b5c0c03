// Appending to TOVAN.LOG. The append position is learnt through an append
// open and the line written there through a byte open, so a Ctrl-Z that an
// editor left near the end is written over rather than kept before the line.
#include "audit/activity_log.h"

#include "audit/file_names.h"
#include "base/date.h"
#include "files/files.h"
#include "os/clock.h"

namespace tovan {

Text LogLineText(const Text& todayText, const Text& clockText, const Text& recipientText,
                 const Text& reasonText) {
  return TrimBlanks(todayText + " " + clockText + " Message sent to " + recipientText + " For:" +
                    reasonText) +
         "\r\n";
}

void LogMessageSent(const Text& reasonText, const Text& recipientText) {
  int channel = NextFreeChannel();
  OpenFile(kActivityLogName, channel, FileMode::ForAppending);
  int32_t position = NextBytePosition(channel);
  CloseFile(channel);

  channel = NextFreeChannel();
  OpenFile(kActivityLogName, channel, FileMode::ForBytes);
  MoveToPosition(channel, position);
  // Date and time are two readings of the clock, the date first.
  Text todayText = TodayText();
  Text clockText = ClockText();
  WriteBytes(channel, LogLineText(todayText, clockText, recipientText, reasonText));
  CloseFile(channel);
}

}  // namespace tovan
