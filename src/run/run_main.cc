// The order of one run, top to bottom; every path ends the program.
#include "run/run_main.h"

#include <new>

#include "audit/recon_audit.h"
#include "audit/run_settings.h"
#include "base/console.h"
#include "base/failure_report.h"
#include "base/files.h"
#include "base/platform.h"
#include "base/process.h"
#include "run/coordinator.h"
#include "run/hold_file.h"

namespace tovan {

namespace {

struct Game {
  const char* executable;
  const char* refreshCommand;
  const char* code;
};

// Searched in this order; every game present is refreshed and the last one
// found is the league's game.
constexpr Game kGames[] = {
    {"MOK.EXE", "mok bbsinfo >>NUL", "MO"},
    {"ZIN.EXE", "zin bbsinfo >>NUL", "ZI"},
    {"QZ.EXE", "QZ bbsinfo >>NUL", "QZ"},
};

void ShowWrongDirectory() {
  SetColour(15, 0);
  PrintLine(" You are not running this from the game's Dir ");
  PrintLine(" If this is a Mistake Please contact Pelrune");
  PrintLine(" Reason for Error: No Velmora *.EXE in this Dir.");
  Pause(5);
  EndRun();
}

}  // namespace

void RunMain() {
  RunSettings& settings = Settings();
  ClearScreen();
  settings.versionText = "v1.6";
  const Text title = "Tovan " + settings.versionText;

  if (TrimBlanks(UpperCase(CommandTail())) == "RESET") ResetOption();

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
      RunCommand(game.refreshCommand);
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
  StartConsole();
  int exitCode = 0;
  try {
    RunMain();
  } catch (const RunEnded&) {
    exitCode = 0;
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
