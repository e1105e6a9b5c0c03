// SPDX-License-Identifier: GPL-2.0-or-later
// Running a command line after the console's output.
#include "console/process.h"

#include <algorithm>

#include "console/console.h"

namespace tovan {

namespace {

// The longest command line the interpreter accepts; DOS kept 127 bytes for
// "/C ", the line and its terminating CR.
constexpr size_t kMaxCommandLine = 124;

}  // namespace

CommandOutcome RunCommand(Os& os, Console& console, const Text& commandLine, Where where) {
  if (commandLine.size() > kMaxCommandLine) Fail(kIllegalFunctionCall, where);
  // What the run has shown goes out before anything the command writes.
  console.Flush();
  CommandOutcome outcome = os.RunCommand(commandLine, where);
  // A command that ran says what it says; for one that could not be
  // started, the caller tells the sysop why and passes it on itself.
  if (outcome.started) os.WriteErr(outcome.errorText);
  return outcome;
}

ErrorLines SplitErrorText(const std::string& errorText) {
  constexpr size_t kLongest = 120;
  ErrorLines lines;
  const size_t end = errorText.find_first_of("\r\n");
  lines.first = errorText.substr(0, std::min(end, kLongest));
  lines.first.erase(lines.first.find_last_not_of(" \t") + 1);
  if (end != std::string::npos) {
    const size_t rest = errorText.find_first_not_of("\r\n", end);
    if (rest != std::string::npos) lines.rest = errorText.substr(rest);
  }
  return lines;
}

}  // namespace tovan
