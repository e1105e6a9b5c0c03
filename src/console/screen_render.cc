// Terminal bytes for the screen model: CP437 glyphs in UTF-8, the 16 PC
// colours as ANSI colour codes, absolute cursor positions. The only control
// bytes in the output are the escape sequences built here.
#include "console/screen_render.h"

#include <cstdint>

namespace tovan {

namespace {

// Code page 437's pictures for the bytes 00h..1Fh (00h shows as a blank).
constexpr uint16_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Code page 437 for the bytes 80h..FFh.
constexpr uint16_t kHighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr uint16_t kDeleteGlyph = 0x2302;  // 7Fh, the "house"

std::string Utf8(uint16_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// ANSI order (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string MoveTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string Colours(int fg, int bg) {
  int fgCode = (fg < 8 ? 30 : 90) + kAnsiOrder[fg & 7];
  int bgCode = (bg < 8 ? 40 : 100) + kAnsiOrder[bg & 7];
  return "\x1b[" + std::to_string(fgCode) + ";" + std::to_string(bgCode) + "m";
}

}  // namespace

std::string GlyphOf(unsigned char ch) {
  if (ch < 0x20) return Utf8(kLowGlyphs[ch]);
  if (ch == 0x7F) return Utf8(kDeleteGlyph);
  if (ch >= 0x80) return Utf8(kHighGlyphs[ch - 0x80]);
  return std::string(1, static_cast<char>(ch));
}

std::string GlyphsOf(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) out += GlyphOf(static_cast<unsigned char>(ch));
  return out;
}

std::string RenderScreen(const Screen* before, const Screen& after, bool colours) {
  std::string out;
  // A first draw starts from a cleared terminal and draws every cell, so the
  // whole 80x25 area has the screen's own colours.
  if (before == nullptr) out += colours ? "\x1b[0m\x1b[H\x1b[2J" : "\x1b[H\x1b[2J";
  // Where the terminal's cursor is (0: not known) and its colours (-1: not
  // known, so the first cell drawn sets them).
  int atRow = 0, atColumn = 0;
  int fg = -1, bg = -1;
  bool drew = false;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = after.At(row, column);
      if (before != nullptr && (colours ? before->At(row, column) == cell
                                        : before->At(row, column).ch == cell.ch))
        continue;
      if (atRow != row || atColumn != column) out += MoveTo(row, column);
      if (colours && (cell.fg != fg || cell.bg != bg)) {
        fg = cell.fg;
        bg = cell.bg;
        out += Colours(fg, bg);
      }
      out += GlyphOf(cell.ch);
      drew = true;
      atRow = row;
      // The last column leaves the terminal waiting to wrap; never lean on
      // that, the next cell gets a position of its own.
      atColumn = column < kScreenColumns ? column + 1 : 0;
    }
  }
  int row = after.CursorRow(), column = after.CursorColumn();
  bool moved = before == nullptr || drew || before->CursorRow() != row ||
               before->CursorColumn() != column;
  if (moved && (atRow != row || atColumn != column)) out += MoveTo(row, column);
  return out;
}

std::string RenderLeave(const Screen& screen, bool colours) {
  std::string out = colours ? "\x1b[0m" : "";
  int last = screen.LastRowUsed();
  if (last == 0) return out + MoveTo(1, 1);
  // A line end from the last row used: the row below, or the terminal
  // scrolls when that row is its last.
  return out + MoveTo(last, 1) + "\r\n";
}

}  // namespace tovan
