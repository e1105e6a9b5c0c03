// Code page 437, the PC's character set the league's files are written in,
// as the Unicode pictures a terminal shows for each byte. Bytes 00h..1Fh and
// 7Fh have pictures too (the PC showed them so), which is what keeps a
// control byte in a league's file from acting on a terminal.
#ifndef TOVAN_BASE_CP437_H_
#define TOVAN_BASE_CP437_H_

#include <cstdint>
#include <string>

namespace tovan {

// The Unicode code point of the byte's picture (00h shows as a blank).
uint16_t Cp437Glyph(unsigned char ch);
// The UTF-8 text of the byte's picture (20h..7Eh are themselves).
std::string GlyphOf(unsigned char ch);
// The pictures of a whole byte string, in UTF-8.
std::string GlyphsOf(const std::string& bytes);

}  // namespace tovan

#endif  // TOVAN_BASE_CP437_H_
