// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the screen model: the fit rule, running on, scrolling of rows
// 1..24 only, the cursor's row after a full row, and the plain lines.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/test_support.h"

namespace tovan {
namespace {

// Where the first character of `text` went, printed after `before` (from
// row 1, column 1).
struct Landing {
  int row, column;
};
Landing PrintAfter(Screen& screen, const std::string& before, const std::string& text) {
  screen.PrintText(before);
  // Mark the text so its first character can be found.
  std::string marked = text;
  marked[0] = '#';
  screen.PrintText(marked);
  for (int row = 1; row <= kScreenRows; ++row) {
    size_t at = screen.RowText(row).find('#');
    if (at != std::string::npos) return {row, static_cast<int>(at) + 1};
  }
  return {0, 0};
}

TEST(ScreenTest, FitRule) {
  struct Case {
    int before, length, row, column;
    const char* remark;
  } cases[] = {
      {37, 45, 2, 1, "does not fit behind 37 characters: next row"},
      {37, 5, 1, 38, "\"  -ok\" fits in columns 38..42"},
      {37, 43, 1, 38, "exactly to column 80"},
      {37, 44, 2, 1, "one too many"},
      {0, 120, 1, 1, "longer than a row from column 1: runs on"},
      {10, 120, 2, 1, "longer than a row: starts on the next row, then runs on"},
      {80, 1, 2, 1, "after a full row"},
  };
  for (const Case& c : cases) {
    Screen screen;
    Landing at = PrintAfter(screen, std::string(static_cast<size_t>(c.before), 'a'),
                            std::string(static_cast<size_t>(c.length), 'b'));
    EXPECT_EQ(at.row, c.row) << c.remark;
    EXPECT_EQ(at.column, c.column) << c.remark;
  }
  Screen screen;
  screen.PrintText(std::string(37, 'a'));
  screen.PrintText("  -ok");
  EXPECT_EQ(screen.RowText(1).substr(37, 6), "  -ok ");
  EXPECT_EQ(screen.CursorColumn(), 43);
  screen.PrintText(std::string(120, 'c'));
  EXPECT_EQ(screen.RowText(2), std::string(80, 'c'));
  EXPECT_EQ(screen.RowText(3).substr(0, 41), std::string(40, 'c') + " ");
}

TEST(ScreenTest, CursorRowAfterAFullRow) {
  Screen screen;
  screen.PlaceCursor(3, 71);
  screen.PrintText("0123456789");  // ends exactly in column 80
  EXPECT_EQ(screen.CursorRow(), 4);
  EXPECT_EQ(screen.CursorColumn(), 1);
  screen.EndLine();  // the line end is the wrap: no empty row
  EXPECT_EQ(screen.CursorRow(), 4);
  screen.PrintText("x");
  EXPECT_EQ(screen.At(4, 1).ch, 'x');

  screen.PlaceCursor(24, 1);
  screen.PrintText(std::string(80, 'y'));
  EXPECT_EQ(screen.CursorRow(), 24);  // the next character scrolls
  EXPECT_EQ(screen.RowText(24), std::string(80, 'y'));
}

TEST(ScreenTest, ScrollsRowsOneToTwentyFourOnly) {
  Screen screen;
  for (int row = 1; row <= 24; ++row) {
    screen.PrintText("row" + std::to_string(row));
    screen.EndLine();
  }
  EXPECT_EQ(screen.CursorRow(), 24);
  // 24 line ends from row 1: the last one scrolled once.
  EXPECT_EQ(screen.RowText(1).substr(0, 5), "row2 ");
  EXPECT_EQ(screen.RowText(23).substr(0, 5), "row24");
  screen.PlaceCursor(25, 1);
  screen.PrintText("status");
  screen.PlaceCursor(24, 1);
  screen.PrintText("last");
  screen.EndLine();
  EXPECT_EQ(screen.RowText(1).substr(0, 5), "row3 ");
  EXPECT_EQ(screen.RowText(23).substr(0, 5), "last ");
  EXPECT_EQ(screen.RowText(24), std::string(80, ' '));
  EXPECT_EQ(screen.RowText(25).substr(0, 7), "status ");
  EXPECT_EQ(screen.CursorRow(), 24);
  // Running on past the end of row 25 scrolls the same rows, row 25 stays.
  screen.PlaceCursor(25, 75);
  screen.PrintText("abcdef");
  screen.PrintText("gh");
  EXPECT_EQ(screen.RowText(25).substr(74), "abcdef");
  EXPECT_EQ(screen.RowText(24).substr(0, 3), "gh ");
  EXPECT_EQ(screen.RowText(22).substr(0, 5), "last ");
}

TEST(ScreenTest, PlaceCursorLimits) {
  struct Case {
    int row, column;
    bool refused;
  } cases[] = {
      {1, 1, false}, {25, 80, false}, {0, 1, true}, {26, 1, true},
      {1, 0, true},  {1, 81, true},   {-1, -1, true},
  };
  for (const Case& c : cases) {
    Screen screen;
    EXPECT_TRUE(RunErrorIs(c.refused ? kIllegalFunctionCall : 0,
                           [&] { screen.PlaceCursor(c.row, c.column); }))
        << c.row << "," << c.column;
  }
}

TEST(ScreenTest, ColoursStayAcrossClear) {
  Screen screen;
  EXPECT_EQ(screen.Foreground(), 7);
  EXPECT_EQ(screen.Background(), 0);
  screen.SetColour(14, 1);
  screen.PrintText("a");
  screen.SetColour(9);  // the background stays
  screen.PrintText("b");
  EXPECT_EQ(screen.At(1, 1), (Cell{'a', 14, 1}));
  EXPECT_EQ(screen.At(1, 2), (Cell{'b', 9, 1}));
  screen.Clear();
  EXPECT_EQ(screen.Foreground(), 9);
  EXPECT_EQ(screen.Background(), 1);
  EXPECT_EQ(screen.At(1, 1).ch, ' ');
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.LastRowUsed(), 0);
}

TEST(ScreenTest, TypingAndTakingBack) {
  Screen screen;
  screen.PrintText(std::string(78, 'p'));
  for (char ch : std::string("abc")) screen.TypeChar(static_cast<unsigned char>(ch));  // no fit rule
  EXPECT_EQ(screen.RowText(1).substr(78), "ab");
  EXPECT_EQ(screen.At(2, 1).ch, 'c');
  screen.EraseBack();
  screen.EraseBack();
  EXPECT_EQ(screen.RowText(1).substr(78), "a ");
  EXPECT_EQ(screen.At(2, 1).ch, ' ');
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 80);
}

