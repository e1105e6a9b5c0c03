// SPDX-License-Identifier: GPL-2.0-or-later
// The clock's date and time in the forms the program uses, each from one
// reading of the local clock (Os::ReadClock) put through the pure date
// operations of base/date.h.
#ifndef TOVAN_OS_CLOCK_H_
#define TOVAN_OS_CLOCK_H_

#include "base/date.h"
#include "base/error.h"
#include "base/text.h"
#include "os/os.h"

namespace tovan {

// The serial of the clock's date and time, hundredths dropped.
DateSerial CurrentMoment(Os& os);
// "MM-DD-YYYY".
Text TodayText(Os& os);
// "HH:MM:SS" (base/date.h's ClockTextOf).
Text ClockText(Os& os);

}  // namespace tovan

#endif  // TOVAN_OS_CLOCK_H_
