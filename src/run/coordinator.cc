// SPDX-License-Identifier: GPL-2.0-or-later
// The three passes of the coordinator confirmation and the not-coordinator
// screen. Each pass line stays on the screen; a pass that holds gets its
// "  -ok" mark behind it, in columns 38 to 42.
#include "run/coordinator.h"

#include <optional>

#include "audit/file_names.h"
#include "audit/league_files.h"
#include "audit/report_refresh.h"
#include "console/console.h"
#include "files/files.h"
#include "netmail/address.h"

namespace tovan {

namespace {

void MarkPass(Console& console) {
  console.SetColour(10);
  console.PrintLine("  -ok");
  console.SetColour(15);
}

// Line 3 of a file, reading lines 1 to 3: 53 when it is missing, 62 when it
// is shorter.
Text ThirdLineOf(Os& os, const Text& name) {
  ReadingFile file(os, name, TextCoding::kCodePage437);
  file.ReadLine();
  file.ReadLine();
  return file.ReadLine();
}

// The passes in order, each line marked as it holds but the last, whose mark
// waits for the report's freshness. Nothing when all hold; else what failed
// at the first that does not, whose line is left unmarked.
std::optional<Text> FailedPass(const RunSettings& settings) {
  Console& console = settings.console;
  console.PrintText("Conferming that you are the LC Pass 1");
  // Passes 1 and 3 look for their files in one listing; pass 2 only reads.
  const NamesLookedUp lookedUp(settings.os, {kCoordinatorKeyName, kLeagueReportName});
  if (!lookedUp.FileExists(kCoordinatorKeyName)) {
    return kCoordinatorKeyName + Text(" is missing");
  }
  MarkPass(console);

  console.PrintText("Conferming that you are the LC Pass 2");
  const Text nodeList = NodeListName(settings.gameCode);
  Text systemAddress = TrimBlanksAndTabs(ThirdLineOf(settings.os, kBbsConfigName));
  Text firstEntryAddress = TrimBlanksAndTabs(ThirdLineOf(settings.os, nodeList));
  // Compared as addresses, so 1:123/001 and 1:123/1.0 are 1:123/1; the
  // refusal shows both lines as written.
  if (!SameAddressText(firstEntryAddress, systemAddress)) {
    return kBbsConfigName + Text(" line 3 gives ") + systemAddress + ", but the first entry of " +
           nodeList + " gives " + firstEntryAddress;
  }
  MarkPass(console);

  console.PrintText("Conferming that you are the LC Pass 3");
  if (!lookedUp.RegularFileExists(kLeagueReportName)) {
    return kLeagueReportName + Text(" is missing: the refresh command did not write it");
  }
  return std::nullopt;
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

Confirmation ConfirmCoordinator(const RunSettings& settings) {
  Console& console = settings.console;
  if (std::optional<Text> why = FailedPass(settings)) {
    ShowNotCoordinator(console, *why);
    return Confirmation::kNotCoordinator;
  }
  // A report the game did not rewrite would remind the league of what it
  // was days ago; one written by a game that then failed may be cut short,
  // and the BBSes after the cut would go unaudited: nothing is sent from
  // either, unless --old-report asks for it.
  if (!settings.oldReport) {
    if (!settings.refresh.rewritten) {
      ShowNothingSent(console, "The game did not refresh the league report; nothing was sent.",
                      NotRewrittenDetail(settings.refresh));
      return Confirmation::kReportNotRefreshed;
    }
    if (settings.refresh.status != 0) {
      ShowNothingSent(console, "The game's refresh failed; nothing was sent.",
                      RefreshFailedDetail(settings.refresh));
      return Confirmation::kRefreshFailed;
    }
  }
  MarkPass(console);
  console.PrintLine("");
  console.SetColour(12);
  console.PrintLine("LC Status Confermed!");
  console.Pause(1);
  return Confirmation::kConfirmed;
}

}  // namespace tovan
