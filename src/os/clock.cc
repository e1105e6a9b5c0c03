// SPDX-License-Identifier: GPL-2.0-or-later
#include "os/clock.h"

namespace tovan {

DateSerial CurrentMoment(Os& os) { return MomentOf(os.ReadClock()); }
// A ClockText call after this one reads the clock again, so the pair can straddle midnight.
Text TodayText(Os& os) { return TodayTextOf(os.ReadClock()); }
Text ClockText(Os& os) { return ClockTextOf(os.ReadClock()); }

}  // namespace tovan
