// SPDX-License-Identifier: GPL-2.0-or-later
// Text operations on byte strings in the DOS character set. Positions count
// from 1, and "blank" here means byte 20h and nothing else (tabs are not).
// Every operation returns a new text; refused arguments stop the run with
// error 5 (Illegal function call).
#ifndef TOVAN_BASE_TEXT_H_
#define TOVAN_BASE_TEXT_H_

#include <string>
#include <string_view>

#include "base/error.h"

namespace tovan {

using Text = std::string;

// Blanks removed at both ends, or at the end only; tabs, NULs and inner
// blanks stay.
Text TrimBlanks(const Text& text);
Text TrimRight(const Text& text);
// TrimBlanks as a view of `text`.
std::string_view TrimmedOfBlanks(std::string_view text);
// Blanks and tabs removed at both ends: how the fields of the league's files
// are read, since an editor may leave either behind a field.
Text TrimBlanksAndTabs(const Text& text);
// The same as a view of `text`.
std::string_view TrimmedOfBlanksAndTabs(std::string_view text);
inline bool IsBlankOrTab(char ch) { return ch == ' ' || ch == '\t'; }
// The first word: from the first character that is neither a blank nor a
// tab up to the next blank or tab ("" for a line of blanks and tabs).
Text FirstWord(const Text& text);
// The same word as a view of `text`, for a search that looks at many lines.
std::string_view FirstWordIn(std::string_view text);
inline bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
// a-z to A-Z, and the 32 lower/upper pairs of code page 850 above 80h.
Text UpperCase(const Text& text);
// The same, upper-casing the text in place (no copy is made).
Text UpperCase(Text&& text);
// UpperCase(text) == upper, without making the upper-cased text.
bool UpperCaseIs(std::string_view text, std::string_view upper);

// The first / last `count` bytes; the whole text when count reaches past it.
// A negative count is error 5.
Text LeftPart(const Text& text, int count, Where where = Where::current());
Text RightPart(const Text& text, int count, Where where = Where::current());
// `count` bytes from position `start`; without a count, to the end. A start
// below 1 or a negative count is error 5; a start past the end gives "".
Text MidPart(const Text& text, int start, int count, Where where = Where::current());
Text MidPart(const Text& text, int start, Where where = Where::current());

// Where `sought` first occurs in `text`, looking from `start` on; 0 when it
// does not.
// An empty text gives 0 whatever the start; otherwise a start below 1 is
// error 5, a start past the end gives 0 and an empty `sought` gives start.
int FindText(int start, const Text& text, const Text& sought, Where where = Where::current());
int FindText(const Text& text, const Text& sought, Where where = Where::current());

// `count` copies of the low 8 bits of `code`; a negative count is error 5.
Text RepeatChar(int count, int code, Where where = Where::current());
Text Blanks(int count, Where where = Where::current());

}  // namespace tovan

#endif  // TOVAN_BASE_TEXT_H_
