// SPDX-License-Identifier: GPL-2.0-or-later
// What the console asks a terminal to show: the 80x25 text screen as cells,
// each a character byte of code page 437 and a colour pair, with the cursor.
// The console's screen model (console/screen.h) fills one in; each platform
// draws it its own way (os/vt_screen.h writes a VT terminal's escape
// sequences, the Windows file calls the console's cell functions).
#ifndef TOVAN_OS_SCREEN_FRAME_H_
#define TOVAN_OS_SCREEN_FRAME_H_

#include <array>
#include <cstdint>

namespace tovan {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// Colours are the PC text attribute's numbers: 0 black, 1 blue, 2 green,
// 3 cyan, 4 red, 5 magenta, 6 brown, 7 grey, and 8..15 their bright forms.
struct Cell {
  unsigned char ch = ' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

using CellRows = std::array<std::array<Cell, kScreenColumns>, kScreenRows>;

struct ScreenFrame {
  CellRows cells;
  int cursorRow = 1;     // 1..25
  int cursorColumn = 1;  // 1..80
  const Cell& At(int row, int column) const {
    return cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
  }
  bool operator==(const ScreenFrame&) const = default;
};

// Whether the cell must be drawn to bring a terminal from showing `before`
// (null: nothing known, so every cell) to showing `after`; without colours
// only the character counts.
inline bool CellChanged(const ScreenFrame* before, const ScreenFrame& after, bool colours,
                        int row, int column) {
  if (before == nullptr) return true;
  const Cell& was = before->At(row, column);
  const Cell& now = after.At(row, column);
  return colours ? !(was == now) : was.ch != now.ch;
}

// Whether the cursor must be put where `after` has it: on a first draw,
// after drawing anything, or when it moved.
inline bool CursorToPlace(const ScreenFrame* before, const ScreenFrame& after, bool drew) {
  return before == nullptr || drew || before->cursorRow != after.cursorRow ||
         before->cursorColumn != after.cursorColumn;
}

// How a run leaves the screen on the terminal: what it shows stays, the
// colours go back to the terminal's own (when it was drawn in colour) and the
// cursor goes to column 1 of the row below the last one used (row 1 when
// nothing was printed), so the shell's prompt comes under the screen.
struct ScreenLeave {
  int lastRowUsed = 0;
  bool colours = true;
};

}  // namespace tovan

#endif  // TOVAN_OS_SCREEN_FRAME_H_
