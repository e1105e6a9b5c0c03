// SPDX-License-Identifier: GPL-2.0-or-later
// The 80x25 text screen as plain data: each cell a character byte and a
// colour pair, the cursor, and the colour in force. Printing follows the
// console's rules (the fit rule, scrolling of rows 1..24 only) and never
// touches a terminal; Frame() is what the system is asked to show.
#ifndef TOVAN_CONSOLE_SCREEN_H_
#define TOVAN_CONSOLE_SCREEN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "os/screen_frame.h"

namespace tovan {

constexpr int kScrollRows = 24;  // printing scrolls rows 1..24 only

class Screen {
 public:
  Screen();

  void Clear();                           // blanks, cursor to 1,1; colour kept
  // Row 1..25, column 1..80, else error 5.
  void PlaceCursor(int row, int column, Where where = Where::current());
  // Colour numbers are those of the PC text attribute; only their low four
  // bits are kept (0..15).
  void SetColour(int fg);
  void SetColour(int fg, int bg);
  // The fit rule: a text that does not fit behind the cursor (which is not in
  // column 1) starts on the next row; long texts run on; passing the end of
  // row 24 scrolls rows 1..24. Every byte is a character (none is a control).
  void PrintText(const std::string& text);
  void EndLine();                          // to column 1 of the next row
  // One character as typed at a prompt: no fit rule, it just runs on.
  void TypeChar(unsigned char ch);
  // Takes back the character before the cursor (the last one typed).
  void EraseBack();
  // The row the next character goes to. A print that filled a row up to its
  // last column leaves that character for the row below, or for row 24,
  // which will scroll.
  int CursorRow() const;
  // The column the next character goes to (1 after a full row).
  int CursorColumn() const;

  const Cell& At(int row, int column) const {
    return cells_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
  }
  // The characters of a row, 80 bytes.
  std::string RowText(int row) const;
  int Foreground() const { return fg_; }
  int Background() const { return bg_; }
  // The lowest row that anything was printed on since the last Clear.
  int LastRowUsed() const { return lastRowUsed_; }
  // The cells and the cursor, as a terminal is to show them.
  ScreenFrame Frame() const { return ScreenFrame{cells_, CursorRow(), CursorColumn()}; }

  // The screen as a log would show it, for output that is not a terminal.
  // While on, each row the cursor leaves becomes one plain line: the texts
  // printed on it since the cursor came to it, at their columns, trailing
  // blanks dropped. A text that runs on past column 80 goes on in the same
  // plain line, so that no line of a log is cut inside a word; a line end,
  // the fit rule's move to the next row, PlaceCursor and Clear end it. A row left with only blanks printed gives no line; a row
  // left by a line end with nothing printed gives an empty line; a row left
  // by PlaceCursor or Clear with nothing printed gives none.
  void KeepPlainLines(bool on);
  // The plain lines finished since the last call (bytes as printed).
  std::vector<std::string> TakePlainLines();
  // Finishes the plain line in progress, as at the end of the output.
  void FinishPlainLine();

 private:
  // Puts as many of the `size` bytes as fit in the cursor's row (a full row
  // wraps first) and gives how many that was.
  size_t PutRun(const char* bytes, size_t size);
  // To the next row, ending the plain line.
  void NextRow();
  // To the next row, the plain line going on.
  void RunOnToNextRow();
  // The cursor one row down, scrolling rows 1..24 at row 24.
  void MoveDown();
  void LeaveRow(bool lineEnd);

  CellRows cells_;
  int row_ = 1;
  int column_ = 1;      // may be 81: the row is full, the next char wraps
  uint8_t fg_ = 7;
  uint8_t bg_ = 0;
  int lastRowUsed_ = 0;

  bool keepPlainLines_ = false;
  std::string plainLine_;        // what was printed on the cursor's row
  size_t plainOffset_ = 0;       // where in it column 1 of the cursor's row falls
  bool plainTouched_ = false;    // anything printed on it at all
  std::vector<std::string> plainLines_;
};

}  // namespace tovan

#endif  // TOVAN_CONSOLE_SCREEN_H_
