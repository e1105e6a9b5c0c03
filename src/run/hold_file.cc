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

// Writes the hold of the days entered or given and confirms it.
void WriteHold(Os& os, FileChannels& files, Console& console, const Text& daysText) {
  int16_t days = RoundToWhole(TextToNumber(daysText));
  DateSerial holdUntil = CurrentMoment(os) + days;
  Text stored = NumberText(holdUntil);
  // Appending behind an old moment would make the two texts read as one
  // number, which is neither moment: the new hold replaces the old one.
  if (RegularFileExists(os, kHoldFileName)) DeleteFiles(os, kHoldFileName);
  int channel = files.NextFreeChannel();
  files.OpenFile(kHoldFileName, channel, FileMode::ForAppending);
  int32_t position = files.NextBytePosition(channel);
  files.CloseFile(channel);
  files.OpenFile(kHoldFileName, channel, FileMode::ForBytes);
  files.MoveToPosition(channel, position);
  files.WriteBytes(channel, stored);
  files.CloseFile(channel);
  console.SetColour(7);
  console.PrintLine(" Tovan will not run until after " + FormatMoment(holdUntil, kMomentPattern));
}

}  // namespace

void ResetOption(Os& os, FileChannels& files, Console& console) {
  console.PrintLine(" This is the Reset option. Please enter the amount of days");
  console.PrintLine(" That you would like TOVAN to skip running.");
  WriteHold(os, files, console, console.InputLine(" Number of Days: "));
}

void ResetOption(Os& os, FileChannels& files, Console& console, const Text& daysText) {
  WriteHold(os, files, console, daysText);
}

bool CheckHoldFile(Os& os, FileChannels& files, Console& console, const Text& title, bool dryRun) {
  if (!RegularFileExists(os, kHoldFileName)) return true;
  int channel = files.NextFreeChannel();
  files.OpenFile(kHoldFileName, channel, FileMode::ForReading);
  Text line = files.ReadLine(channel);
  files.CloseFile(channel);
  DateSerial holdUntil = TextToNumber(line);
  if (CurrentMoment(os) > holdUntil) {
    // A dry run leaves the directory as it found it; the next real run
    // deletes the file.
    if (!dryRun) DeleteFiles(os, kHoldFileName);
    return true;
  }
  console.PrintCentered(title, 10, 2);
  console.PrintLine("");
  console.PrintLine(" Reset Flag is still valid, Please delete tovan.rst if");
  console.PrintLine(" you want to resume normal operations. Else Tovan will not");
  console.PrintLine(" Run until after " + FormatMoment(holdUntil, kMomentPattern));
  console.Pause(2);
  return false;
}

}  // namespace tovan
