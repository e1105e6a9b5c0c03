// SPDX-License-Identifier: GPL-2.0-or-later
// TextToNumber over arbitrary text. It never fails: whatever the text, the
// result is a number (never NaN), nothing beyond 128 characters from the
// first one that is no blank changes it, and RoundToWhole of it either gives the nearest
// whole number or stops with Overflow, as a reading of a file would.
#include <cmath>
#include <cstdint>
#include <string>

#include "base/number.h"
#include "fuzz_support.h"

namespace {

bool IsLeadingSkip(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tovan;
  const Text text(reinterpret_cast<const char*>(data), size);
  const double value = TextToNumber(text);
  FuzzCheck(!std::isnan(value), "TextToNumber gave NaN");

  // Bytes past the window change nothing.
  size_t lead = 0;
  while (lead < text.size() && IsLeadingSkip(text[lead])) ++lead;
  if (text.size() - lead > 128) {
    Text window = text.substr(0, lead + 128);
    FuzzCheck(TextToNumber(window) == value, "a byte past the 128-character window counted");
    FuzzCheck(TextToNumber(window + "9999.9e99") == value,
              "digits past the 128-character window counted");
  }

  // A sign put in front of a text without one negates it (within the window).
  if (text.size() - lead < 120) {
    const Text rest = text.substr(lead);
    if (!rest.empty() && rest[0] != '+' && rest[0] != '-' && rest[0] != '&') {
      FuzzCheck(TextToNumber("-" + rest) == -value, "a leading minus did not negate");
      FuzzCheck(TextToNumber("+" + rest) == value, "a leading plus changed the value");
    }
  }

  int16_t whole = 0;
  int error = RunErrorOf([&] { whole = RoundToWhole(value); });
  if (error == 0) {
    FuzzCheck(std::fabs(whole - value) <= 0.5, "RoundToWhole is not the nearest whole number");
  } else {
    FuzzCheck(error == kOverflow, "RoundToWhole stopped with another error than Overflow");
    FuzzCheck(!(std::nearbyint(value) >= -32768 && std::nearbyint(value) <= 32767),
              "RoundToWhole refused a number in range");
  }
  int32_t whole32 = 0;
  error = RunErrorOf([&] { whole32 = RoundToWhole32(value); });
  if (error == 0) {
    FuzzCheck(std::fabs(whole32 - value) <= 0.5, "RoundToWhole32 is not the nearest");
  } else {
    FuzzCheck(error == kOverflow, "RoundToWhole32 stopped with another error than Overflow");
  }
  return 0;
}
