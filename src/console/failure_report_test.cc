// SPDX-License-Identifier: GPL-2.0-or-later
// The failure report as plain text (no terminal, so no wait for a key): its
// line between two line ends, and the explanation under it in colour 7 only
// when there is one; a refusal of the system's with the system's own words.
#include "console/failure_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "base/test_support.h"
#include "console/console.h"
#include "console/test_support.h"
#include "os/test_support.h"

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

// An open, a write and a sync the system itself refuses, on a real file: the
// line under the report names the file with the system's words for the
// refusal, strerror's on POSIX and FormatMessage's in English on Windows
// (Wine's words or Windows' own), without a closing period. A handle opened
// for reading only is refused a write on both; Windows refuses it a flush as
// well, where POSIX syncs it (the end-to-end tests refuse a sync there with a
// preloaded library).
TEST_F(FailureReportTest, SystemsRefusalGivesItsOwnWordsUnderTheReport) {
  Os& os = TestSystemOs();
  const Where here = Where::current();
  const bool windows = os.PathSeparator() == '\\';
  using Words = std::vector<std::string>;
  // ERROR_FILE_NOT_FOUND and ERROR_ACCESS_DENIED on Windows, ENOENT and
  // EBADF on POSIX.
  const Words missing = windows
                            ? Words{"File not found", "The system cannot find the file specified"}
                            : Words{"No such file or directory"};
  const Words denied =
      windows ? Words{"Access denied", "Access is denied"} : Words{"Bad file descriptor"};
  TestTempDir dir;
  dir.Write("TOVAN.LOG", "a line\r\n");
  const std::unique_ptr<OsFile> log = os.Open(dir.Path("TOVAN.LOG"), OsOpenMode::kRead, here);
  struct Case {
    const char* what;
    const char* file;
    std::function<void()> step;
    int number;   // the program's error
    Words words;  // the system's, in any of its versions
  };
  std::vector<Case> cases = {
      {"open", "TOVAN.CFG", [&] { os.Open(dir.Path("TOVAN.CFG"), OsOpenMode::kRead, here); },
       kFileNotFound, missing},
      {"write", "TOVAN.LOG", [&] { log->WriteAt(0, "x", 1, here); }, kPathFileAccessError,
       denied},
  };
  if (windows) {
    cases.push_back(
        {"sync", "TOVAN.LOG", [&] { log->SyncData(here); }, kPathFileAccessError, denied});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<RunError> refused;
    try {
      InFile(c.file, c.step);
    } catch (const RunError& error) {
      refused = error;
    }
    if (!refused) {
      ADD_FAILURE() << "the system did not refuse";
      continue;
    }
    EXPECT_EQ(c.number, refused->number());
    ResetConsole();
    ReportFailure(console(), *refused);
    console().Stop();
    bool matched = false;
    for (const std::string& words : c.words) {
      std::string expected = "\n";
      expected += FailureLine(*refused) + "\nFile: " + c.file + ": " + words + "\n";
      matched = matched || CapturedPlainOutput() == expected;
    }
    EXPECT_TRUE(matched) << "the report:" << CapturedPlainOutput()
                         << "wanted under it: File: " << c.file << ": " << c.words.front();
  }
}

}  // namespace
}  // namespace tovan
