// SPDX-License-Identifier: GPL-2.0-or-later
// One reading of the system clock, local time, as the platform gives it and
// the date operations take it. A header of its own so that what works with
// dates does not see the rest of the platform seam.
#ifndef TOVAN_BASE_CLOCK_READING_H_
#define TOVAN_BASE_CLOCK_READING_H_

namespace tovan {

struct ClockReading {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

}  // namespace tovan

#endif  // TOVAN_BASE_CLOCK_READING_H_
