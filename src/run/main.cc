// SPDX-License-Identifier: GPL-2.0-or-later
// The program's entry: makes the system's Os, the one the whole run works
// on, hands over to the run and ends with the exit code it returns.
#include <memory>

#include "os/os.h"
#include "run/run_main.h"

int main(int argc, char** argv) {
  std::unique_ptr<tovan::Os> os = tovan::MakeSystemOs(argc, argv);
  return tovan::RunProgram(*os);
}
