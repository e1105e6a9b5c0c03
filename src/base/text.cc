// SPDX-License-Identifier: GPL-2.0-or-later
// Text operations on byte strings. Positions count from 1; the only blank is
// 20h. Refused counts and starts stop the run with error 5.
#include "base/text.h"

#include <array>
#include <utility>

#include "base/ascii_case.h"

namespace tovan {

namespace {

// Cuts, trims, searches and upper-cases byte strings. The trimming and first-word work is done by
// functions that return views into the caller's bytes, and their Text counterparts copy that view.
// Upper-casing and the comparison against an upper-cased text share one table built at compile
// time, so they agree on every byte. The functions taking counts or starts check these as signed
// numbers before turning them into size_t, and hand the caller's `where` to Fail.
constexpr char kBlank = ' ';

// The upper-case byte of every byte: its ASCII upper case, and for the lower
// members of the code page 850 pairs their upper members (some of which are
// plain ASCII letters).
constexpr std::array<unsigned char, 256> MakeUpperTable() {
  std::array<unsigned char, 256> table{};
  for (int i = 0; i < 256; ++i)
    table[static_cast<size_t>(i)] = static_cast<unsigned char>(AsciiUpper(static_cast<char>(i)));
  constexpr unsigned char kPairs[32][2] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
      {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
      {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
      {0x97, 0xEB}, {0x98, 0x59}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0},
      {0xA3, 0xE9}, {0xA4, 0xA5}, {0xA6, 0x41}, {0xA7, 0x4F}, {0xC6, 0xC7}, {0xE4, 0xE5},
      {0xE7, 0xE8}, {0xEC, 0xED},
  };
  // Runs after the ASCII loop because it overwrites entries filled there: 84h now gives 8Eh, while
  // 8Eh still gives itself.
  for (const auto& pair : kPairs) table[pair[0]] = pair[1];
  return table;
}

constexpr std::array<unsigned char, 256> kUpper = MakeUpperTable();

}  // namespace

Text TrimBlanks(const Text& text) { return Text(TrimmedOfBlanks(text)); }

// The result points into the bytes of `text`, so it must not outlive them.
std::string_view TrimmedOfBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return std::string_view();
  // A non-blank exists here, so the search from the end succeeds too: "  a b  " has first 2 and
  // last 4, giving length 3.
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

Text FirstWord(const Text& text) { return Text(FirstWordIn(text)); }

std::string_view FirstWordIn(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && IsBlankOrTab(text[first])) ++first;
  size_t end = first;
  while (end < text.size() && !IsBlankOrTab(text[end])) ++end;
  // For a line of blanks and tabs both indexes equal the size, which substr accepts and answers
  // with an empty view.
  return text.substr(first, end - first);
}

Text TrimBlanksAndTabs(const Text& text) { return Text(TrimmedOfBlanksAndTabs(text)); }

std::string_view TrimmedOfBlanksAndTabs(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string_view();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

Text TrimRight(const Text& text) {
  size_t last = text.find_last_not_of(kBlank);
  return last == Text::npos ? Text() : text.substr(0, last + 1);
}

// The explicit copy is a temporary and so selects the overload below; passing `text` itself would
// recurse without end.
Text UpperCase(const Text& text) { return UpperCase(Text(text)); }

Text UpperCase(Text&& text) {
  // The cast to unsigned char comes first because a signed char of 80h or above would give a
  // negative index.
  for (char& c : text) c = static_cast<char>(kUpper[static_cast<unsigned char>(c)]);
  return std::move(text);
}

// `upper` is compared as it stands, so a lower-case letter in it never matches.
bool UpperCaseIs(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (static_cast<char>(kUpper[static_cast<unsigned char>(text[i])]) != upper[i]) return false;
  return true;
}

Text LeftPart(const Text& text, int count, Where where) {
  if (count < 0) Fail(kIllegalFunctionCall, where);
  return text.substr(0, static_cast<size_t>(count));
}

Text RightPart(const Text& text, int count, Where where) {
  if (count < 0) Fail(kIllegalFunctionCall, where);
  size_t n = static_cast<size_t>(count);
  // The size test also keeps the subtraction from wrapping below zero.
  return n >= text.size() ? text : text.substr(text.size() - n);
}

Text MidPart(const Text& text, int start, int count, Where where) {
  if (start < 1 || count < 0) Fail(kIllegalFunctionCall, where);
  size_t from = static_cast<size_t>(start) - 1;
  // substr throws for a position beyond the size, so a far start is answered here.
  if (from >= text.size()) return Text();
  return text.substr(from, static_cast<size_t>(count));
}

Text MidPart(const Text& text, int start, Where where) {
  return MidPart(text, start, 32767, where);
}

int FindText(int start, const Text& text, const Text& sought, Where where) {
  // The order of these checks is what callers see: an empty text never
  // fails, whatever the start.
  if (text.empty()) return 0;
  if (start < 1) Fail(kIllegalFunctionCall, where);
  if (static_cast<size_t>(start) > text.size()) return 0;
  if (sought.empty()) return start;
  // From start 2, "abc" in "abcabc" is sought from index 1, found at 3 and returned as 4.
  size_t found = text.find(sought, static_cast<size_t>(start) - 1);
  return found == Text::npos ? 0 : static_cast<int>(found) + 1;
}

int FindText(const Text& text, const Text& sought, Where where) {
  return FindText(1, text, sought, where);
}

Text RepeatChar(int count, int code, Where where) {
  if (count < 0) Fail(kIllegalFunctionCall, where);
  return Text(static_cast<size_t>(count), static_cast<char>(code & 0xFF));
}

// Passing `where` on keeps the caller's place; the default would name this line.
Text Blanks(int count, Where where) { return RepeatChar(count, kBlank, where); }

}  // namespace tovan
