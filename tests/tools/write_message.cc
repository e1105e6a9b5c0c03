// SPDX-License-Identifier: GPL-2.0-or-later
// Test tool: writes netmail messages with the program's writer, so the
// end-to-end tests can hand them to a real tosser or race it against other
// writers. The addresses are read as the audit reads them: the destination
// as a reminder's, the origin as this system's own.
//
//   write_message DIR COUNT FROM TO SUBJECT DEST(z:n/f[.p]) ORIG(z:n/f)
//                 ATTRIBUTE [TEXT]
//
// Writes COUNT messages and prints the path of each, one a line. A run-time
// error is reported as the program reports it, with exit code 255.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/number.h"
#include "console/failure_report.h"
#include "netmail/address.h"
#include "netmail/message_writer.h"
#include "os/os.h"

namespace {

int Run(tovan::Os& os, int argc, char** argv) {
  using namespace tovan;
  if (argc < 9 || argc > 10) {
    os.WriteOut("usage: write_message DIR COUNT FROM TO SUBJECT DEST ORIG ATTRIBUTE [TEXT]\n");
    return 2;
  }
  std::optional<NetAddress> destination = ParseNetAddress(argv[6]);
  if (!destination) {
    os.WriteOut(std::string("write_message: no address a message can be sent to: ") + argv[6] + "\n");
    return 2;
  }
  const Text directory = argv[1];
  const long count = std::strtol(argv[2], nullptr, 10);
  StoredMessage message;
  message.fromName = argv[3];
  message.toName = argv[4];
  message.subject = argv[5];
  message.destination = *destination;
  message.origin = ParseSystemAddress(argv[7]);
  message.attribute = RoundToWhole(TextToNumber(argv[8]));
  message.text = argc > 9 ? argv[9] : "";
  for (long i = 0; i < count; ++i) os.WriteOut(WriteNetmailMessage(os, directory, message) + "\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<tovan::Os> os = tovan::MakeSystemOs(argc, argv);
  try {
    return Run(*os, argc, argv);
  } catch (const tovan::RunError& error) {
    tovan::Console console(*os);
    tovan::ReportFailure(console, error);
    return 255;
  }
}
