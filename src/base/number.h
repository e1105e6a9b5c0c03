// SPDX-License-Identifier: GPL-2.0-or-later
// Numbers to texts and back, with the exact layouts the stored files and the
// screens depend on: NumberText puts a sign position (a blank or "-") in
// front, reals keep 7 (single) or 15 (double) significant digits.
#ifndef TOVAN_BASE_NUMBER_H_
#define TOVAN_BASE_NUMBER_H_

#include <cstdint>

#include "base/error.h"
#include "base/text.h"

namespace tovan {

// " .5", "-.25", " 45123.5", " 1.234568E+07" (single), " 1.5D+20" (double).
// An infinity or NaN, which no file of the program can produce, gives
// " inf", "-inf" or " nan".
Text NumberText(float value);
Text NumberText(double value);
// "5", "0", "-12".
Text PlainNumberText(int16_t value);
Text PlainNumberText(int32_t value);
// A count and what it counts, the word as the count wants it: "1 BBS",
// "2 BBSes"; "1 line not read", "2 lines not read".
Text Counted(int32_t count, const Text& one, const Text& many);

// The number at the start of the text; 0 when there is none. Blanks, tabs, CR
// and LF are skipped anywhere; &H and &O forms are read; anything past 128
// characters from the first one that is no blank is ignored. Never fails: a
// type mark (%, &, !, # or @) ends the number like any other character, a value
// too large for a double is an infinity (which RoundToWhole refuses), one too
// small is 0. &H and &O give the digits' value unsigned ("&HFFFF" is 65535).
double TextToNumber(const Text& text);

// Nearest whole number, an exact half to the even neighbour. Outside the
// 16-bit (or 32-bit) range: error 6 (Overflow).
int16_t RoundToWhole(double value, Where where = Where::current());
int32_t RoundToWhole32(double value, Where where = Where::current());

}  // namespace tovan

#endif  // TOVAN_BASE_NUMBER_H_
