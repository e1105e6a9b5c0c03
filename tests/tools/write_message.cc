// Test tool: writes netmail messages with the program's writer, so the
// end-to-end tests can hand them to a real tosser or race it against other
// writers. Addresses are cut and read as the audit cuts and reads them.
//
//   write_message DIR COUNT FROM TO SUBJECT DEST(z:n/f[.p]) ORIG(z:n/f)
//                 ATTRIBUTE [TEXT [FLAGS]]
//
// Writes COUNT messages and prints the path of each, one a line. A run-time
// error is reported as the program reports it, with exit code 255.
#include <cstdlib>
#include <string>

#include "base/error.h"
#include "base/failure_report.h"
#include "base/number.h"
#include "base/platform.h"
#include "netmail/address.h"
#include "netmail/message_writer.h"

namespace {

int16_t Whole(const tovan::Text& text) { return tovan::RoundToWhole(tovan::TextToNumber(text)); }

int Run(int argc, char** argv) {
  using namespace tovan;
  if (argc < 9 || argc > 11) {
    WriteOut("usage: write_message DIR COUNT FROM TO SUBJECT DEST ORIG ATTRIBUTE [TEXT [FLAGS]]\n");
    return 2;
  }
  const Text directory = argv[1];
  const long count = std::strtol(argv[2], nullptr, 10);
  const Text text = argc > 9 ? argv[9] : "";
  const Text flags = argc > 10 ? argv[10] : "";
  Text destZone, destNet, destNode, destPoint, origZone, origNet, origNode;
  SplitAddress4D(argv[6], destZone, destNet, destNode, destPoint);
  SplitAddress3D(argv[7], origZone, origNet, origNode);
  for (long i = 0; i < count; ++i) {
    Text path = WriteNetmailMessage(directory, text, argv[3], argv[4], argv[5], Whole(destZone),
                                    Whole(destNet), Whole(destNode), Whole(destPoint),
                                    Whole(origZone), Whole(origNet), Whole(origNode),
                                    Whole(argv[8]), flags);
    WriteOut(path + "\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const tovan::RunError& error) {
    return tovan::ReportFailure(error);
  }
}
