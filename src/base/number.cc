// SPDX-License-Identifier: GPL-2.0-or-later
// Numbers to texts and back. Real texts are cut from the exact decimal
// expansion of the binary value, so they do not depend on how the C library
// rounds ties; text reading never fails, it stops at what it cannot use.
#include "base/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

namespace tovan {

namespace {

Text SignPosition(bool negative) { return negative ? "-" : " "; }

// `precision` significant digits (7 single, 15 double), exponent mark E or D.
Text RealText(double value, int precision, char mark) {
  if (value == 0) return " 0";
  bool negative = std::signbit(value);
  double magnitude = std::fabs(value);
  if (!std::isfinite(magnitude)) {
    // No reading of the program's files gives these (they are refused before
    // they are written); they get a plain text rather than digits.
    return SignPosition(negative) + (std::isnan(magnitude) ? "nan" : "inf");
  }

  // A double's exact expansion has at most 767 significant digits, so 800
  // after the first one leave nothing to the converter's own rounding.
  char buffer[1024];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                 std::chars_format::scientific, 800);
  if (ec != std::errc()) return " 0";  // cannot happen with this buffer
  std::string_view expansion(buffer, static_cast<size_t>(end - buffer));
  size_t markAt = expansion.find('e');
  std::string digits(1, expansion[0]);
  digits.append(expansion.substr(2, markAt - 2));
  int exponent = 0;  // of the first digit
  std::from_chars(expansion.data() + markAt + 1 + (expansion[markAt + 1] == '+'),
                  expansion.data() + expansion.size(), exponent);

  // Cut to `precision` digits; the first digit cut off rounds half up.
  bool roundUp = digits[static_cast<size_t>(precision)] >= '5';
  digits.resize(static_cast<size_t>(precision));
  if (roundUp) {
    size_t at = digits.size();
    while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
    if (at == 0) {
      digits.insert(digits.begin(), '1');
      ++exponent;
    } else {
      ++digits[at - 1];
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);

  int n = static_cast<int>(digits.size());
  int before = exponent + 1;  // digits before the decimal point
  int last = before - n;      // power of ten of the last digit
  Text text = SignPosition(negative);
  if (last >= -precision && last <= precision && before <= precision) {
    if (before >= n) {
      text += digits + std::string(static_cast<size_t>(before - n), '0');
    } else if (before >= 1) {
      text.append(digits, 0, static_cast<size_t>(before));
      text += '.';
      text.append(digits, static_cast<size_t>(before));
    } else {
      text += '.';
      text.append(static_cast<size_t>(-before), '0');
      text += digits;
    }
    return text;
  }
  text += digits.substr(0, 1);
  if (n > 1) {
    text += '.';
    text.append(digits, 1);
  }
  int shown = before - 1;
  text += mark;
  text += shown < 0 ? '-' : '+';
  std::string exponentDigits = std::to_string(shown < 0 ? -shown : shown);
  if (exponentDigits.size() < 2) text += '0';
  return text + exponentDigits;
}

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int DigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

// The &H (base 16) and &O or &digit (base 8) forms; `text` starts after the
// ampersand. Blanks end these forms like any other character.
double RadixNumber(std::string_view text) {
  int base = 8;
  size_t at = 0;
  if (!text.empty() && (text[0] == 'H' || text[0] == 'h')) {
    base = 16;
    at = 1;
  } else if (!text.empty() && (text[0] == 'O' || text[0] == 'o')) {
    at = 1;
  }
  double value = 0;  // at most 127 digits: no overflow of a double
  for (; at < text.size() && DigitValue(text[at]) < base; ++at) {
    value = value * base + DigitValue(text[at]);
  }
  return value;
}

// Exponents beyond this already overflow or vanish whatever the digits are.
constexpr int kExponentLimit = 100000;

}  // namespace

Text NumberText(float value) { return RealText(value, 7, 'E'); }
Text NumberText(double value) { return RealText(value, 15, 'D'); }

Text PlainNumberText(int16_t value) { return std::to_string(value); }
Text PlainNumberText(int32_t value) { return std::to_string(value); }

Text Counted(int32_t count, const Text& one, const Text& many) {
  return PlainNumberText(count) + " " + (count == 1 ? one : many);
}

double TextToNumber(const Text& text) {
  size_t start = 0;
  while (start < text.size() && IsSkipped(text[start])) ++start;
  std::string_view rest(text.data() + start, std::min<size_t>(text.size() - start, 128));
  if (!rest.empty() && rest[0] == '&') return RadixNumber(rest.substr(1));

  size_t at = 0;
  auto peek = [&]() -> char {
    while (at < rest.size() && IsSkipped(rest[at])) ++at;
    return at < rest.size() ? rest[at] : '\0';
  };

  bool negative = false;
  if (peek() == '+' || peek() == '-') negative = rest[at++] == '-';
  std::string digits;
  int fractionDigits = 0;
  bool point = false;
  for (char c = peek(); IsDigit(c) || (c == '.' && !point); c = peek()) {
    if (c == '.') {
      point = true;
    } else {
      digits += c;
      if (point) ++fractionDigits;
    }
    ++at;
  }
  int exponent = 0;
  char c = peek();
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    ++at;
    bool negativeExponent = false;
    if (peek() == '+' || peek() == '-') negativeExponent = rest[at++] == '-';
    for (c = peek(); IsDigit(c); ++at, c = peek()) {
      if (exponent < kExponentLimit) exponent = exponent * 10 + (c - '0');
    }
    if (negativeExponent) exponent = -exponent;
  }

  size_t firstSignificant = digits.find_first_not_of('0');
  if (firstSignificant == std::string::npos) return 0;  // also no digits at all
  digits.erase(0, firstSignificant);
  int scale = exponent - fractionDigits;
  std::string literal = digits + "e" + std::to_string(scale);
  double value = 0;
  auto result = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large for a double: infinity, which every rounding refuses with
    // an overflow. Too small: zero.
    bool tooLarge = static_cast<int>(digits.size()) + scale > 0;
    value = tooLarge ? HUGE_VAL : 0;
  }
  if (value == 0) return 0;
  return negative ? -value : value;
}

int16_t RoundToWhole(double value, Where where) {
  // nearbyint rounds in the default mode, to nearest with ties to even; the
  // program never changes the mode.
  double whole = std::nearbyint(value);
  if (!(whole >= -32768.0 && whole <= 32767.0)) Fail(kOverflow, where);
  return static_cast<int16_t>(whole);
}

int32_t RoundToWhole32(double value, Where where) {
  double whole = std::nearbyint(value);
  if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) Fail(kOverflow, where);
  return static_cast<int32_t>(whole);
}

}  // namespace tovan
