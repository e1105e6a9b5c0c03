// The order of one run: reset option, hold check, title, optional files,
// game detection and refresh, coordinator confirmation, the audit.
#ifndef TOVAN_RUN_RUN_MAIN_H_
#define TOVAN_RUN_RUN_MAIN_H_

namespace tovan {

// The run itself; every path ends it through EndRun or a run-time error.
void RunMain();
// Sets up the process and the console, runs RunMain, and turns its end into
// the exit code: 0 for a normal end, 255 after the failure report.
int RunProgram(int argc, char** argv);

}  // namespace tovan

#endif  // TOVAN_RUN_RUN_MAIN_H_
