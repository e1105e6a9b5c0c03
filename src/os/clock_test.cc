// The clock's forms, read one after another, name the same day and moment.
#include "os/clock.h"

#include <gtest/gtest.h>

namespace tovan {
namespace {

TEST(DateTextTest, ClockOperationsAgree) {
  std::unique_ptr<Os> os = MakeSystemOs(0, nullptr);
  DateSerial today = DateTextToSerial(*os, TodayText(*os));
  EXPECT_NEAR(CurrentMoment(*os), today + 0.5, 0.5 + 1.0 / 86400);
  EXPECT_EQ(DateTextToSerial(*os, "03/17/1997"), 35506);
  EXPECT_EQ(ClockText(*os).size(), 8u);
}

}  // namespace
}  // namespace tovan
