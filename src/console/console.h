// The console operations every screen of the program is drawn with. They
// draw into the screen model; on a terminal the model is shown as it
// changes, elsewhere (a pipe, a file, cron) each printed line is written as
// plain UTF-8 text, one screen line per line, with no escape sequences:
// whole lines, gathered and written together at each pause and input and at
// the end (FlushConsole).
#ifndef TOVAN_CONSOLE_CONSOLE_H_
#define TOVAN_CONSOLE_CONSOLE_H_

#include "base/error.h"
#include "base/text.h"
#include "console/screen.h"

namespace tovan {

// Decides once whether output is a terminal that can take the screen, and
// whether in colour (ColoursWanted), and prepares it. The console
// works without it (as plain output), which is what unit tests use.
void StartConsole();
// In plain output: writes the lines gathered so far. The console calls it at
// each pause, before waiting for input and at the end; call it before
// anything that writes past the console (a command run, the failure report).
void FlushConsole();
// On a terminal: leaves the screen as it is, resets the colours, puts the
// cursor below the last row used and restores the terminal's modes. In plain
// output: writes the line still in progress. Keys typed on a terminal and not
// read are dropped. Safe to call more than once.
void StopConsole();

void ClearScreen();
// Rows run 1..25 and columns 1..80; anything else is error 5.
void PlaceCursor(int row, int column, Where where = Where::current());
void SetColour(int fg);
void SetColour(int fg, int bg);
void PrintText(const Text& text);
void PrintLine(const Text& text);
int CursorRow();
// Waits the seconds (18 ticks a second plus one every fifth second, at
// 18.2 ticks a second); ends at once when input is waiting: a key, or data
// or the end of a redirected or closed input. A key is taken from the input
// and ends every later pause too; redirected input is left as it is. 0
// seconds waits for input alone.
void Pause(int seconds);
// The timer ticks a pause of the seconds lasts: 18 x n + n / 5 rounded.
int PauseTicks(int seconds);
// Shows the prompt and returns one item of the next line typed: leading
// blanks, tabs and LFs skipped; a quoted item without its quotes; otherwise
// up to the first comma, trailing blanks dropped. "Redo from start" and the
// prompt again for a comma or text after a closing quote. On a terminal the
// line is typed with echo (Backspace/DEL takes back a character, Ctrl-U the
// line); from a pipe or file the next line is taken (a line ends at LF, CR
// or CR LF) and shown as if typed. At the end of input: the empty text.
Text InputLine(const Text& prompt);
// Shows the text in the middle of the row, in the colour given on black
// (column 40 minus half the length, rounded half to even), then ends the
// line. A text too long to be centred (79 characters or more) starts in
// column 1 and runs on. A row outside 1..25 is error 5.
void PrintCentered(const Text& text, int colour, int row, Where where = Where::current());

// The screen model, for tests and the failure report.
const Screen& CurrentScreen();
// What plain output would have written so far is discarded and the screen
// reset: tests start each case from a cleared console.
void ResetConsoleForTest();
// The plain-text output collected while not on a terminal, when capturing
// has been turned on (tests); otherwise plain output goes to stdout.
void CapturePlainOutput(bool on);
const std::string& CapturedPlainOutput();
// Makes `bytes` the console's standard input, followed by its end, until the
// next ResetConsoleForTest: as a pipe, or with `typed` as keys typed on a
// terminal (line editing, echo).
void FeedConsoleInputForTest(const std::string& bytes, bool typed = false);

}  // namespace tovan

#endif  // TOVAN_CONSOLE_CONSOLE_H_
