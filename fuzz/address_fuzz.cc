// Address texts: the 4D and 3D cuts and the check that decides whether a
// reminder can be sent. A cut either gives parts that put back together
// make the text, or stops with error 5 in module FIDO on a malformed text.
// Whenever the check says an address can be sent to, its 4D cut and the
// conversion of every part to a 16-bit number succeed and give the number
// written in the part.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "audit/recon_message.h"
#include "base/number.h"
#include "fuzz_support.h"
#include "netmail/address.h"

namespace {

using tovan::FuzzCheck;
using tovan::Text;

// 0 when the step returns, else the error number; a RunError outside
// module FIDO is a fault.
template <typename Step>
int FidoErrorOf(Step&& step) {
  try {
    step();
  } catch (const tovan::RunError& error) {
    FuzzCheck(error.module() == "FIDO    ", "an address cut stopped outside module FIDO");
    return error.number();
  }
  return 0;
}

// The number a part holds, read plainly: blanks and tabs around an optional
// sign and decimal digits.
long PlainPartValue(const Text& part) {
  size_t first = part.find_first_not_of(" \t");
  size_t last = part.find_last_not_of(" \t");
  return std::strtol(part.substr(first, last - first + 1).c_str(), nullptr, 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tovan;
  const Text text(reinterpret_cast<const char*>(data), size);
  const size_t colon = text.rfind(':'), slash = text.rfind('/'), dot = text.rfind('.');
  const bool zoneAndNet = colon != Text::npos && slash != Text::npos && slash > colon;
  const bool pointAfterNode = dot == Text::npos || dot > slash;

  Text zone, net, node, point;
  int error = FidoErrorOf([&] { SplitAddress4D(text, zone, net, node, point); });
  if (zoneAndNet && pointAfterNode) {
    FuzzCheck(error == 0, "a well-formed address was refused by the 4D cut");
    Text joined = zone + ":" + net + "/" + node + (dot == Text::npos ? "" : "." + point);
    FuzzCheck(joined == text, "the 4D parts do not make the text");
    FuzzCheck(dot != Text::npos || point == "0", "a 3D address's point is not \"0\"");
  } else {
    FuzzCheck(error == kIllegalFunctionCall, "a malformed address was not refused with 5");
  }

  Text zone3, net3, node3;
  error = FidoErrorOf([&] { SplitAddress3D(text, zone3, net3, node3); });
  if (zoneAndNet) {
    FuzzCheck(error == 0, "a well-formed address was refused by the 3D cut");
    FuzzCheck(zone3 + ":" + net3 + "/" + node3 == text, "the 3D parts do not make the text");
    // This system's own address is converted unchecked: the only refusal
    // allowed is Overflow.
    for (const Text* part : {&zone3, &net3, &node3}) {
      int conversion = RunErrorOf([&] { RoundToWhole(TextToNumber(*part)); });
      FuzzCheck(conversion == 0 || conversion == kOverflow,
                "a 3D part's conversion stopped with another error than Overflow");
    }
  } else {
    FuzzCheck(error == kIllegalFunctionCall, "a malformed address was not refused with 5");
  }

  bool valid = false;
  FuzzCheck(RunErrorOf([&] { valid = IsValidNetAddress(text); }) == 0,
            "the address check stopped the run");
  if (!valid) return 0;
  FuzzCheck(zoneAndNet && pointAfterNode, "an address the cut refuses passed the check");
  // The parts as the reminder converts them.
  Text parts[4];
  FuzzCheck(FidoErrorOf([&] { SplitAddress4D(text, parts[0], parts[1], parts[2], parts[3]); }) == 0,
            "a checked address was refused by the 4D cut");
  for (const Text& part : parts) {
    int16_t number = 0;
    int conversion = RunErrorOf([&] { number = RoundToWhole(TextToNumber(part)); });
    FuzzCheck(conversion == 0, "a part of a checked address does not convert");
    if (number != PlainPartValue(part)) {
      std::fprintf(stderr, "part \"%s\" of a checked address gives %d\n", part.c_str(), number);
      FuzzFault("a part of a checked address converts to another number than it holds");
    }
  }
  return 0;
}
