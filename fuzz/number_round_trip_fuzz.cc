// SPDX-License-Identifier: GPL-2.0-or-later
// NumberText and TextToNumber in round trips, for every kind of number the
// program writes. The properties checked, for the value x taken from the
// input's bytes:
//  - 16- and 32-bit whole numbers: TextToNumber(PlainNumberText(x)) == x,
//    exactly;
//  - doubles, finite x whose text is not +-1.79769313486232D+308: back =
//    TextToNumber(NumberText(x)) satisfies |back - x| <= |x| * 1e-14 (the
//    text keeps 15 significant digits, half a unit of the 15th digit is at
//    most 5e-15 relative, and back is the double nearest to the text), and
//    NumberText(back) == NumberText(x): the text, read and written again,
//    is the same text. The doubles from 1.797693134862315e308 (exactly) up
//    to the largest double, 1.7976931348623157e308, round up to the text
//    1.79769313486232D+308, which lies past the largest double and reads
//    back as an infinity: for them the check is that it is the infinity of
//    x's sign (no file of the program holds such numbers);
//  - singles, finite x: float(back) satisfies |float(back) - x| <=
//    |x| * 1e-6 (7 digits), computed in double precision;
//  - every real's text has the layout: a sign position (" " or "-"), at
//    most 7 or 15 digits, and either the fixed form or the exponent form.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/number.h"
#include "fuzz_support.h"

namespace {

using tovan::FuzzCheck;
using tovan::Text;

// The one 15-digit text of a finite double that lies past the largest one.
const Text kPastLargestDouble = "1.79769313486232D+308";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// " " or "-", then digits with at most one ".", then optionally the mark,
// a sign and two or three exponent digits; at most `precision` digits
// before the mark and no trailing zero after a ".".
bool HasRealLayout(const Text& text, int precision, char mark) {
  if (text.size() < 2 || (text[0] != ' ' && text[0] != '-')) return false;
  size_t at = 1;
  int digits = 0;
  bool point = false;
  for (; at < text.size() && (IsDigit(text[at]) || (text[at] == '.' && !point)); ++at) {
    if (text[at] == '.') point = true; else ++digits;
  }
  if (digits == 0 || digits > precision) return false;
  if (point && text[at - 1] == '0') return false;
  if (point && text[at - 1] == '.') return false;
  if (at == text.size()) return true;
  if (text[at] != mark || at + 2 >= text.size()) return false;
  if (text[at + 1] != '+' && text[at + 1] != '-') return false;
  size_t exponentDigits = text.size() - at - 2;
  if (exponentDigits < 2 || exponentDigits > 3) return false;
  for (size_t i = at + 2; i < text.size(); ++i)
    if (!IsDigit(text[i])) return false;
  return true;
}

template <typename T>
T ValueFrom(const uint8_t* data, size_t size) {
  T value{};
  std::memcpy(&value, data, size < sizeof value ? size : sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tovan;
  if (size == 0) return 0;
  const uint8_t kind = data[0] % 4;
  ++data;
  --size;
  switch (kind) {
    case 0: {
      int16_t x = ValueFrom<int16_t>(data, size);
      FuzzCheck(TextToNumber(PlainNumberText(x)) == x, "16-bit PlainNumberText does not read back");
      FuzzCheck(RoundToWhole(TextToNumber(PlainNumberText(x))) == x, "16-bit value not kept");
      break;
    }
    case 1: {
      int32_t x = ValueFrom<int32_t>(data, size);
      FuzzCheck(TextToNumber(PlainNumberText(x)) == x, "32-bit PlainNumberText does not read back");
      FuzzCheck(RoundToWhole32(TextToNumber(PlainNumberText(x))) == x, "32-bit value not kept");
      break;
    }
    case 2: {
      double x = ValueFrom<double>(data, size);
      Text text = NumberText(x);
      if (!std::isfinite(x)) break;
      FuzzCheck(HasRealLayout(text, 15, 'D') || text == " 0", "a double's text has another layout");
      double back = TextToNumber(text);
      if (text.substr(1) == kPastLargestDouble) {
        FuzzCheck(std::isinf(back) && std::signbit(back) == std::signbit(x),
                  "a double's text past the largest double does not read as an infinity");
        break;
      }
      if (!(std::fabs(back - x) <= std::fabs(x) * 1e-14)) {
        std::fprintf(stderr, "double %.17g -> \"%s\" -> %.17g\n", x, text.c_str(), back);
        FuzzFault("a double does not read back to 15 significant digits");
      }
      if (NumberText(back) != text) {
        std::fprintf(stderr, "double %.17g -> \"%s\" -> %.17g -> \"%s\"\n", x, text.c_str(), back,
                     NumberText(back).c_str());
        FuzzFault("a double's text read and written again is another text");
      }
      break;
    }
    case 3: {
      float x = ValueFrom<float>(data, size);
      Text text = NumberText(x);
      if (!std::isfinite(x)) break;
      FuzzCheck(HasRealLayout(text, 7, 'E') || text == " 0", "a single's text has another layout");
      double back = TextToNumber(text);
      float single = static_cast<float>(back);
      double error = std::fabs(static_cast<double>(single) - x);
      if (!(error <= std::fabs(static_cast<double>(x)) * 1e-6)) {
        std::fprintf(stderr, "single %.9g -> \"%s\" -> %.9g\n", x, text.c_str(), single);
        FuzzFault("a single does not read back to 7 significant digits");
      }
      break;
    }
  }
  return 0;
}
