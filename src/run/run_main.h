// SPDX-License-Identifier: GPL-2.0-or-later
// The order of one run: the command line, reset option, hold check, title,
// optional files, game detection and refresh, coordinator confirmation, the
// audit. A run ends normally by returning how it ended; a refused operation
// throws RunError, which only RunProgram catches.
#ifndef TOVAN_RUN_RUN_MAIN_H_
#define TOVAN_RUN_RUN_MAIN_H_

#include "console/console.h"
#include "files/files.h"
#include "os/os.h"
#include "run/command_line.h"

namespace tovan {

// The program's exit codes.
enum ExitCode : int {
  kExitNormal = 0,    // every normal end, the hold refusal included
  kExitRefused = 1,   // not the game's directory, not the coordinator's system, a
                      // league report that sends nothing (not rewritten by the
                      // refresh, from a failed refresh, empty, stale), or another
                      // run at work in the directory
  kExitUsage = 2,     // a command line the program does not know, or a RESET
                      // answer of less than a day
  kExitFailure = 255, // after the failure report
};

// Every normal end of the program.
enum class RunEndKind {
  kAudited,             // the audit went through the whole league
  kHoldSet,             // RESET wrote the hold file
  kHoldNotSet,          // RESET was answered with less than a day: no hold
  kHeld,                // a hold in force: the refusal
  kWrongDirectory,      // no game executable here
  kNotCoordinator,      // a pass of the coordinator confirmation failed
  kReportNotRefreshed,  // the refresh left bbsinfo.lst as it was: nothing sent
  kRefreshFailed,       // the refresh ended with another status than 0: nothing sent
  kReportEmpty,         // bbsinfo.lst lists no BBS: nothing sent
  kReportStale,         // no dated BBS of bbsinfo.lst within the age limit: nothing sent
  kAnotherRun,          // another run holds this directory's lock: nothing done
  kUsageShown,          // --help
  kVersionShown,        // --version
  kHistoryShown,        // --history
  kUnknownCommandLine,  // refused before anything was done
};

struct RunEnd {
  RunEndKind kind;
  ExitCode exitCode;
};

// The end of that kind with its exit code: 1 for the wrong directory, not
// the coordinator, a report refused and another run at work, 2 for an
// unknown command line and a RESET of less than a day, 0 for the others.
constexpr RunEnd Ended(RunEndKind kind) {
  switch (kind) {
    case RunEndKind::kWrongDirectory:
    case RunEndKind::kNotCoordinator:
    case RunEndKind::kReportNotRefreshed:
    case RunEndKind::kRefreshFailed:
    case RunEndKind::kReportEmpty:
    case RunEndKind::kReportStale:
    case RunEndKind::kAnotherRun:
      return {kind, kExitRefused};
    case RunEndKind::kUnknownCommandLine:
    case RunEndKind::kHoldNotSet:
      return {kind, kExitUsage};
    case RunEndKind::kAudited:
    case RunEndKind::kHoldSet:
    case RunEndKind::kHeld:
    case RunEndKind::kUsageShown:
    case RunEndKind::kVersionShown:
    case RunEndKind::kHistoryShown:
      return {kind, kExitNormal};
  }
  return {kind, kExitNormal};  // not reached: every kind is named above
}

// The run itself for a command line that starts one (a normal run, a dry
// run, RESET), on the system and the console: builds the run's settings as
// start-up learns them and hands them down. Returns how the run ended.
RunEnd RunMain(Os& os, Console& console, const CommandLine& command);

// What RunProgram runs once the console is up: RunMain, or in a test of
// the way out a step of the test's own.
using RunStep = RunEnd (*)(Os& os, Console& console, const CommandLine& command);

// Reads the command line; answers --help and --version (exit 0) and refuses
// an unknown one (exit 2) without touching anything; otherwise sets up the
// console, takes the game directory's run lock (TOVAN.LCK: a run that finds
// it held by another does nothing else and ends with exit 1), runs `run`,
// lets the lock go and gives back the console, and returns the end's exit
// code, or 255 after the failure report of a run-time error. Anything else
// thrown (a fault of the program) is passed on after the terminal has been
// restored.
int RunProgram(Os& os, RunStep run = RunMain);

}  // namespace tovan

#endif  // TOVAN_RUN_RUN_MAIN_H_
