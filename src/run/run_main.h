// The order of one run: the command line, reset option, hold check, title, optional files,
// game detection and refresh, coordinator confirmation, the audit.
#ifndef TOVAN_RUN_RUN_MAIN_H_
#define TOVAN_RUN_RUN_MAIN_H_

#include "run/command_line.h"

namespace tovan {

// The run itself for a command line that starts one (a normal run, a dry
// run, RESET); every path ends it through EndRun or a run-time error.
void RunMain(const CommandLine& command);
// Reads the command line; answers --help and --version (exit 0) and refuses
// an unknown one (exit 2) without touching anything; otherwise sets up the
// console, runs RunMain, and turns its end into the exit code: 0 for a
// normal end, 1 for a refusal, 255 after the failure report.
int RunProgram(int argc, char** argv);

}  // namespace tovan

#endif  // TOVAN_RUN_RUN_MAIN_H_
