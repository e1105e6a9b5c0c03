// SPDX-License-Identifier: GPL-2.0-or-later
// The report that ends a run after a run-time error: the error's text, the
// module and the location on one line between two line ends, under it in
// colour 7 what the failing operation worked on (when known), then, when
// input and output are both a terminal, a wait for a key.
#ifndef TOVAN_CONSOLE_FAILURE_REPORT_H_
#define TOVAN_CONSOLE_FAILURE_REPORT_H_

#include <string>

#include "base/error.h"
#include "console/console.h"

namespace tovan {

// "File not found in module TOVAN    at address 0201:0031".
std::string FailureLine(const RunError& error);
// Writes the report where the cursor stands and waits for a key when on a
// terminal. The caller has closed the files; the exit code that follows a
// report is the caller's to give (run/run_main.h).
void ReportFailure(Console& console, const RunError& error);

}  // namespace tovan

#endif  // TOVAN_CONSOLE_FAILURE_REPORT_H_
