// The clock's forms, read one after another, name the same day and moment.
#include "os/clock.h"

#include <gtest/gtest.h>

namespace tovan {
namespace {

TEST(DateTextTest, ClockOperationsAgree) {
  DateSerial today = DateTextToSerial(TodayText());
  EXPECT_NEAR(CurrentMoment(), today + 0.5, 0.5 + 1.0 / 86400);
  EXPECT_EQ(DateTextToSerial("03/17/1997"), 35506);
  EXPECT_EQ(ClockText().size(), 8u);
}

}  // namespace
}  // namespace tovan
