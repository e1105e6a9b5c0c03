// The hold file, TOVAN.rst: the reset option writes the moment until which
// the program is to skip running, and every later run checks it first. The
// file holds that moment as a date serial in number text (" 45123.5"), with
// no line end and nothing else.
#ifndef TOVAN_RUN_HOLD_FILE_H_
#define TOVAN_RUN_HOLD_FILE_H_

#include "base/text.h"

namespace tovan {

// Asks for a number of days and writes the hold file, then says until when
// the program will not run; ends the run. A hold file already there is
// replaced: the file always holds one moment. Days rounded outside
// -32768..32767 are error 6, before the file is touched.
[[noreturn]] void ResetOption();
// The same for the days given (the text of a number), without asking.
[[noreturn]] void ResetOption(const Text& daysText);
// While the hold file's moment has not passed: the hold refusal, then the
// end of the run. A moment passed: the file is deleted (not in a dry run)
// and the run goes on.
void CheckHoldFile(const Text& title);

}  // namespace tovan

#endif  // TOVAN_RUN_HOLD_FILE_H_
