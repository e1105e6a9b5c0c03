// SPDX-License-Identifier: GPL-2.0-or-later
// The screen model: where each character goes, how rows 1..24 scroll, and the
// plain lines a log of the screen is made of.
#include "console/screen.h"

#include <algorithm>

namespace tovan {

Screen::Screen() { Clear(); }

void Screen::Clear() {
  LeaveRow(false);
  // The blanks take the colours in force, as the PC fills a cleared screen.
  for (auto& row : cells_) row.fill(Cell{' ', fg_, bg_});
  row_ = 1;
  column_ = 1;
  lastRowUsed_ = 0;
}

void Screen::PlaceCursor(int row, int column, Where where) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
    Fail(kIllegalFunctionCall, where);
  }
  if (row != row_) LeaveRow(false);
  row_ = row;
  column_ = column;
}

void Screen::SetColour(int fg) { fg_ = static_cast<uint8_t>(fg & 15); }

void Screen::SetColour(int fg, int bg) {
  fg_ = static_cast<uint8_t>(fg & 15);
  bg_ = static_cast<uint8_t>(bg & 15);
}

void Screen::PrintText(const std::string& text) {
  if (text.empty()) return;
  int room = kScreenColumns + 1 - column_;
  // A text moved by the fit rule begins a plain line of its own too, as it
  // begins a row on the screen: a refusal stays apart from the pass line
  // above it.
  if (column_ != 1 && static_cast<int>(text.size()) > room) EndLine();
  // A row's worth at a time: every line of the run's output passes here.
  for (size_t at = 0; at < text.size();) at += PutRun(text.data() + at, text.size() - at);
}

void Screen::EndLine() {
  // After a full row the cursor already stands at its end: one line end
  // takes it to the row below, as the wrap would have.
  NextRow();
  column_ = 1;
}

void Screen::RunOnToNextRow() {
  // The plain line goes on: what comes on the next row follows what the
  // full row holds.
  plainOffset_ += static_cast<size_t>(kScreenColumns);
  MoveDown();
  column_ = 1;
}

void Screen::TypeChar(unsigned char ch) {
  const char byte = static_cast<char>(ch);
  PutRun(&byte, 1);
}

void Screen::EraseBack() {
  if (column_ > 1) {
    --column_;
  } else if (row_ > 1) {
    LeaveRow(false);
    --row_;
    column_ = kScreenColumns;
  } else {
    return;
  }
  cells_[static_cast<size_t>(row_ - 1)][static_cast<size_t>(column_ - 1)] = Cell{' ', fg_, bg_};
  const size_t at = plainOffset_ + static_cast<size_t>(column_ - 1);
  if (plainLine_.size() > at) plainLine_[at] = ' ';
}

int Screen::CursorRow() const {
  if (column_ <= kScreenColumns) return row_;
  return row_ < kScrollRows ? row_ + 1 : kScrollRows;
}

int Screen::CursorColumn() const { return column_ <= kScreenColumns ? column_ : 1; }

std::string Screen::RowText(int row) const {
  std::string text;
  for (const Cell& cell : cells_[static_cast<size_t>(row - 1)]) text += static_cast<char>(cell.ch);
  return text;
}

void Screen::KeepPlainLines(bool on) {
  keepPlainLines_ = on;
  plainLine_.clear();
  plainOffset_ = 0;
  plainTouched_ = false;
  plainLines_.clear();
}

std::vector<std::string> Screen::TakePlainLines() {
  std::vector<std::string> lines;
  lines.swap(plainLines_);
  return lines;
}

void Screen::FinishPlainLine() { LeaveRow(false); }

size_t Screen::PutRun(const char* bytes, size_t size) {
  if (column_ > kScreenColumns) RunOnToNextRow();
  size_t count = std::min(size, static_cast<size_t>(kScreenColumns + 1 - column_));
  auto& row = cells_[static_cast<size_t>(row_ - 1)];
  for (size_t i = 0; i < count; ++i)
    row[static_cast<size_t>(column_ - 1) + i] = Cell{static_cast<unsigned char>(bytes[i]), fg_, bg_};
  lastRowUsed_ = std::max(lastRowUsed_, row_);
  if (keepPlainLines_) {
    const size_t start = plainOffset_ + static_cast<size_t>(column_ - 1);
    if (plainLine_.size() < start + count) plainLine_.resize(start + count, ' ');
    plainLine_.replace(start, count, bytes, count);
    plainTouched_ = true;
  }
  column_ += static_cast<int>(count);
  return count;
}

void Screen::NextRow() {
  LeaveRow(true);
  MoveDown();
}

void Screen::MoveDown() {
  if (row_ < kScrollRows) {
    ++row_;
    return;
  }
  // Row 24 scrolls rows 1..24 up; row 25 stays as it is. Passing the end of
  // row 25 (only PlaceCursor gets there) scrolls the same rows and goes on
  // in row 24.
  std::move(cells_.begin() + 1, cells_.begin() + kScrollRows, cells_.begin());
  cells_[kScrollRows - 1].fill(Cell{' ', fg_, bg_});
  row_ = kScrollRows;
}

void Screen::LeaveRow(bool lineEnd) {
  if (!keepPlainLines_) return;
  if (plainTouched_) {
    size_t end = plainLine_.find_last_not_of(' ');
    // A row that only got blanks (a cleared area) is not worth a line.
    if (end != std::string::npos) plainLines_.push_back(plainLine_.substr(0, end + 1));
  } else if (lineEnd) {
    plainLines_.emplace_back();
  }
  plainLine_.clear();
  plainOffset_ = 0;
  plainTouched_ = false;
}

}  // namespace tovan
