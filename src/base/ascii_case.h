// SPDX-License-Identifier: GPL-2.0-or-later
// The ASCII letter case, by which file names match as DOS and Windows match
// them: A-Z and a-z are one letter each, and every other byte is only itself
// (unlike UpperCase in base/text.h, which also pairs the letters of code
// page 850). Written once here for every room that compares names.
#ifndef TOVAN_BASE_ASCII_CASE_H_
#define TOVAN_BASE_ASCII_CASE_H_

#include <string>
#include <string_view>

namespace tovan {

constexpr char AsciiUpper(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}
constexpr char AsciiLower(char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// The text with a-z upper-cased.
std::string AsciiUpperCase(std::string text);
// Whether the two are the same but for the case of ASCII letters.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace tovan

#endif  // TOVAN_BASE_ASCII_CASE_H_
