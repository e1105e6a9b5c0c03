// The program as a process: its command tail and running a command line.
#include "console/process.h"

#include <string>
#include <vector>

#include "console/console.h"

namespace tovan {

namespace {

// The longest command line the interpreter accepts; DOS kept 127 bytes for
// "/C ", the line and its terminating CR.
constexpr size_t kMaxCommandLine = 124;

}  // namespace

Text ArgumentsText(Os& os) {
  Text text;
  const std::vector<std::string>& arguments = os.ProgramArguments();
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) text += ' ';
    text += arguments[i];
  }
  return text;
}

Text CommandTail(Os& os) {
  Text tail = ArgumentsText(os);
  size_t first = tail.find_first_not_of(' ');
  tail.erase(0, first == Text::npos ? tail.size() : first);
  for (char& c : tail) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return tail;
}

CommandOutcome RunCommand(Os& os, Console& console, const Text& commandLine, Where where) {
  if (commandLine.size() > kMaxCommandLine) Fail(kIllegalFunctionCall, where);
  // What the run has shown goes out before anything the command writes.
  console.Flush();
  return os.RunCommand(commandLine, where);
}

}  // namespace tovan
