#include "os/clock.h"

#include "os/platform.h"

namespace tovan {

DateSerial CurrentMoment() { return MomentOf(ReadClock()); }
Text TodayText() { return TodayTextOf(ReadClock()); }
Text ClockText() { return ClockTextOf(ReadClock()); }

DateSerial DateTextToSerial(const Text& text, Where where) {
  return DateTextToSerialIn(text, ReadClock().year, where);
}

}  // namespace tovan
