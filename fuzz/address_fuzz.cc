// SPDX-License-Identifier: GPL-2.0-or-later
// Address texts: the check that decides whether a reminder can be sent, and
// this system's own address read as the origin. An address the check gives
// is well formed and holds the numbers written in its parts, as the
// text-to-number rule reads them; one
// that is well formed with plain whole-number parts is never refused. The
// origin stops with error 5 in module FIDO exactly when it cannot be cut,
// otherwise only with Overflow, and gives the parts as the text-to-number
// rule reads them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/number.h"
#include "fuzz_support.h"
#include "netmail/address.h"

namespace {

using tovan::FuzzCheck;
using tovan::Text;

// The number a part holds when it is plain: blanks and tabs around an
// optional sign and 1 to 6 decimal digits; nothing otherwise.
std::optional<long> PlainPartValue(const Text& part) {
  size_t first = part.find_first_not_of(" \t");
  if (first == Text::npos) return std::nullopt;
  size_t last = part.find_last_not_of(" \t");
  Text core = part.substr(first, last - first + 1);
  size_t digits = core[0] == '+' || core[0] == '-' ? 1 : 0;
  if (core.size() == digits || core.size() - digits > 6) return std::nullopt;
  for (size_t i = digits; i < core.size(); ++i)
    if (core[i] < '0' || core[i] > '9') return std::nullopt;
  return std::strtol(core.c_str(), nullptr, 10);
}

bool InRange(const std::optional<long>& value) {
  return value && *value >= -32768 && *value <= 32767;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tovan;
  const Text text(reinterpret_cast<const char*>(data), size);
  const size_t colon = text.rfind(':'), slash = text.rfind('/'), dot = text.rfind('.');
  const bool zoneAndNet = colon != Text::npos && slash != Text::npos && slash > colon;
  const bool pointAfterNode = dot == Text::npos || dot > slash;

  std::optional<NetAddress> parsed;
  FuzzCheck(RunErrorOf([&] { parsed = ParseNetAddress(text); }) == 0,
            "the address check stopped the run");
  if (zoneAndNet && pointAfterNode) {
    const size_t nodeEnd = dot == Text::npos ? text.size() : dot;
    const std::optional<long> parts[4] = {
        PlainPartValue(text.substr(0, colon)),
        PlainPartValue(text.substr(colon + 1, slash - colon - 1)),
        PlainPartValue(text.substr(slash + 1, nodeEnd - slash - 1)),
        dot == Text::npos ? std::optional<long>(0) : PlainPartValue(text.substr(dot + 1))};
    bool plain = true;
    for (const auto& part : parts) plain = plain && InRange(part);
    FuzzCheck(!plain || parsed, "an address of plain whole numbers was refused");
    if (parsed && plain) {
      FuzzCheck(parsed->zone == *parts[0] && parsed->net == *parts[1] &&
                    parsed->node == *parts[2] && parsed->point == *parts[3],
                "an address gives other numbers than its parts hold");
    }
    if (parsed) {
      // The numbers are those the text-to-number rule reads from the parts.
      const Text texts[4] = {text.substr(0, colon), text.substr(colon + 1, slash - colon - 1),
                             text.substr(slash + 1, nodeEnd - slash - 1),
                             dot == Text::npos ? Text("0") : text.substr(dot + 1)};
      const int16_t numbers[4] = {parsed->zone, parsed->net, parsed->node, parsed->point};
      for (int i = 0; i < 4; ++i) {
        int16_t read = 0;
        int conversion = RunErrorOf([&] { read = RoundToWhole(TextToNumber(texts[i])); });
        if (conversion != 0 || read != numbers[i]) {
          std::fprintf(stderr, "part \"%s\" gives %d\n", texts[i].c_str(), numbers[i]);
          FuzzFault("an address gives another number than the text-to-number rule reads");
        }
      }
    }
  } else {
    FuzzCheck(!parsed, "a malformed address passed the check");
  }

  NetAddress origin;
  int error = 0;
  std::string module;
  try {
    origin = ParseSystemAddress(text);
  } catch (const RunError& e) {
    error = e.number();
    module = e.module();
  }
  if (!zoneAndNet) {
    FuzzCheck(error == kIllegalFunctionCall && module == kFidoModule,
              "an origin that cannot be cut was not refused with 5 in FIDO");
    return 0;
  }
  FuzzCheck(error == 0 || error == kOverflow, "an origin stopped with another error than 6");
  if (error != 0) return 0;
  // The same parts as the cut gives them, read by the text-to-number rule.
  const Text zone = text.substr(0, colon), net = text.substr(colon + 1, slash - colon - 1),
             node = text.substr(slash + 1);
  FuzzCheck(origin.zone == RoundToWhole(TextToNumber(zone)) &&
                origin.net == RoundToWhole(TextToNumber(net)) &&
                origin.node == RoundToWhole(TextToNumber(node)) && origin.point == 0,
            "the origin's numbers are not its parts read as numbers");
  return 0;
}
