// SPDX-License-Identifier: GPL-2.0-or-later
// For the end-to-end test of the way out: the program's own RunProgram with
// a step that draws on the console and then fails as a fault of the program
// would, by throwing std::logic_error ("throw", the default) or by calling
// abort ("abort"). Either way the terminal must come back as it was.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "console/console.h"
#include "files/files.h"
#include "os/os.h"
#include "run/run_main.h"

namespace {

void DrawSomething(tovan::Console& console) {
  console.SetColour(14, 1);
  console.PrintLine("A step that is about to fail");
  console.Pause(1);  // the screen is drawn, and input is read key by key
}

tovan::RunEnd ThrowLogicError(tovan::Os&, tovan::Console& console,
                              const tovan::CommandLine&) {
  DrawSomething(console);
  throw std::logic_error("a fault of the program");
}

tovan::RunEnd Abort(tovan::Os&, tovan::Console& console,
                    const tovan::CommandLine&) {
  DrawSomething(console);
  std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  bool abort = argc > 1 && std::strcmp(argv[1], "abort") == 0;
  char* arguments[] = {argv[0], nullptr};
  std::unique_ptr<tovan::Os> os = tovan::MakeSystemOs(1, arguments);
  return tovan::RunProgram(*os, abort ? Abort : ThrowLogicError);
}
