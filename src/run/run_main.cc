// The order of one run, top to bottom; every path ends the program.
#include "run/run_main.h"

#include <cstdio>
#include <new>

#include "audit/recon_audit.h"
#include "audit/run_settings.h"
#include "base/console.h"
#include "base/failure_report.h"
#include "base/files.h"
#include "base/platform.h"
#include "base/process.h"
#include "run/command_line.h"
#include "run/coordinator.h"
#include "run/hold_file.h"

namespace tovan {

namespace {

struct Game {
  const char* executable;
  const char* program;  // what the refresh command runs
  const char* refreshCommand;
  const char* code;
};

// Searched in this order; every game present is refreshed and the last one
// found is the league's game.
constexpr Game kGames[] = {
    {"MOK.EXE", "mok", "mok bbsinfo >>NUL", "MO"},
    {"ZIN.EXE", "zin", "zin bbsinfo >>NUL", "ZI"},
    {"QZ.EXE", "QZ", "QZ bbsinfo >>NUL", "QZ"},
};

// A refresh that never ran would leave the old report to be audited, and
// reminders would go out on stale data: the run stops instead, saying what
// the game's directory needs.
void RefreshLeagueReport(const Game& game) {
  if (RunCommand(game.refreshCommand)) return;
  Fail(kFileNotFound, "Could not run \"" + Text(game.refreshCommand) +
                          "\": put an executable " + game.program + " beside " +
                          game.executable);
}

void ShowWrongDirectory() {
  SetColour(15, 0);
  PrintLine(" You are not running this from the game's Dir ");
  PrintLine(" If this is a Mistake Please contact Pelrune");
  PrintLine(" Reason for Error: No Velmora *.EXE in this Dir.");
  Pause(5);
  EndRun(kExitRefused);
}

// The arguments as given, for the complaint about them.
Text ArgumentsText() {
  Text text;
  for (const std::string& argument : ProgramArguments()) {
    if (!text.empty()) text += ' ';
    text += argument;
  }
  return text;
}

}  // namespace

void RunMain(const CommandLine& command) {
  RunSettings& settings = Settings();
  ClearScreen();
  settings.versionText = kVersionText;
  const Text title = "Tovan " + settings.versionText;

  if (command.kind == CommandKind::kReset) ResetOption();
  if (command.kind == CommandKind::kResetDays) ResetOption(command.days);
  settings.dryRun = command.kind == CommandKind::kDryRun;

  CheckHoldFile(title);

  ClearScreen();
  PrintCentered(title, 10, 2);
  PlaceCursor(4, 1);
  SetColour(15);

  if (FileExists("email.dat")) {
    PrintLine("Useing EMAIL.DAT to send Email");
    settings.useAddressFile = true;
  }
  if (FileExists("HOLD.DAT")) {
    PrintLine("Hold.Dat file found Will hold systems listed");
    settings.useHoldList = true;
  }

  for (const Game& game : kGames) {
    if (FileExists(game.executable)) {
      RefreshLeagueReport(game);
      settings.gameCode = game.code;
    }
  }
  if (settings.gameCode.empty()) ShowWrongDirectory();

  ConfirmCoordinator();

  ClearScreen();
  PrintCentered(title, 10, 2);
  PrintCentered("-Reading in information-", 10, 3);
  AuditLeague();
  EndRun();
}

int RunProgram(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  // The forms that only print are answered before the console takes the
  // screen, and a command line the program does not know starts nothing.
  const CommandLine command = ParseCommandLine(CommandTail());
  switch (command.kind) {
    case CommandKind::kHelp:
      WriteOut(UsageText());
      return kExitNormal;
    case CommandKind::kVersion:
      WriteOut(VersionLine());
      return kExitNormal;
    case CommandKind::kUnknown:
      std::fputs((UnknownCommandLine(ArgumentsText()) + "\n" + UsageText()).c_str(), stderr);
      return kExitUsage;
    default:
      break;
  }

  StartConsole();
  int exitCode = kExitNormal;
  try {
    RunMain(command);
  } catch (const RunEnded& ended) {
    exitCode = ended.exitCode;
  } catch (const RunError& error) {
    exitCode = ReportFailure(error);
  } catch (const std::bad_alloc&) {
    exitCode = ReportFailure(RunError(kOutOfMemory));
  }
  CloseAllFiles();
  StopConsole();
  return exitCode;
}

}  // namespace tovan
