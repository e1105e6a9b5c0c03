// SPDX-License-Identifier: GPL-2.0-or-later
// The console operations every screen of the program is drawn with. They
// draw into the screen model; on a terminal the model is shown as it
// changes, elsewhere (a pipe, a file, cron) each printed line is written as
// plain UTF-8 text, one screen line per line, with no escape sequences:
// whole lines, gathered and written together at each pause and input and at
// the end (Flush).
#ifndef TOVAN_CONSOLE_CONSOLE_H_
#define TOVAN_CONSOLE_CONSOLE_H_

#include <optional>
#include <string>

#include "base/error.h"
#include "base/text.h"
#include "console/screen.h"
#include "os/os.h"

namespace tovan {

// The timer ticks a pause of the seconds lasts: 18 x n + n / 5 rounded.
int PauseTicks(int seconds);

// One console over the system's standard input and output (or, in a test,
// over bytes in memory). RunProgram makes the one the run draws on and hands
// it to everything that draws.
class Console {
 public:
  explicit Console(ConsoleIo& io);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Decides once whether output is a terminal that can take the screen, and
  // whether in colour, and prepares it. Before it (and without it) the
  // console works as plain output.
  void Start();
  // In plain output: writes the lines gathered so far. The console calls it
  // at each pause, before waiting for input and at the end; call it before
  // anything that writes past the console (a command run, the failure
  // report).
  void Flush();
  // On a terminal: leaves the screen as it is, resets the colours, puts the
  // cursor below the last row used and restores the terminal's modes. In
  // plain output: writes the line still in progress. Keys typed on a
  // terminal and not read are dropped. Safe to call more than once.
  void Stop();

  // In plain output: the text as a line of its own, written after what was
  // printed before it, outside the screen (nothing on the screen moves). On
  // a terminal: nothing. For the line that names a run in a log.
  void PrintPlainOnly(const Text& text);

  void ClearScreen();
  // Rows run 1..25 and columns 1..80; anything else is error 5.
  void PlaceCursor(int row, int column, Where where = Where::current());
  void SetColour(int fg);
  void SetColour(int fg, int bg);
  void PrintText(const Text& text);
  void PrintLine(const Text& text);
  int CursorRow() const;
  // Waits the seconds (PauseTicks ticks at 18.2 a second); ends at once when
  // input is waiting: a key, or data or the end of a redirected or closed
  // input. A key is taken from the input and ends every later pause too;
  // redirected input is left as it is. 0 seconds waits for input alone.
  void Pause(int seconds);
  // Shows the prompt and returns one item of the next line typed: leading
  // blanks, tabs and LFs skipped; a quoted item without its quotes;
  // otherwise up to the first comma, trailing blanks dropped. "Redo from
  // start" and the prompt again for a comma or text after a closing quote.
  // On a terminal the line is typed with echo (Backspace/DEL takes back a
  // character, Ctrl-U the line); from a pipe or file the next line is taken
  // (a line ends at LF, CR or CR LF) and shown as if typed. At the end of
  // input: the empty text.
  Text InputLine(const Text& prompt);
  // Shows the text in the middle of the row, in the colour given on black
  // (column 40 minus half the length, rounded half to even), then ends the
  // line. A text too long to be centred (79 characters or more) starts in
  // column 1 and runs on. A row outside 1..25 is error 5.
  void PrintCentered(const Text& text, int colour, int row, Where where = Where::current());

  // Whether keys are typed where the screen is shown: standard input and
  // output both terminals.
  bool OnTerminalBothWays();
  // Waits for a key pressed from now on: whatever was typed before, or
  // arrives within a moment, is dropped first. The key is taken, and
  // whatever came with it (the rest of an arrow key's sequence).
  void WaitForFreshKey();

  // The screen model, for tests and the failure report.
  const Screen& CurrentScreen() const { return screen_; }

 private:
  void WritePending();
  void EmitPlain(const std::string& bytes);
  void Show();
  void DropTypedKeys();
  void WaitForInput();
  void SkipEscapeSequence();
  std::optional<Text> TypeLine();
  std::optional<Text> TakeLine();

  ConsoleIo& io_;
  Screen screen_;
  bool started_ = false;
  bool terminal_ = false;        // standard output is a terminal: draw the model
  bool colours_ = true;          // drawn in colour (not with NO_COLOR)
  bool editing_ = false;         // keys come one by one and are echoed by us
  bool keyEndedPauses_ = false;  // a key was pressed: no pause waits any more
  ScreenFrame drawn_;            // what the terminal shows
  bool drawnValid_ = false;
  std::string pending_;     // plain lines not yet written
  bool lastWasCr_ = false;  // a LF right after a CR ends no second line
};

}  // namespace tovan

#endif  // TOVAN_CONSOLE_CONSOLE_H_
