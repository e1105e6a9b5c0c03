// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the console operations in plain mode (no terminal): centring,
// the plain text a run writes, the pause, and InputLine's item rules with
// the input coming from a pipe or typed; and what a terminal that takes the
// screen is handed, in which order.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/test_support.h"
#include "console/test_support.h"
#include "os/test_support.h"

namespace tovan {
namespace {

class ConsoleTest : public PlainConsoleTest {
 protected:
  std::string Row(int row) { return console().CurrentScreen().RowText(row); }
};

TEST_F(ConsoleTest, PrintCenteredColumns) {
  struct Case {
    int length, column;
  } cases[] = {
      {10, 35}, {23, 28}, {24, 28}, {25, 28}, {21, 30}, {0, 40},
      {1, 40},  // 39.5 goes to the even 40
      {3, 38},  // 38.5 goes to 38
      {78, 1},
  };
  for (const Case& c : cases) {
    ResetConsole();
    console().SetColour(7, 4);
    console().PlaceCursor(9, 70);
    console().PrintCentered(std::string(static_cast<size_t>(c.length), 'T'), 13, 5);
    if (c.length > 0) {
      EXPECT_EQ(Row(5).find('T') + 1, size_t(c.column)) << c.length;
      EXPECT_EQ(console().CurrentScreen().At(5, c.column), (Cell{'T', 13, 0})) << c.length;
    }
    EXPECT_EQ(console().CursorRow(), 6) << c.length;
    EXPECT_EQ(console().CurrentScreen().CursorColumn(), 1) << c.length;
    EXPECT_EQ(console().CurrentScreen().Foreground(), 13);
    EXPECT_EQ(console().CurrentScreen().Background(), 0);
  }
}

TEST_F(ConsoleTest, PrintCenteredTooLongStartsInColumnOne) {
  for (int length : {79, 80, 120, 500}) {
    ResetConsole();
    console().PrintCentered(std::string(static_cast<size_t>(length), 'G'), 13, 4);
    EXPECT_EQ(console().CurrentScreen().At(4, 1).ch, 'G') << length;
    int shown = 0;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (char ch : Row(row)) shown += ch == 'G';
    }
    EXPECT_EQ(shown, length);
    EXPECT_EQ(console().CursorRow(), 4 + (length + 79) / 80) << length;
  }
  EXPECT_TRUE(RunErrorIs(kIllegalFunctionCall, [this] { console().PrintCentered("x", 10, 26); }));
}

// What a run writes when its output is not a terminal: the screen's lines in
// order, centred titles centred, cleared areas and escapes left out.
TEST_F(ConsoleTest, PlainOutput) {
  console().ClearScreen();
  console().PrintCentered("Some title", 10, 2);
  console().PlaceCursor(4, 1);
  console().SetColour(15);
  console().PrintText("Checking for coord.key");
  console().PrintLine("  -ok");
  console().PrintLine("");
  console().PlaceCursor(6, 1);
  for (int i = 0; i < 18; ++i) console().PrintLine(std::string(75, ' '));
  console().PlaceCursor(6, 1);
  console().PrintLine(
      "BBS \x1b]0;owned\x07\x1b[2J\x9b"
      "1m\xC4\xC4");
  console().PrintText("unfinished");
  console().Stop();
  std::string expected = std::string(34, ' ') + "Some title\n" +
                         "Checking for coord.key  -ok\n"
                         "\n"
                         "BBS \u2190]0;owned\u2022\u2190[2J\u00A21m\u2500\u2500\n"
                         "unfinished\n";
  EXPECT_EQ(CapturedPlainOutput(), expected);
  for (char ch : CapturedPlainOutput()) {
    EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << int(ch);
  }
}

// Plain lines go out together: nothing before a pause, input or the end,
// whole lines only, and at once when much has gathered.
TEST_F(ConsoleTest, PlainLinesGatheredUntilPauseInputOrEnd) {
  ResetConsole("5\n");
  console().PrintLine("BBS Number : 1) One");
  console().PrintText("   Last");
  EXPECT_EQ(CapturedPlainOutput(), "");
  console().Pause(1);
  EXPECT_EQ(CapturedPlainOutput(), "BBS Number : 1) One\n");
  console().PrintLine(" Recon");
  EXPECT_EQ(console().InputLine("Days? "), "5");
  EXPECT_EQ(CapturedPlainOutput(), "BBS Number : 1) One\n   Last Recon\n");
  std::string before = CapturedPlainOutput();
  int lines = 0;
  while (CapturedPlainOutput() == before) {
    console().PrintLine(std::string(70, 'x'));
    ++lines;
    ASSERT_LT(lines, 1000) << "plain lines held without end";
  }
  EXPECT_GT(lines, 100);
  EXPECT_EQ(CapturedPlainOutput().back(), '\n');
  console().PrintLine("last");
  console().Stop();
  EXPECT_TRUE(CapturedPlainOutput().ends_with("x\nlast\n"));
}

TEST_F(ConsoleTest, PauseTicks) {
  struct Case {
    int seconds, ticks;
  } cases[] = {{0, 0}, {1, 18}, {2, 36}, {3, 55}, {5, 91}, {10, 182}};
  for (const Case& c : cases) EXPECT_EQ(PauseTicks(c.seconds), c.ticks) << c.seconds;
}

// Input waiting (here a fed pipe) ends a pause at once and is still there.
TEST_F(ConsoleTest, PauseEndsAtOnceOnWaitingInput) {
  ResetConsole("7\n");
  int64_t start = TestSystemOs().SteadyMilliseconds();
  console().Pause(5);
  console().Pause(0);
  EXPECT_LT(TestSystemOs().SteadyMilliseconds() - start, 500);
  EXPECT_EQ(console().InputLine("? "), "7");
}

// A key typed ends the pause and every later one, and is taken from the
// input with whatever was typed with it.
TEST_F(ConsoleTest, AKeyEndsEveryPauseAndIsTaken) {
  ResetConsole("q\x1b[A", true);
  int64_t start = TestSystemOs().SteadyMilliseconds();
  console().Pause(5);
  console().Pause(5);
  EXPECT_LT(TestSystemOs().SteadyMilliseconds() - start, 500);
  EXPECT_EQ(console().InputLine("? "), "");  // nothing left to read
}

TEST_F(ConsoleTest, InputLineItems) {
  struct Case {
    const char* input;
    const char* item;
    int redos;
    const char* remark;
  } cases[] = {
      {"3 4   \n", "3 4", 0, "inner blanks stay, trailing go"},
      {"  \t 12\n", "12", 0, "leading blanks and tabs skipped"},
      {"3,4\n5\n", "5", 1, "a comma asks again"},
      {"3,\n6\n", "6", 1, "a comma at the end too"},
      {"\"a, b \"   \n", "a, b ", 0, "quoted: to the closing quote"},
      {"\"a\"x\n\"b\n", "b", 1, "text after the quote; unclosed runs to the end"},
      {"\n", "", 0, "an empty line"},
      {"7\r\n", "7", 0, "CR LF ends the line"},
      {"", "", 0, "end of input"},
      {"3,4", "", 1, "a redo at the end of input cannot loop"},
  };
  for (const Case& c : cases) {
    ResetConsole(c.input);
    EXPECT_EQ(console().InputLine("Days: "), c.item) << c.remark;
    int redos = 0;
    for (int row = 1; row <= kScreenRows; ++row) redos += Row(row).starts_with("Redo from start");
    EXPECT_EQ(redos, c.redos) << c.remark;
  }
}

TEST_F(ConsoleTest, InputLineShowsPromptAndLine) {
  ResetConsole("3,4\r\n5\r\n\x1b[2J\n");
  console().PlaceCursor(3, 1);
  EXPECT_EQ(console().InputLine(" Number of Days: "), "5");
  EXPECT_EQ(console().CursorRow(), 6);
  EXPECT_EQ(console().CurrentScreen().CursorColumn(), 1);
  EXPECT_EQ(console().InputLine("> "), "\x1b[2J");
  console().Stop();
  EXPECT_EQ(CapturedPlainOutput(),
            " Number of Days: 3,4\n"
            "Redo from start\n"
            " Number of Days: 5\n"
            "> \u2190[2J\n");
}

TEST_F(ConsoleTest, InputLineTypedEditing) {
  struct Case {
    const char* keys;
    const char* item;
    const char* row;
  } cases[] = {
      {"12\x7f" "3\n", "13", "? 13 "},
      {"ab\x08\x08\x08" "c\r", "c", "? c "},  // a third Backspace takes nothing
      {"ab\x15" "cd\n", "cd", "? cd "},       // Ctrl-U takes the line
      {"4\x1b[A\x1bOB5\x01\n", "45", "? 45 "},  // keys' sequences and controls dropped
  };
  for (const Case& c : cases) {
    ResetConsole(c.keys, true);
    EXPECT_EQ(console().InputLine("? "), c.item) << c.keys;
    EXPECT_TRUE(Row(1).starts_with(c.row)) << c.keys << " shows [" << Row(1) << "]";
  }
}

// A terminal that takes the screen, recording what the console asks of it:
// "way out N" (or "way out none"), "show" with the frame, "leave N".
class ScreenRecordingIo final : public ConsoleIo {
 public:
  std::vector<std::string> calls;
  std::vector<ScreenFrame> shown;

