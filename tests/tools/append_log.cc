// SPDX-License-Identifier: GPL-2.0-or-later
// Test tool: adds log lines to TOVAN.LOG in the current directory as the
// audit does, so that the end-to-end tests can race several writers of one
// log against each other.
//
//   append_log COUNT NAME
//
// Adds COUNT lines "... Message sent to NAME at 1:1/<i> For:Old Recon". A
// run-time error is reported as the program reports it, with exit code 255.
#include <cstdlib>
#include <memory>
#include <string>

#include "audit/activity_log.h"
#include "base/error.h"
#include "console/failure_report.h"
#include "files/files.h"
#include "os/os.h"

int main(int argc, char** argv) {
  using namespace tovan;
  std::unique_ptr<Os> os = MakeSystemOs(argc, argv);
  if (argc != 3) {
    os->WriteOut("usage: append_log COUNT NAME\n");
    return 2;
  }
  try {
    const int count = std::atoi(argv[1]);
    for (int i = 1; i <= count; ++i)
      LogMessageSent(*os, RecordOfNow(*os, argv[2], "1:1/" + std::to_string(i), Verdict::kOldRecon));
  } catch (const RunError& error) {
    Console console(*os);
    ReportFailure(console, error);
    return 255;
  }
  return 0;
}
