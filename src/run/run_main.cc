// SPDX-License-Identifier: GPL-2.0-or-later
// The order of one run, top to bottom, and the program's one way out.
#include "run/run_main.h"

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "audit/file_names.h"
#include "audit/games.h"
#include "audit/log_history.h"
#include "audit/mail_directory.h"
#include "base/cp437.h"
#include "audit/recon_audit.h"
#include "audit/run_settings.h"
#include "base/date.h"
#include "console/console.h"
#include "console/failure_report.h"
#include "console/process.h"
#include "files/files.h"
#include "os/os.h"
#include "run/command_line.h"
#include "run/coordinator.h"
#include "run/hold_file.h"

namespace tovan {

namespace {

// A refresh that never ran would leave the old report to be audited, and
// reminders would go out on stale data: the run stops instead, saying what
// the game's directory needs, or, when the sysop's wrapper beside the game
// is there and ran but could not start the game (an emulator missing), what
// it said about that. A command that ran gives its exit status.
int RefreshLeagueReport(Os& os, Console& console, const Game& game) {
  const CommandOutcome outcome = RunCommand(os, console, game.refreshCommand);
  if (outcome.started) return outcome.status;
  const Text wrapper = Text(game.program) + os.CommandFileExtension();
  const Text failed = "Could not run \"" + Text(game.refreshCommand) + "\": ";
  if (!os.CommandFileRunnable(wrapper)) {
    os.WriteErr(outcome.errorText);
    Fail(kFileNotFound, failed + "put an executable " + wrapper + " beside " + game.executable);
  }
  // The line under the failure report quotes the first line the command
  // wrote to standard error; only the rest is passed on, so it shows once.
  const ErrorLines errors = SplitErrorText(outcome.errorText);
  if (!errors.rest.empty()) os.WriteErr(errors.rest);
  Fail(kFileNotFound, failed + wrapper + " ran but could not start its program (exit status " +
                          std::to_string(outcome.status) + "): " +
                          (errors.first.empty() ? "it wrote nothing to standard error"
                                                : errors.first));
}

// The league's game's refresh, with what it did to bbsinfo.lst: the report
// is noted just before the command runs and looked at again after it. The
// report still exactly the file noted was not refreshed; one that was
// missing before is new, and one missing after is pass 3's to refuse.
ReportRefresh WatchedRefresh(Os& os, Console& console, const Game& game) {
  const std::optional<FileStamp> before = StampOfFile(os, kLeagueReportName);
  ReportRefresh refresh;
  refresh.command = game.refreshCommand;
  refresh.status = RefreshLeagueReport(os, console, game);
  const std::optional<FileStamp> after = StampOfFile(os, kLeagueReportName);
  if (before && after && SameFileStamp(*before, *after)) {
    refresh.rewritten = false;
    refresh.modified = after->modified;
  }
  return refresh;
}

void ShowWrongDirectory(Os& os, Console& console) {
  console.SetColour(15, 0);
  console.PrintLine(" You are not running this from the game's Dir ");
  console.PrintLine(" If this is a Mistake Please contact Pelrune");
  console.PrintLine(" Reason for Error: No Velmora *.EXE in this Dir.");
  console.SetColour(7);
  Text games;
  for (size_t at = 0; at < std::size(kGames); ++at) {
    if (at > 0) games += at + 1 == std::size(kGames) ? " or " : ", ";
    games += kGames[at].executable;
  }
  console.PrintLine("No " + games + " in " + os.CurrentDirectory());
  console.Pause(5);
}

// --history: the report on standard output, plain text even on a terminal;
// a log that cannot be read is reported there too, with its error line.
RunEnd ShowHistory(Os& os, int days) {
  try {
    std::optional<Text> report = LogHistory(os, days);
    os.WriteOut(report ? *report : Text("No ") + kActivityLogName + " in this directory\n");
    return Ended(RunEndKind::kHistoryShown);
  } catch (const RunError& error) {
    const Text detail = error.Explanation();
    os.WriteErr(FailureLine(error) + "\n" + (detail.empty() ? "" : GlyphsOf(detail) + "\n"));
    return {RunEndKind::kHistoryShown, kExitFailure};
  }
}

// The forms of the command line that only print, answered before the
// console takes the screen; a command line the program does not know starts
// nothing. Nothing for the forms that start a run.
std::optional<RunEnd> AnswerWithoutRun(Os& os, const CommandLine& command) {
  switch (command.kind) {
    case CommandKind::kHelp:
      os.WriteOut(UsageText());
      return Ended(RunEndKind::kUsageShown);
    case CommandKind::kVersion:
      os.WriteOut(VersionLine());
      return Ended(RunEndKind::kVersionShown);
    case CommandKind::kHistory:
      return ShowHistory(os, command.historyDays);
    case CommandKind::kUnknown:
      os.WriteErr(UnknownCommandLine(ArgumentsText(os.ProgramArguments())) + "\n" + UsageText());
      return Ended(RunEndKind::kUnknownCommandLine);
    case CommandKind::kAudit:
    case CommandKind::kDryRun:
    case CommandKind::kReset:
    case CommandKind::kResetDays:
      return std::nullopt;
  }
  return std::nullopt;  // not reached: every kind is named above
}

// The run on the console and the exit code it ends with: its end's, or
// kExitFailure after the failure report of a run-time error. Every file the
// run opened has closed itself by then, whichever way it ended, before the
// report waits.
int RunToItsEnd(Os& os, Console& console, RunStep run, const CommandLine& command) {
  std::optional<RunError> failure;
  int exitCode = kExitFailure;
  // Held until the end, the failure report included: a second run in this
  // directory stops before it runs the refresh or reads anything.
  std::optional<RunLock> lock;
  try {
    lock.emplace(os, kRunLockName);
    if (lock->Held()) {
      exitCode = run(os, console, command).exitCode;
    } else {
      console.PrintLine("Another tovan run is working in this directory; nothing was done.");
      exitCode = Ended(RunEndKind::kAnotherRun).exitCode;
    }
  } catch (const RunError& error) {
    failure = error;
  } catch (const std::bad_alloc&) {
    failure.emplace(kOutOfMemory);
  }
  if (!failure) return exitCode;
  ReportFailure(console, *failure);
  return kExitFailure;
}

}  // namespace

RunEnd RunMain(Os& os, Console& console, const CommandLine& command) {
  RunSettings settings(os, console);
  console.ClearScreen();
  settings.versionText = kVersionText;
  const Text title = "Tovan " + settings.versionText;
  if (command.kind == CommandKind::kReset || command.kind == CommandKind::kResetDays) {
    const bool set = command.kind == CommandKind::kReset
                         ? ResetOption(os, console)
                         : ResetOption(os, console, command.days);
    return Ended(set ? RunEndKind::kHoldSet : RunEndKind::kHoldNotSet);
  }
  // A log that gathers the output of many runs (cron's, a BBS event's) says
  // which run each part comes from.
  const ClockReading now = os.ReadClock();
  console.PrintPlainOnly("tovan " + settings.versionText + ", " + TodayTextOf(now) + " " +
                         ClockTextOf(now) + ", " + os.CurrentDirectory());
  // A --drive that names no directory stops the run before anything is done.
  CheckDrives(os, command.drives);
  settings.drives = command.drives;
  settings.dryRun = command.kind == CommandKind::kDryRun;
  settings.resend = command.resend;
  settings.oldReport = command.oldReport;
  settings.everyDays = command.everyDays;
  settings.showText = command.showText;
  if (!CheckHoldFile(os, console, title, settings.dryRun)) return Ended(RunEndKind::kHeld);

  console.ClearScreen();
  console.PrintCentered(title, 10, 2);
  console.PlaceCursor(4, 1);
  console.SetColour(15);
  // The files that decide how the run goes, from one listing of the
  // directory: nothing changes it before the refresh below.
  std::vector<Text> lookedFor = {kAddressFileName, kHoldListName};
  for (const Game& game : kGames) lookedFor.push_back(game.executable);
  const NamesLookedUp startFiles(os, lookedFor);
  if (startFiles.RegularFileExists(kAddressFileName)) {
    console.PrintLine("Useing EMAIL.DAT to send Email");
    settings.useAddressFile = true;
  }
  if (startFiles.RegularFileExists(kHoldListName)) {
    console.PrintLine("Hold.Dat file found Will hold systems listed");
    settings.useHoldList = true;
  }
  std::vector<const Game*> present;
  for (const Game& game : kGames)
    if (startFiles.FileExists(game.executable)) present.push_back(&game);
  for (const Game* game : present) {
    // Only the league's game's refresh counts for the report that is audited.
    if (game == present.back())
      settings.refresh = WatchedRefresh(os, console, *game);
    else
      RefreshLeagueReport(os, console, *game);
    settings.gameCode = game->code;
  }
  if (settings.gameCode.empty()) {
    ShowWrongDirectory(os, console);
    return Ended(RunEndKind::kWrongDirectory);
  }
  switch (ConfirmCoordinator(settings)) {
    case Confirmation::kNotCoordinator:
      return Ended(RunEndKind::kNotCoordinator);
    case Confirmation::kReportNotRefreshed:
      return Ended(RunEndKind::kReportNotRefreshed);
    case Confirmation::kRefreshFailed:
      return Ended(RunEndKind::kRefreshFailed);
    case Confirmation::kConfirmed:
      break;
  }

  console.ClearScreen();
  console.PrintCentered(title, 10, 2);
  console.PrintCentered("-Reading in information-", 10, 3);
  switch (AuditLeague(settings)) {
    case AuditEnd::kReportEmpty:
      return Ended(RunEndKind::kReportEmpty);
    case AuditEnd::kReportStale:
      return Ended(RunEndKind::kReportStale);
    case AuditEnd::kAudited:
      break;
  }
  return Ended(RunEndKind::kAudited);
}

int RunProgram(Os& os, RunStep run) {
  const CommandLine command = ParseProgramArguments(os.ProgramArguments());
  if (std::optional<RunEnd> answered = AnswerWithoutRun(os, command)) return answered->exitCode;

  Console console(os);
  console.Start();
  int exitCode;
  try {
    exitCode = RunToItsEnd(os, console, run, command);
  } catch (...) {
    // Only a fault of the program gets here (a run-time error has been
    // reported): the terminal is given back before the exception goes on
    // and ends the process.
    console.Stop();
    throw;
  }
  console.Stop();
  return exitCode;
}

}  // namespace tovan
