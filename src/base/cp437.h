// SPDX-License-Identifier: GPL-2.0-or-later
// Code page 437, the PC's character set the league's files are written in,
// as the Unicode pictures a terminal shows for each byte. Bytes 00h..1Fh and
// 7Fh have pictures too (the PC showed them so), which is what keeps a
// control byte in a league's file from acting on a terminal.
#ifndef TOVAN_BASE_CP437_H_
#define TOVAN_BASE_CP437_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovan {

// The Unicode code point of the byte's picture (00h shows as a blank).
uint16_t Cp437Glyph(unsigned char ch);
// The UTF-8 text of the byte's picture (20h..7Eh are themselves).
std::string GlyphOf(unsigned char ch);
// The pictures of a whole byte string, in UTF-8.
std::string GlyphsOf(const std::string& bytes);

// A league text file written as UTF-8 (by nano or vi, say) turned into code
// page 437, which the game writes and every FidoNet reader assumes of a
// message without a character-set line. A text is taken as UTF-8 only when
// all of it is well-formed UTF-8 and it holds at least one byte above 7Fh;
// anything else is code page 437 as it stands, as DOS editors and the game
// write it (a code page 437 text is well-formed UTF-8 only by a rare chance
// of its letters).

// A character that code page 437 lacks, sent as "?": the line it stood on
// (counted from 1, a line ending at CR, at LF or at CR LF) and its code
// point.
struct UnmappedCharacter {
  int lineNumber = 0;
  uint32_t codePoint = 0;
};

// The offset of the first byte above 7Fh in data[0, size), or `size`.
size_t FindByteAbove127(const char* data, size_t size);

// When data[0, size) is UTF-8 as above, turns it into code page 437 in
// place (a character takes one byte, never more than its UTF-8 did) and
// gives the new size, each character the code page lacks becoming "?" and
// noted in `unmapped`, in text order. Otherwise leaves the bytes alone and
// gives `size`. A text of ASCII only costs one look at each eight bytes.
size_t Utf8ToCp437InPlace(char* data, size_t size, std::vector<UnmappedCharacter>& unmapped);

// "U+2014": how a note names a character it cannot show.
std::string CodePointName(uint32_t codePoint);

}  // namespace tovan

#endif  // TOVAN_BASE_CP437_H_
