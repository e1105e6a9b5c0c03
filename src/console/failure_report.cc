// The failure report. It is written through the console at the cursor in
// the colour in force, so it lands under whatever the run had shown and stays
// there after the program ends.
#include "console/failure_report.h"

#include "console/console.h"
#include "os/platform.h"

namespace tovan {

std::string FailureLine(const RunError& error) {
  return std::string(ErrorText(error.number())) + " in module " + error.module() +
         " at address " + error.location();
}

void ReportFailure(const RunError& error) {
  // What the run had shown goes out first, whatever happens to the report.
  FlushConsole();
  // A line end first: the report starts on a row of its own.
  PrintLine("");
  PrintLine(FailureLine(error));
  // The report's own line names no file; the line under it says what the
  // failing operation worked on, so the sysop knows where to look.
  const std::string explanation = error.Explanation();
  if (!explanation.empty()) {
    SetColour(7);
    PrintLine(explanation);
  }
  FlushConsole();
  if (StdinIsTerminal() && StdoutIsTerminal()) {
    PrintLine("");
    PrintLine("Press any key to return to system");
    // A moment for keys still on their way to arrive and be dropped, so the
    // wait is for a fresh key.
    int64_t until = SteadyMilliseconds() + 200;
    for (int64_t now; (now = SteadyMilliseconds()) < until;) {
      if (InputReady(static_cast<int>(until - now))) DiscardTypeAhead();
    }
    DiscardTypeAhead();
    while (!InputReady(1000)) {
    }
    ReadInputByte();
    DiscardTypeAhead();
    PrintLine("");
  }
}

}  // namespace tovan
