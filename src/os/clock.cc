#include "os/clock.h"

namespace tovan {

DateSerial CurrentMoment(Os& os) { return MomentOf(os.ReadClock()); }
Text TodayText(Os& os) { return TodayTextOf(os.ReadClock()); }
Text ClockText(Os& os) { return ClockTextOf(os.ReadClock()); }

DateSerial DateTextToSerial(Os& os, const Text& text, Where where) {
  return DateTextToSerialIn(text, os.ReadClock().year, where);
}

}  // namespace tovan
