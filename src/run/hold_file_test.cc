// SPDX-License-Identifier: GPL-2.0-or-later
// The hold file as the reset option leaves it and the hold check reads it,
// in a real temporary game directory: what is stored, what a refused number
// of days leaves alone, what a power cut leaves, and when the check lets a
// run go on.
#include "run/hold_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "base/number.h"
#include "console/console.h"
#include "console/test_support.h"
#include "files/test_support.h"
#include "os/clock.h"
#include "os/fault_os.h"
#include "os/test_support.h"

namespace tovan {
namespace {

class HoldFileTest : public PlainConsoleTest {
 protected:
  void SetUp() override {
    PlainConsoleTest::SetUp();
    ResetConsole("");  // pauses end at once
  }
  bool HoldThere() const { return std::filesystem::exists(game_.Path("TOVAN.rst")); }

  TestGameDir game_;
};

// The new moment replaces a longer old one whole: no tail of the old text,
// no line end, nothing a later read would take for part of the number.
TEST_F(HoldFileTest, ResetReplacesTheHoldWithOneNumberText) {
  game_.Write("TOVAN.rst", " 45123.6543171296 and a tail the old file had");
  ResetOption(game_.os(), console(), "3");
  const std::string stored = game_.Read("TOVAN.rst");
  EXPECT_EQ(stored, NumberText(TextToNumber(stored)));
  EXPECT_EQ(stored.find_first_of("\r\n\x1a"), std::string::npos);
  // Three days ahead: in force.
  EXPECT_FALSE(CheckHoldFile(game_.os(), console(), "Title", false));
  EXPECT_TRUE(HoldThere());
}

// Days that round outside a 16-bit whole number stop the reset before the
// file is touched: the hold in force stays as it was.
TEST_F(HoldFileTest, RefusedDaysLeaveTheOldHold) {
  game_.Write("TOVAN.rst", " 45123.5");
  for (const char* days : {"32767.5", "-32769", "1e10"}) {
    EXPECT_TRUE(RunErrorIs(kOverflow, [&] {
      ResetOption(game_.os(), console(), days);
    })) << days;
    EXPECT_EQ(game_.Read("TOVAN.rst"), " 45123.5") << days;
  }
}

// An answer that comes to less than a day sets no hold: the hold file in
// force stays as it was, and the console says why. One that rounds to a day
// or more sets it.
TEST_F(HoldFileTest, LessThanADaySetsNoHold) {
  struct {
    const char* days;
    bool set;
  } cases[] = {
      {"", false}, {"two", false}, {"0", false}, {"-1", false}, {"0.4", false},
      {"0.5", false},  // half to even: 0
      {"1.5", true},   // 2
      {"1", true},
  };
  for (const auto& c : cases) {
    game_.Write("TOVAN.rst", " 45123.5");
    ResetConsole("");
    EXPECT_EQ(ResetOption(game_.os(), console(), c.days), c.set) << c.days;
    EXPECT_EQ(game_.Read("TOVAN.rst") == " 45123.5", !c.set) << c.days;
    const std::string refusal =
        std::string("No hold set: \"") + c.days + "\" is not a number of days of 1 or more";
    console().Stop();
    EXPECT_EQ(CapturedPlainOutput().find(refusal) != std::string::npos, !c.set)
        << CapturedPlainOutput();
  }
}

// A hold that has passed lets the run go on and goes, except in a dry run,
// which leaves the directory as it was; one in force keeps the file.
TEST_F(HoldFileTest, CheckGoesOnOnlyPastTheMoment) {
  struct {
    int days;
    bool dryRun;
    bool goesOn, fileStays;
  } cases[] = {
      {-1, false, true, false},  // passed a day ago: deleted
      {-1, true, true, true},    // passed, dry run: kept for the next real run
      {1, false, false, true},   // in force
      {1, true, false, true},    // in force, dry run too
  };
  for (const auto& c : cases) {
    game_.Write("TOVAN.rst", NumberText(CurrentMoment(TestSystemOs()) + c.days));
    EXPECT_EQ(CheckHoldFile(game_.os(), console(), "Title", c.dryRun), c.goesOn)
        << c.days << " " << c.dryRun;
    EXPECT_EQ(HoldThere(), c.fileStays) << c.days << " " << c.dryRun;
  }
}

// A reset cut off by the power after any of its steps. The old hold is
// replaced by deleting it and making the new one, and neither is sure on
// the disk before the directory is: a machine that stops keeps the old hold
// or (had the directory reached the disk) the new one whole, and a run that
// is killed leaves one of them whole or, killed between the two, none. Never
// a hold in part, which the next run's check would refuse.
TEST_F(HoldFileTest, APowerCutInAResetLeavesOneHoldWholeOrNone) {
  const std::string old = " 45123.5";
  // Every reset of the walk at one moment, which the new hold is counted
  // from.
  const ClockReading now = game_.os().ReadClock();
  int steps = 0;
  std::string fresh;
  {
    game_.Write("TOVAN.rst", old);
    FaultOs os(game_.os());
    os.SetClock(now);
    ASSERT_TRUE(ResetOption(os, console(), "3"));
    steps = os.Steps();
    fresh = game_.Read("TOVAN.rst");
  }
  ASSERT_GE(steps, 2) << "a removal and a new file";
  for (int cut = 0; cut <= steps; ++cut) {
    for (const bool machineStops : {true, false}) {
      SCOPED_TRACE(machineStops ? "the machine stopped" : "the run killed");
      game_.Write("TOVAN.rst", old);
      {
        FaultOs os(game_.os());
        os.SetClock(now);
        os.CutPowerAfter(cut);
        ResetConsole("");
        try {
          ResetOption(os, console(), "3");
        } catch (const PowerCut&) {
        }
        if (machineStops) os.DropUnsynced();
      }
      if (machineStops) {
        ASSERT_TRUE(HoldThere()) << "cut after step " << cut;
      }
      if (HoldThere()) {
        const std::string hold = game_.Read("TOVAN.rst");
        EXPECT_TRUE(hold == old || hold == fresh) << "cut after step " << cut << ": " << hold;
      }
      ResetConsole("");
      EXPECT_TRUE(RunErrorIs(0, [&] { CheckHoldFile(game_.os(), console(), "Title", true); }))
          << "cut after step " << cut;
    }
  }
}

}  // namespace
}  // namespace tovan
