// The console operations over one screen model. On a terminal each operation
// that changed the model is drawn at once as the difference from what was
// drawn before; elsewhere the model's plain lines are gathered as they finish
// and written together, at each pause and input, when much has gathered, and
// at the end: one system call for a BBS's lines rather than one per line.
#include "console/console.h"

#include <optional>
#include <string>
#include <vector>

#include "console/screen_render.h"
#include "os/platform.h"

namespace tovan {

namespace {

struct ConsoleState {
  ConsoleState() { screen.KeepPlainLines(true); }

  Screen screen;
  bool started = false;
  bool terminal = false;  // standard output is a terminal: draw the model
  bool colours = true;    // drawn in colour (not with NO_COLOR)
  bool editing = false;   // keys come one by one and are echoed by us
  bool keyEndedPauses = false;  // a key was pressed: no pause waits any more
  Screen drawn;           // what the terminal shows
  bool drawnValid = false;

  std::string pending;  // plain lines not yet written

  bool capture = false;
  std::string captured;

  std::optional<std::string> testInput;
  size_t testInputPos = 0;
  bool testTyped = false;
  bool lastWasCr = false;  // a LF right after a CR ends no second line
};

ConsoleState& State() {
  static ConsoleState state;
  return state;
}

// Plain lines are held back up to this many bytes.
constexpr size_t kPendingLimit = 16384;

void WritePending() {
  ConsoleState& s = State();
  if (s.pending.empty()) return;
  if (s.capture) {
    s.captured += s.pending;
  } else {
    WriteOut(s.pending);
  }
  s.pending.clear();
}

void EmitPlain(const std::string& bytes) {
  ConsoleState& s = State();
  s.pending += bytes;
  if (s.pending.size() >= kPendingLimit) WritePending();
}

// Brings the output up to date with the model.
void Show() {
  ConsoleState& s = State();
  if (!s.terminal) {
    for (const std::string& line : s.screen.TakePlainLines()) EmitPlain(GlyphsOf(line) + "\n");
    return;
  }
  std::string bytes = RenderScreen(s.drawnValid ? &s.drawn : nullptr, s.screen, s.colours);
  if (bytes.empty()) return;
  // The way out is set for the new screen before it is written: an
  // interrupt that comes while the terminal shows it (the write may return
  // well after the rows appear) must leave the cursor below its last row.
  SetTerminalRestoreText(RenderLeave(s.screen, s.colours));
  WriteOut(bytes);
  s.drawn = s.screen;
  s.drawnValid = true;
}

bool InputWaiting(int milliseconds) {
  ConsoleState& s = State();
  if (s.testInput) return true;  // like a pipe: data or its end
  return InputReady(milliseconds);
}

// Keys typed on the terminal (or fed as typed in a test) and not yet read
// are dropped.
void DropTypedKeys() {
  ConsoleState& s = State();
  if (s.testInput) {
    if (s.testTyped) s.testInputPos = s.testInput->size();
    return;
  }
  if (s.editing) DiscardTypeAhead();
}

int NextInputByte() {
  ConsoleState& s = State();
  if (!s.testInput) return ReadInputByte();
  if (s.testInputPos >= s.testInput->size()) return -1;
  return static_cast<unsigned char>((*s.testInput)[s.testInputPos++]);
}

// Drops the rest of a key's escape sequence (arrows, function keys): it has
// no place in a typed line.
void SkipEscapeSequence() {
  if (!InputWaiting(30)) return;
  int b = NextInputByte();
  if (b != '[' && b != 'O') return;
  while (InputWaiting(30)) {
    b = NextInputByte();
    if (b < 0 || (b >= 0x40 && b <= 0x7E)) return;
  }
}

// One line typed on a terminal, echoed into the model as it is typed.
// nullopt at the end of input with nothing typed.
std::optional<Text> TypeLine() {
  ConsoleState& s = State();
  Text line;
  for (;;) {
    int b = NextInputByte();
    if (b < 0) {
      if (line.empty()) return std::nullopt;
      return line;
    }
    if (b == '\r' || b == '\n') return line;
    if (b == 0x08 || b == 0x7F) {
      if (!line.empty()) {
        line.pop_back();
        s.screen.EraseBack();
      }
    } else if (b == 0x15) {  // Ctrl-U: the whole line
      for (; !line.empty(); line.pop_back()) s.screen.EraseBack();
    } else if (b == 0x1B) {
      SkipEscapeSequence();
    } else if (b >= 0x20 && b < 0x7F) {
      line += static_cast<char>(b);
      s.screen.TypeChar(static_cast<unsigned char>(b));
    } else {
      continue;  // other control keys and bytes of multi-byte keys
    }
    Show();
  }
}

// The next line of a pipe or file (or of a terminal in its own line mode),
// shown in the model as if typed. nullopt at the end of input.
std::optional<Text> TakeLine() {
  ConsoleState& s = State();
  Text line;
  for (;;) {
    int b = NextInputByte();
    if (b < 0) {
      s.lastWasCr = false;
      if (line.empty()) return std::nullopt;
      break;
    }
    if (b == '\n' && s.lastWasCr && line.empty()) {
      s.lastWasCr = false;
      continue;
    }
    s.lastWasCr = b == '\r';
    if (b == '\r' || b == '\n') break;
    line += static_cast<char>(b);
  }
  for (char ch : line) s.screen.TypeChar(static_cast<unsigned char>(ch));
  return line;
}

bool IsSkippedLead(char ch) { return ch == ' ' || ch == '\t' || ch == '\n'; }

// The item of an entered line; false when something other than blanks
// follows it, which asks for the line again.
bool TakeItem(const Text& line, Text& item) {
  size_t start = 0;
  while (start < line.size() && IsSkippedLead(line[start])) ++start;
  item.clear();
  if (start == line.size()) return true;
  if (line[start] == '"') {
    size_t close = line.find('"', start + 1);
    if (close == Text::npos) {
      item = line.substr(start + 1);  // unclosed: the rest of the line
      return true;
    }
    item = line.substr(start + 1, close - start - 1);
    return line.find_first_not_of(' ', close + 1) == Text::npos;
  }
  size_t comma = line.find(',', start);
  item = line.substr(start, comma == Text::npos ? Text::npos : comma - start);
  size_t end = item.find_last_not_of(' ');
  item.resize(end == Text::npos ? 0 : end + 1);
  return comma == Text::npos;
}

// 40 minus half the length, rounded as the number operations round: to the
// nearest whole number, ties going to the even one.
int CenteredColumn(int length) {
  int half = length / 2;
  if (length % 2 == 1 && half % 2 == 1) ++half;  // n + .5 goes to the even one
  return 40 - half;
}

}  // namespace

void StartConsole() {
  ConsoleState& s = State();
  if (s.started) return;
  s.started = true;
  // A terminal that cannot take cursor moves and colours (TERM=dumb) gets
  // the plain text, as a pipe does.
  s.terminal = StdoutTakesScreen();
  s.colours = ColoursWanted();
  // Keys typed on a terminal arrive one at a time, so that a key ends a
  // pause at once, also when the output goes to a file.
  s.editing = StdinIsTerminal();
  if (s.terminal || s.editing) TerminalEnterRunMode();
  if (!s.terminal) return;
  // Plain lines are not needed on a terminal; the model is drawn instead.
  s.screen.KeepPlainLines(false);
  s.drawnValid = false;
  Show();  // the first draw clears the terminal
}

void FlushConsole() {
  Show();
  WritePending();
}

void StopConsole() {
  ConsoleState& s = State();
  // Whatever was typed during the run goes with it, rather than on to the
  // shell's prompt.
  if (!s.terminal) {
    s.screen.FinishPlainLine();
    FlushConsole();
    if (s.editing) {
      DropTypedKeys();
      TerminalRestore();
    }
    return;
  }
  if (!s.started) return;
  s.started = false;
  Show();
  SetTerminalRestoreText("");
  WriteOut(RenderLeave(s.screen, s.colours));
  DropTypedKeys();
  TerminalRestore();
}

void ClearScreen() {
  State().screen.Clear();
  Show();
}

void PlaceCursor(int row, int column, Where where) {
  State().screen.PlaceCursor(row, column, where);
  Show();
}

void SetColour(int fg) { State().screen.SetColour(fg); }

void SetColour(int fg, int bg) { State().screen.SetColour(fg, bg); }

void PrintText(const Text& text) {
  State().screen.PrintText(text);
  Show();
}

void PrintLine(const Text& text) {
  State().screen.PrintText(text);
  State().screen.EndLine();
  Show();
}

int CursorRow() { return State().screen.CursorRow(); }

void Pause(int seconds) {
  FlushConsole();
  ConsoleState& s = State();
  if (s.keyEndedPauses) return;
  // A key typed ends this pause and every later one; it is taken from the
  // input with whatever came with it (the rest of an arrow key's sequence).
  // Redirected input is left to be read: its data or its end ends the wait.
  auto ended = [&s] {
    bool typed = s.testInput ? s.testTyped : s.editing;
    if (typed) {
      DropTypedKeys();
      s.keyEndedPauses = true;
    }
  };
  if (seconds == 0) {
    while (!InputWaiting(1000)) {
    }
    ended();
    return;
  }
  // The ticks of the 18.2 Hz timer, in milliseconds.
  int64_t milliseconds = static_cast<int64_t>(PauseTicks(seconds)) * 10000 / 182;
  int64_t until = SteadyMilliseconds() + milliseconds;
  for (int64_t now; (now = SteadyMilliseconds()) < until;) {
    if (InputWaiting(static_cast<int>(until - now))) {
      ended();
      return;
    }
  }
}

int PauseTicks(int seconds) {
  // n / 5 never ends in exactly .5, so rounding it is plain: up from .6.
  int fifth = seconds / 5, rest = seconds % 5;
  if (rest < 0) {
    rest += 5;
    --fifth;
  }
  return 18 * seconds + fifth + (rest > 2 ? 1 : 0);
}

Text InputLine(const Text& prompt) {
  ConsoleState& s = State();
  for (;;) {
    PrintText(prompt);
    FlushConsole();
    bool typed = s.testInput ? s.testTyped : s.editing;
    std::optional<Text> line = typed ? TypeLine() : TakeLine();
    s.screen.EndLine();
    Show();
    // At the end of input there is nothing more to ask for: the empty text,
    // so a redo can never loop for ever.
    if (!line) return Text();
    Text item;
    if (TakeItem(*line, item)) return item;
    PrintLine("Redo from start");
  }
}

void PrintCentered(const Text& text, int colour, int row, Where where) {
  // A text too long to be centred (the greeting holds names from bbs.cfg)
  // starts in column 1 and runs on rather than ending the run.
  int column = CenteredColumn(static_cast<int>(text.size()));
  if (column < 1) column = 1;
  PlaceCursor(row, column, where);
  SetColour(colour, 0);
  PrintLine(text);
}

const Screen& CurrentScreen() { return State().screen; }

void ResetConsoleForTest() {
  ConsoleState& s = State();
  bool capture = s.capture;
  s = ConsoleState();
  s.capture = capture;
}

void CapturePlainOutput(bool on) { State().capture = on; }

const std::string& CapturedPlainOutput() { return State().captured; }

void FeedConsoleInputForTest(const std::string& bytes, bool typed) {
  ConsoleState& s = State();
  s.testInput = bytes;
  s.testInputPos = 0;
  s.testTyped = typed;
}

}  // namespace tovan
