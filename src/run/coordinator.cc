// The three passes of the coordinator confirmation and the not-coordinator
// screen. Each pass line stays on the screen; a pass that holds gets its
// "  -ok" mark behind it, in columns 38 to 42.
#include "run/coordinator.h"

#include "audit/file_names.h"
#include "audit/league_files.h"
#include "console/console.h"
#include "files/files.h"

namespace tovan {

namespace {

void MarkPass() {
  SetColour(10);
  PrintLine("  -ok");
  SetColour(15);
}

// Line 3 of a file, reading lines 1 to 3: 53 when it is missing, 62 when it
// is shorter.
Text ThirdLineOf(Os& os, const Text& name) {
  int channel = NextFreeChannel();
  OpenFile(os, name, channel, FileMode::ForReading);
  ReadLine(channel);
  ReadLine(channel);
  Text line = ReadLine(channel);
  CloseFile(channel);
  return line;
}

// The passes in order, each line marked as it holds; at the first that
// fails, whose line is left without a mark, false and in `why` what failed.
bool PassAll(const RunSettings& settings, Text& why) {
  PrintText("Conferming that you are the LC Pass 1");
  if (!FileExists(settings.os, kCoordinatorKeyName)) {
    why = kCoordinatorKeyName + Text(" is missing");
    return false;
  }
  MarkPass();

  PrintText("Conferming that you are the LC Pass 2");
  const Text nodeList = NodeListName(settings.gameCode);
  Text systemAddress = TrimBlanksAndTabs(ThirdLineOf(settings.os, kBbsConfigName));
  Text firstEntryAddress = TrimBlanksAndTabs(ThirdLineOf(settings.os, nodeList));
  if (firstEntryAddress != systemAddress) {
    why = kBbsConfigName + Text(" line 3 gives ") + systemAddress + ", but the first entry of " +
          nodeList + " gives " + firstEntryAddress;
    return false;
  }
  MarkPass();

  PrintText("Conferming that you are the LC Pass 3");
  if (!RegularFileExists(settings.os, kLeagueReportName)) {
    why = kLeagueReportName + Text(" is missing: the refresh command did not write it");
    return false;
  }
  MarkPass();
  return true;
}

void ShowNotCoordinator(const Text& why) {
  SetColour(15, 0);
  PrintLine(" You are not the LC as far as we are showing ");
  PrintLine(" If this is a Mistake you need to read the Doc's ");
  PrintLine(" came with this Program! ");
  SetColour(7);
  PrintLine(why);
  Pause(5);
}

}  // namespace

bool ConfirmCoordinator(const RunSettings& settings) {
  Text why;
  if (!PassAll(settings, why)) {
    ShowNotCoordinator(why);
    return false;
  }
  PrintLine("");
  SetColour(12);
  PrintLine("LC Status Confermed!");
  Pause(1);
  return true;
}

}  // namespace tovan
