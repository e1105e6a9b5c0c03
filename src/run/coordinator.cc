// The three passes of the coordinator confirmation and the not-coordinator
// screen. Each pass line stays on the screen; a pass that holds gets its
// "  -ok" mark behind it, in columns 38 to 42.
#include "run/coordinator.h"

#include "audit/league_files.h"
#include "audit/run_settings.h"
#include "base/console.h"
#include "base/files.h"
#include "base/process.h"

namespace tovan {

namespace {

void MarkPass() {
  SetColour(10);
  PrintLine("  -ok");
  SetColour(15);
}

// Line 3 of a file, reading lines 1 to 3: 53 when it is missing, 62 when it
// is shorter.
Text ThirdLineOf(const Text& name) {
  int channel = NextFreeChannel();
  OpenFile(name, channel, FileMode::ForReading);
  ReadLine(channel);
  ReadLine(channel);
  Text line = ReadLine(channel);
  CloseFile(channel);
  return line;
}

[[noreturn]] void RefuseNotCoordinator() {
  SetColour(15, 0);
  PrintLine(" You are not the LC as far as we are showing ");
  PrintLine(" If this is a Mistake you need to read the Doc's ");
  PrintLine(" came with this Program! ");
  Pause(5);
  EndRun(kExitRefused);
}

}  // namespace

void ConfirmCoordinator() {
  PrintText("Conferming that you are the LC Pass 1");
  if (!FileExists("coord.key")) RefuseNotCoordinator();
  MarkPass();

  PrintText("Conferming that you are the LC Pass 2");
  Text systemAddress = TrimBlanks(ThirdLineOf("bbs.cfg"));
  Text firstEntryAddress = TrimBlanks(ThirdLineOf(NodeListName(Settings().gameCode)));
  if (firstEntryAddress != systemAddress) RefuseNotCoordinator();
  MarkPass();

  PrintText("Conferming that you are the LC Pass 3");
  if (!FileExists("bbsinfo.lst")) RefuseNotCoordinator();
  MarkPass();
  PrintLine("");
  SetColour(12);
  PrintLine("LC Status Confermed!");
  Pause(1);
}

}  // namespace tovan
