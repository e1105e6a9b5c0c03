// SPDX-License-Identifier: GPL-2.0-or-later
// The reset option and the hold check.
#include "run/hold_file.h"

#include "audit/file_names.h"
#include "base/date.h"
#include "base/number.h"
#include "console/console.h"
#include "files/files.h"
#include "os/clock.h"

namespace tovan {

namespace {

const char kMomentPattern[] = "MM/DD/YY HH:MM AM/PM";

// Writes the hold of the days entered or given and confirms it; gives
// whether it did. An answer that comes to less than a day (nothing, a word,
// 0, a negative number, 0.4) would write a moment that has passed, or is
// passing now, and the next run would go ahead while the sysop believes the
// league on hold: such an answer sets no hold and leaves the file as it is.
bool WriteHold(Os& os, Console& console, const Text& daysText) {
  int16_t days = RoundToWhole(TextToNumber(daysText));
  if (days < 1) {
    console.SetColour(12);
    console.PrintLine("No hold set: \"" + daysText + "\" is not a number of days of 1 or more");
    console.SetColour(7);
    return false;
  }
  DateSerial holdUntil = CurrentMoment(os) + days;
  Text stored = NumberText(holdUntil);
  // Appending behind an old moment would make the two texts read as one
  // number, which is neither moment: the new hold replaces the old one. It
  // is written whole into a draft and named only then, so that a run killed
  // or a machine stopped midway leaves the new hold whole or none, never an
  // empty file that every later run's check would refuse. A hold another
  // program made meanwhile is replaced as the old one was.
  if (RegularFileExists(os, kHoldFileName)) DeleteFiles(os, kHoldFileName);
  InFile(kHoldFileName, [&] {
    Draft hold(os, "");
    hold.WriteAllAndSync(stored);
    while (!hold.Publish(kHoldFileName)) DeleteFiles(os, kHoldFileName);
  });
  console.SetColour(7);
  console.PrintLine(" Tovan will not run until after " + FormatMoment(holdUntil, kMomentPattern));
  return true;
}

}  // namespace

bool ResetOption(Os& os, Console& console) {
  console.PrintLine(" This is the Reset option. Please enter the amount of days");
  console.PrintLine(" That you would like TOVAN to skip running.");
  return WriteHold(os, console, console.InputLine(" Number of Days: "));
}

bool ResetOption(Os& os, Console& console, const Text& daysText) {
  return WriteHold(os, console, daysText);
}

bool CheckHoldFile(Os& os, Console& console, const Text& title, bool dryRun) {
  if (!RegularFileExists(os, kHoldFileName)) return true;
  DateSerial holdUntil = TextToNumber(ReadingFile(os, kHoldFileName).ReadLine());
  if (CurrentMoment(os) > holdUntil) {
    // A dry run leaves the directory as it found it; the next real run
    // deletes the file.
    if (!dryRun) DeleteFiles(os, kHoldFileName);
    return true;
  }
  console.PrintCentered(title, 10, 2);
  console.PrintLine("");
  // The file by the name it has on the disk, so that the command the sysop
  // types from the screen finds it where names keep their case.
  console.PrintLine(" Reset Flag is still valid, Please delete " + os.ResolvePath(kHoldFileName) +
                    " if");
  console.PrintLine(" you want to resume normal operations. Else Tovan will not");
  console.PrintLine(" Run until after " + FormatMoment(holdUntil, kMomentPattern));
  console.Pause(2);
  return false;
}

}  // namespace tovan
