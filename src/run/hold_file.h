// SPDX-License-Identifier: GPL-2.0-or-later
// The hold file, TOVAN.rst: RESET stores a moment in it, and every run
// checks it first, refusing to work before that moment. The file holds the
// moment as a date serial in number text (" 45123.5"), with no line end and
// nothing else.
#ifndef TOVAN_RUN_HOLD_FILE_H_
#define TOVAN_RUN_HOLD_FILE_H_

#include "base/text.h"
#include "console/console.h"
#include "files/files.h"
#include "os/os.h"

namespace tovan {

// Prompts for how many days to hold, stores the moment that many days from now,
// then shows until when runs will stop; the run ends after it. A hold file
// already there is replaced: the file always holds one moment. Days rounded
// outside -32768..32767 are error 6, before the file is touched. An answer
// that rounds to less than 1 day sets no hold, says so and leaves the hold
// file as it is: false. True when the hold was set.
bool ResetOption(Os& os, Console& console);
// The same for the days given (the text of a number), without asking.
bool ResetOption(Os& os, Console& console, const Text& daysText);
// Whether the run may go on. While the hold file's moment has not passed:
// shows the hold refusal under `title` and gives false. A moment passed: the
// file is deleted (not in a dry run), true. No hold file: true.
bool CheckHoldFile(Os& os, Console& console, const Text& title, bool dryRun);

}  // namespace tovan

#endif  // TOVAN_RUN_HOLD_FILE_H_