  int64_t SteadyMilliseconds() override { return 0; }
  bool StdinIsTerminal() override { return false; }
  bool StdoutIsTerminal() override { return true; }
  bool StdoutTakesScreen() override { return true; }
  bool ColoursWanted() override { return true; }
  void TerminalEnterRunMode() override {}
  void TerminalRestore() override {}
  void ShowScreen(const ScreenFrame* before, const ScreenFrame& after, bool) override {
    calls.push_back(before == nullptr ? "first show" : "show");
    shown.push_back(after);
  }
  void LeaveScreen(const ScreenLeave& leave) override {
    calls.push_back("leave " + std::to_string(leave.lastRowUsed));
  }
  void SetScreenWayOut(const std::optional<ScreenLeave>& leave) override {
    calls.push_back(leave ? "way out " + std::to_string(leave->lastRowUsed) : "way out none");
  }
  void WriteOut(const std::string&) override {}
  void WriteErr(const std::string&) override {}
  bool InputReady(int) override { return true; }
  int ReadInputByte() override { return -1; }
  void DiscardTypeAhead() override {}
};

// On a terminal the console hands over whole frames, only when something
// changed, and sets the way out for each before it is shown: an interrupt
// while the rows appear must leave the cursor below them, not below the
// screen before. Stopping drops the way out before leaving.
TEST(ConsoleOnATerminalTest, WayOutIsSetBeforeEachFrameIsShown) {
  ScreenRecordingIo io;
  Console console(io);
  console.Start();
  console.PlaceCursor(3, 5);
  console.PrintLine("abc");
  console.PlaceCursor(4, 1);  // the cursor is already there: nothing to show
  console.SetColour(14);
  console.PrintText("d");
  console.Stop();
  EXPECT_EQ(io.calls, (std::vector<std::string>{"way out 0", "first show",  // Start
                                                "way out 0", "show",        // the cursor moved
                                                "way out 3", "show",        // "abc"
                                                "way out 4", "show",        // "d"
                                                "way out none", "leave 4"}));
  ASSERT_EQ(io.shown.size(), 4u);
  EXPECT_EQ(io.shown[1].cursorRow, 3);
  EXPECT_EQ(io.shown[2].At(3, 5), (Cell{'a', 7, 0}));
  EXPECT_EQ(io.shown[2].cursorRow, 4);
  EXPECT_EQ(io.shown[3].At(4, 1), (Cell{'d', 14, 0}));
  EXPECT_EQ(io.shown[3].cursorColumn, 2);
}

}  // namespace
}  // namespace tovan
