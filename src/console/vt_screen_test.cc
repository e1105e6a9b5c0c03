// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of what a VT terminal is sent for the screen: CP437 glyphs, PC
// colours as ANSI codes, drawing only what changed, and that no byte of a cell
// ever reaches the terminal as a control. The screens are printed with the
// console's screen model, as the program prints them.
#include "os/vt_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/screen.h"

namespace tovan {
namespace {

// The bytes that bring a terminal from `before` (null: a fresh one) to
// `after`, and those that leave `screen`.
std::string RenderScreen(const Screen* before, const Screen& after, bool colours = true) {
  ScreenFrame now = after.Frame();
  if (before == nullptr) return VtScreenBytes(nullptr, now, colours);
  ScreenFrame was = before->Frame();
  return VtScreenBytes(&was, now, colours);
}

std::string RenderLeave(const Screen& screen, bool colours = true) {
  return VtLeaveBytes(ScreenLeave{screen.LastRowUsed(), colours});
}

TEST(ScreenRenderTest, ColourCodes) {
  struct Case {
    int fg, bg;
    const char* sgr;
  } cases[] = {
      {7, 0, "\x1b[37;40m"},  {0, 0, "\x1b[30;40m"},  {1, 0, "\x1b[34;40m"},
      {3, 0, "\x1b[36;40m"},  {4, 0, "\x1b[31;40m"},  {6, 0, "\x1b[33;40m"},
      {9, 0, "\x1b[94;40m"},  {10, 0, "\x1b[92;40m"}, {11, 0, "\x1b[96;40m"},
      {12, 0, "\x1b[91;40m"}, {13, 0, "\x1b[95;40m"}, {14, 0, "\x1b[93;40m"},
      {15, 0, "\x1b[97;40m"}, {15, 1, "\x1b[97;44m"}, {0, 12, "\x1b[30;101m"},
  };
  for (const Case& c : cases) {
    Screen before, after;
    after.SetColour(c.fg, c.bg);
    after.PrintText("x");
    EXPECT_EQ(RenderScreen(&before, after), std::string("\x1b[1;1H") + c.sgr + "x")
        << c.fg << " on " << c.bg;
  }
}

TEST(ScreenRenderTest, DrawsOnlyWhatChanged) {
  Screen before;
  EXPECT_EQ(RenderScreen(&before, before), "");
  Screen after = before;
  after.PlaceCursor(5, 10);
  after.PrintText("AB");
  // The terminal's cursor ends behind the text, where the model has it.
  EXPECT_EQ(RenderScreen(&before, after), "\x1b[5;10H\x1b[37;40mAB");
  Screen moved = after;
  moved.PlaceCursor(7, 3);
  EXPECT_EQ(RenderScreen(&after, moved), "\x1b[7;3H");
  Screen edge = after;
  edge.PlaceCursor(2, 80);
  edge.PrintText("Z");  // the last column: the next cell gets its own position
  edge.PrintText("Y");
  EXPECT_EQ(RenderScreen(&after, edge), "\x1b[2;80H\x1b[37;40mZ\x1b[3;1HY");
}

TEST(ScreenRenderTest, FirstDrawClearsAndDrawsEveryCell) {
  Screen screen;
  std::string out = RenderScreen(nullptr, screen);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_EQ(out.find("\x1b[?1049"), std::string::npos);  // not the alternate screen
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), kScreenRows * kScreenColumns);
  EXPECT_TRUE(out.ends_with("\x1b[1;1H"));
}

// The output with the renderer's own sequences (ESC [ digits and ; then H,
// J or m) taken out.
std::string WithoutOwnSequences(const std::string& out) {
  std::string rest;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 2, "\x1b[") == 0) {
      size_t end = out.find_first_not_of("0123456789;", i + 2);
      if (end != std::string::npos && std::string("HJm").find(out[end]) != std::string::npos) {
        i = end;
        continue;
      }
    }
    rest += out[i];
  }
  return rest;
}

// A screen full of hostile bytes (escape sequences, BEL, CSI, NUL, DEL):
// once the renderer's own sequences are taken out, no control is left.
TEST(ScreenRenderTest, CellsNeverBecomeControls) {
  Screen screen;
  std::string hostile;
  for (int ch = 0; ch < 256; ++ch) hostile += static_cast<char>(ch);
  hostile += "\x1b]0;title\x07\x1b[2J\x9b" "31m\x1b" "c";
  for (int i = 0; i < 7; ++i) screen.PrintText(hostile);
  Screen blank;
  for (const std::string& out : {RenderScreen(nullptr, screen), RenderScreen(&blank, screen)}) {
    std::string rest = WithoutOwnSequences(out);
    for (size_t i = 0; i < rest.size(); ++i) {
      unsigned char b = static_cast<unsigned char>(rest[i]);
      ASSERT_TRUE(b >= 0x20 && b != 0x7F) << "control byte " << int(b) << " at " << i;
      // C1 controls (U+0080..U+009F) would be C2 80..C2 9F in UTF-8.
      if (b == 0xC2 && i + 1 < rest.size()) {
        ASSERT_GE(static_cast<unsigned char>(rest[i + 1]), 0xA0u) << "C1 control at " << i;
      }
    }
  }
}

// Without colours: the same characters at the same places and no colour
// sequence; a cell whose colour alone changed is not drawn again.
TEST(ScreenRenderTest, WithoutColours) {
  Screen before;
  Screen after = before;
  after.SetColour(14, 0);
  after.PlaceCursor(5, 10);
  after.PrintText("AB");
  EXPECT_EQ(RenderScreen(&before, after, false), "\x1b[5;10HAB");
  Screen recoloured = after;
  recoloured.SetColour(12, 0);
  recoloured.PlaceCursor(5, 10);
  recoloured.PrintText("AB");
  EXPECT_EQ(RenderScreen(&after, recoloured, false), "");
  std::string first = RenderScreen(nullptr, after, false);
  EXPECT_EQ(first.rfind("\x1b[H\x1b[2J", 0), 0u);
  EXPECT_EQ(first.find('m'), std::string::npos);
  EXPECT_EQ(WithoutOwnSequences(first), WithoutOwnSequences(RenderScreen(nullptr, after)));
  EXPECT_EQ(RenderLeave(after, false), "\x1b[5;1H\r\n");
}

TEST(ScreenRenderTest, Leave) {
  Screen screen;
  EXPECT_EQ(RenderLeave(screen), "\x1b[0m\x1b[1;1H");
  screen.PlaceCursor(7, 20);
  screen.PrintText("x");
  screen.PlaceCursor(3, 1);
  EXPECT_EQ(RenderLeave(screen), "\x1b[0m\x1b[7;1H\r\n");
}

}  // namespace
}  // namespace tovan
