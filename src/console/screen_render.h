// Turns screens into the bytes a VT/ANSI terminal draws, without writing
// them. Every cell leaves as a printable glyph: bytes 00h..1Fh, 7Fh and
// 80h..FFh become their code page 437 glyphs in UTF-8, so nothing a league's
// files hold can act as a terminal control.
#ifndef TOVAN_CONSOLE_SCREEN_RENDER_H_
#define TOVAN_CONSOLE_SCREEN_RENDER_H_

#include <string>

#include "console/screen.h"

namespace tovan {

// The UTF-8 text of the code page 437 glyph of a byte (20h..7Eh are ASCII).
std::string GlyphOf(unsigned char ch);
// The glyphs of a whole byte string.
std::string GlyphsOf(const std::string& bytes);

// Bytes that bring a terminal showing `before` to showing `after` (only the
// cells that changed), then put its cursor where `after` has it. With
// `before` null the whole screen is drawn after clearing the terminal.
// Without `colours` the same characters at the same places, and no colour
// sequence at all: the terminal's own colours stay.
std::string RenderScreen(const Screen* before, const Screen& after, bool colours = true);
// Bytes that reset the colours (when drawn in colour) and put the cursor in
// column 1 below the last row used, leaving what the screen shows in place.
std::string RenderLeave(const Screen& screen, bool colours = true);

}  // namespace tovan

#endif  // TOVAN_CONSOLE_SCREEN_RENDER_H_
