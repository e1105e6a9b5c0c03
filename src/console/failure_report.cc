// SPDX-License-Identifier: GPL-2.0-or-later
// The failure report. It is written through the console at the cursor in
// the colour in force, so it lands under whatever the run had shown and stays
// there after the program ends.
#include "console/failure_report.h"

#include "console/console.h"

namespace tovan {

std::string FailureLine(const RunError& error) {
  return std::string(ErrorText(error.number())) + " in module " + error.module() +
         " at address " + error.location();
}

void ReportFailure(Console& console, const RunError& error) {
  // What the run had shown goes out first, whatever happens to the report.
  console.Flush();
  // A line end first: the report starts on a row of its own.
  console.PrintLine("");
  console.PrintLine(FailureLine(error));
  // The report's own line names no file; the line under it says what the
  // failing operation worked on, so the sysop knows where to look.
  const std::string explanation = error.Explanation();
  if (!explanation.empty()) {
    console.SetColour(7);
    console.PrintLine(explanation);
  }
  console.Flush();
  if (console.OnTerminalBothWays()) {
    console.PrintLine("");
    console.PrintLine("Press any key to return to system");
    console.WaitForFreshKey();
    console.PrintLine("");
  }
}

}  // namespace tovan
