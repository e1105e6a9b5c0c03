// SPDX-License-Identifier: GPL-2.0-or-later
// How a run ends: the value RunMain returns for its normal ends, and the one
// way out of RunProgram, which closes every file whichever way the run ended.
#include "run/run_main.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/console.h"
#include "console/test_support.h"
#include "files/files.h"
#include "files/test_support.h"
#include "os/fault_os.h"
#include "os/test_support.h"

namespace tovan {
namespace {

TEST(RunEndTest, EveryEndHasItsExitCode) {
  struct {
    RunEndKind kind;
    ExitCode exitCode;
  } cases[] = {
      {RunEndKind::kAudited, kExitNormal},
      {RunEndKind::kHoldSet, kExitNormal},
      {RunEndKind::kHeld, kExitNormal},  // a hold in force is no refusal
      {RunEndKind::kWrongDirectory, kExitRefused},
      {RunEndKind::kNotCoordinator, kExitRefused},
      {RunEndKind::kReportNotRefreshed, kExitRefused},
      {RunEndKind::kRefreshFailed, kExitRefused},
      {RunEndKind::kReportEmpty, kExitRefused},
      {RunEndKind::kReportStale, kExitRefused},
      {RunEndKind::kAnotherRun, kExitRefused},
      {RunEndKind::kUsageShown, kExitNormal},
      {RunEndKind::kVersionShown, kExitNormal},
      {RunEndKind::kUnknownCommandLine, kExitUsage},
  };
  for (const auto& c : cases) {
    RunEnd end = Ended(c.kind);
    EXPECT_EQ(c.kind, end.kind) << static_cast<int>(c.kind);
    EXPECT_EQ(c.exitCode, end.exitCode) << static_cast<int>(c.kind);
  }
}

class RunMainTest : public PlainConsoleTest {
 protected:
  void SetUp() override {
    PlainConsoleTest::SetUp();
    ResetConsole("");  // pauses end at once
  }
  TestGameDir dir_;
};

// The ends a run reaches without a game to refresh; the others are run for
// real by the end-to-end tests.
TEST_F(RunMainTest, NormalEndsComeBackAsValues) {
  struct {
    const char* remark;
    CommandLine command;
    const char* holdFile;  // nullptr: none
    RunEndKind kind;
  } cases[] = {
      {"no game here", {CommandKind::kAudit, ""}, nullptr, RunEndKind::kWrongDirectory},
      {"a dry run, no game", {CommandKind::kDryRun, ""}, nullptr, RunEndKind::kWrongDirectory},
      {"a hold in force", {CommandKind::kAudit, ""}, " 99999", RunEndKind::kHeld},
      {"a passed hold", {CommandKind::kAudit, ""}, " 1", RunEndKind::kWrongDirectory},
      {"RESET with days", {CommandKind::kResetDays, "2"}, nullptr, RunEndKind::kHoldSet},
      {"RESET asking, over a hold", {CommandKind::kReset, ""}, " 99999", RunEndKind::kHoldSet},
  };
  for (const auto& c : cases) {
    TestGameDir dir;
    if (c.holdFile != nullptr) dir.Write("TOVAN.rst", c.holdFile);
    ResetConsole("3\n");
    FaultOs os(TestSystemOs());  // no fault: it counts the files left open
    EXPECT_EQ(c.kind, RunMain(os, console(), c.command).kind) << c.remark;
    EXPECT_EQ(0, os.OpenFiles()) << c.remark;
  }
}

// A step that ends as `endWith` says (0 by returning, else with that
// run-time error) while it has two files open.
int endWith = 0;
RunEnd EndWithFilesOpen(Os& os, Console&, const CommandLine&) {
  AppendingFile log(os, "TOVAN.LOG");
  log.WriteBytes("kept");
  ReadingFile reading(os, "TOVAN.LOG");
  if (endWith != 0) Fail(endWith);
  return Ended(RunEndKind::kNotCoordinator);
}

TEST_F(RunMainTest, EveryFileIsClosedOnTheWayOut) {
  // On a terminal the console would take the developer's screen and the
  // failure report wait for a key.
  Os& testOs = TestSystemOs();
  if (testOs.StdoutTakesScreen() || (testOs.StdinIsTerminal() && testOs.StdoutIsTerminal()))
    GTEST_SKIP() << "run with standard output not a terminal (as ctest does)";
  char program[] = "tovan";
  char* argv[] = {program, nullptr};
  struct {
    int error;
    int exitCode;
  } cases[] = {{0, 1}, {kDiskFull, 255}};  // 255 follows the failure report
  for (const auto& c : cases) {
    TestGameDir dir;
    endWith = c.error;
    std::unique_ptr<Os> system = MakeSystemOs(1, argv);
    FaultOs os(*system);  // no fault: it counts the files left open
    EXPECT_EQ(c.exitCode, RunProgram(os, EndWithFilesOpen)) << c.error;
    EXPECT_EQ(0, os.OpenFiles()) << c.error;
    EXPECT_EQ("kept", dir.Read("TOVAN.LOG")) << c.error;
  }
  endWith = 0;
}

}  // namespace
}  // namespace tovan
