// The program as a process: its command line, running a command, its end.
#ifndef TOVAN_BASE_PROCESS_H_
#define TOVAN_BASE_PROCESS_H_

#include "base/error.h"
#include "base/text.h"

namespace tovan {

// The text after the program's name: the arguments joined by one blank,
// leading blanks dropped, a to z upper-cased; trailing blanks stay.
Text CommandTail();
// Runs the command line through the command interpreter and waits. Longer
// than 124 characters: error 5; interpreter not started: 7 or 5.
void RunCommand(const Text& commandLine, Where where = Where::current());
// Closes every file and ends the run with exit code 0 (throws RunEnded,
// which the top of the run turns into the exit).
[[noreturn]] void EndRun();

}  // namespace tovan

#endif  // TOVAN_BASE_PROCESS_H_
