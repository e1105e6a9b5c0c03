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

void MarkPass(Console& console) {
  console.SetColour(10);
  console.PrintLine("  -ok");
  console.SetColour(15);
}

// Line 3 of a file, reading lines 1 to 3: 53 when it is missing, 62 when it
// is shorter.
Text ThirdLineOf(FileChannels& files, const Text& name) {
  int channel = files.NextFreeChannel();
  files.OpenFile(name, channel, FileMode::ForReading);
  files.ReadLine(channel);
  files.ReadLine(channel);
  Text line = files.ReadLine(channel);
  files.CloseFile(channel);
  return line;
}

// The passes in order, each line marked as it holds; at the first that
// fails, whose line is left without a mark, false and in `why` what failed.
bool PassAll(const RunSettings& settings, Text& why) {
  Console& console = settings.console;
  console.PrintText("Conferming that you are the LC Pass 1");
  if (!FileExists(settings.os, kCoordinatorKeyName)) {
    why = kCoordinatorKeyName + Text(" is missing");
    return false;
  }
  MarkPass(console);

  console.PrintText("Conferming that you are the LC Pass 2");
  const Text nodeList = NodeListName(settings.gameCode);
  Text systemAddress = TrimBlanksAndTabs(ThirdLineOf(settings.files, kBbsConfigName));
  Text firstEntryAddress = TrimBlanksAndTabs(ThirdLineOf(settings.files, nodeList));
  if (firstEntryAddress != systemAddress) {
    why = kBbsConfigName + Text(" line 3 gives ") + systemAddress + ", but the first entry of " +
          nodeList + " gives " + firstEntryAddress;
    return false;
  }
  MarkPass(console);

  console.PrintText("Conferming that you are the LC Pass 3");
  if (!RegularFileExists(settings.os, kLeagueReportName)) {
    why = kLeagueReportName + Text(" is missing: the refresh command did not write it");
    return false;
  }
  MarkPass(console);
  return true;
}

void ShowNotCoordinator(Console& console, const Text& why) {
  console.SetColour(15, 0);
  console.PrintLine(" You are not the LC as far as we are showing ");
  console.PrintLine(" If this is a Mistake you need to read the Doc's ");
  console.PrintLine(" came with this Program! ");
  console.SetColour(7);
  console.PrintLine(why);
  console.Pause(5);
}

}  // namespace

bool ConfirmCoordinator(const RunSettings& settings) {
  Console& console = settings.console;
  Text why;
  if (!PassAll(settings, why)) {
    ShowNotCoordinator(settings.console, why);
    return false;
  }
  console.PrintLine("");
  console.SetColour(12);
  console.PrintLine("LC Status Confermed!");
  console.Pause(1);
  return true;
}

}  // namespace tovan
