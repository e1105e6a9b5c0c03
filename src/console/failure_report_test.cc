// The failure report as plain text (no terminal, so no wait for a key): its
// line between two line ends, and the explanation under it in colour 7 only
// when there is one.
#include "console/failure_report.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "console/console.h"
#include "console/test_support.h"

namespace tovan {
namespace {

using FailureReportTest = PlainConsoleTest;

TEST_F(FailureReportTest, LineNamesTextModuleAndLocation) {
  RunError error(kDiskFull);
  error.NameModule(kFidoModule);
  EXPECT_TRUE(std::regex_match(FailureLine(error),
                               std::regex("Disk full in module FIDO     at address "
                                          "[0-9A-F]{4}:[0-9A-F]{4}")))
      << FailureLine(error);
}

TEST_F(FailureReportTest, ExplanationOnlyWhenKnownAndInColourSeven) {
  const RunError bare(kFileNotFound);
  const RunError explained(kPermissionDenied, "File: DEMO.LOG");
  struct {
    const RunError& error;
    std::string explanation;  // the line under the report's own, if any
  } cases[] = {
      {bare, ""},                        // nothing known: no empty third line
      {explained, "File: DEMO.LOG\n"},   // the detail, under the line
  };
  for (const auto& c : cases) {
    ResetConsole();
    console().SetColour(14, 1);
    console().PlaceCursor(20, 1);
    ReportFailure(console(), c.error);
    console().Stop();
    std::string expected = "\n";  // appended, as g++ 12 at -O3 misreads "\n" + a string
    expected += FailureLine(c.error) + "\n" + c.explanation;
    EXPECT_EQ(CapturedPlainOutput(), expected);
    // The report's own line keeps the colour the run had set.
    EXPECT_EQ(console().CurrentScreen().At(21, 1).fg, 14);
    if (!c.explanation.empty()) {
      EXPECT_EQ(console().CurrentScreen().At(22, 1).fg, 7);
    }
  }
}

}  // namespace
}  // namespace tovan