TEST(ScreenTest, PlainLines) {
  Screen screen;
  screen.KeepPlainLines(true);
  screen.PlaceCursor(2, 35);
  screen.PrintText("Some title");
  screen.EndLine();
  screen.PlaceCursor(4, 1);
  screen.PrintText("Checking");
  screen.PrintText("  -ok");
  screen.EndLine();
  screen.EndLine();                          // an empty row: an empty line
  screen.PlaceCursor(8, 1);                  // nothing printed: no line
  for (int i = 0; i < 3; ++i) {
    screen.PrintText(std::string(75, ' '));  // clearing: no lines
    screen.EndLine();
  }
  screen.PrintText("a");
  screen.PlaceCursor(11, 10);                // same row: the line goes on
  screen.PrintText("b   ");
  screen.PlaceCursor(3, 1);
  screen.PrintText(std::string(85, 'x'));    // runs on: still one line
  screen.EndLine();
  screen.PlaceCursor(5, 70);
  screen.PrintText("fits");
  screen.PrintText(" 1 without a netmail address");  // the fit rule: a line of its own
  screen.Clear();
  screen.PrintText("end");
  screen.FinishPlainLine();
  std::vector<std::string> expected = {
      std::string(34, ' ') + "Some title",
      "Checking  -ok",
      "",
      "a        b",
      std::string(85, 'x'),
      std::string(69, ' ') + "fits",
      " 1 without a netmail address",
      "end",
  };
  EXPECT_EQ(screen.TakePlainLines(), expected);
  EXPECT_TRUE(screen.TakePlainLines().empty());
}

}  // namespace
}  // namespace tovan
