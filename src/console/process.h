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

}  // namespace tovan

#endif  // TOVAN_CONSOLE_PROCESS_H_
