// SPDX-License-Identifier: GPL-2.0-or-later
// Terminal bytes for a screen frame: CP437 pictures in UTF-8, the 16 PC
// colours as ANSI colour codes, absolute cursor positions. The only control
// bytes in the output are the escape sequences built here.
#include "os/vt_screen.h"

#include "base/cp437.h"

namespace tovan {

namespace {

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

std::string VtScreenBytes(const ScreenFrame* before, const ScreenFrame& after, bool colours) {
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
      if (!CellChanged(before, after, colours, row, column)) continue;
      const Cell& cell = after.At(row, column);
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
  int row = after.cursorRow, column = after.cursorColumn;
  if (CursorToPlace(before, after, drew) && (atRow != row || atColumn != column))
    out += MoveTo(row, column);
  return out;
}

std::string VtLeaveBytes(const ScreenLeave& leave) {
  std::string out = leave.colours ? "\x1b[0m" : "";
  int last = leave.lastRowUsed;
  if (last == 0) return out + MoveTo(1, 1);
  // A line end from the last row used: the row below, or the terminal
  // scrolls when that row is its last.
  return out + MoveTo(last, 1) + "\r\n";
}

}  // namespace tovan
