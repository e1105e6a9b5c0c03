// SPDX-License-Identifier: GPL-2.0-or-later
// The clock's forms, read one after another, name the same day and moment.
#include "os/clock.h"

#include <gtest/gtest.h>

#include "os/test_support.h"

namespace tovan {
namespace {

TEST(ClockTest, ClockOperationsAgree) {
  Os& os = TestSystemOs();
  const int year = os.ReadClock().year;
  DateSerial today = DateTextToSerialIn(TodayText(os), year);
  EXPECT_NEAR(CurrentMoment(os), today + 0.5, 0.5 + 1.0 / 86400);
  EXPECT_EQ(DateTextToSerialIn("03/17/1997", year), 35506);
  EXPECT_EQ(ClockText(os).size(), 8u);
}

}  // namespace
}  // namespace tovan
