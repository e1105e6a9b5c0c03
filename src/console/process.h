// SPDX-License-Identifier: GPL-2.0-or-later
// Running a command line after the console's output.
#ifndef TOVAN_CONSOLE_PROCESS_H_
#define TOVAN_CONSOLE_PROCESS_H_

#include "base/error.h"
#include "base/text.h"
#include "console/console.h"
#include "os/os.h"

namespace tovan {

// Runs the command line through the command interpreter and waits. Longer
// than 124 characters: error 5; interpreter not started: 7 or 5. The outcome
// says whether the interpreter reported that the command could not be found
// or executed, and what it wrote to standard error (Os::RunCommand). What a
// command that was started wrote there is passed on to the program's own
// standard error; for one that was not, that is left to the caller.
CommandOutcome RunCommand(Os& os, Console& console, const Text& commandLine,
                          Where where = Where::current());

// What a command wrote to standard error, as a refusal quotes it: its first
// line (up to the first CR or LF, at most a screen row and a half of it,
// without trailing blanks and tabs; "" when it wrote none), and the rest
// after that line's end, for passing on what the quote leaves out.
struct ErrorLines {
  Text first;
  std::string rest;
};
ErrorLines SplitErrorText(const std::string& errorText);

}  // namespace tovan

#endif  // TOVAN_CONSOLE_PROCESS_H_
