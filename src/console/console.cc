// SPDX-License-Identifier: GPL-2.0-or-later
// The console operations over one screen model. On a terminal each operation
// that changed the model is drawn at once as the difference from what was
// drawn before; elsewhere the model's plain lines are gathered as they finish
// and written together, at each pause and input, when much has gathered, and
// at the end: one system call for a BBS's lines rather than one per line.
#include "console/console.h"

#include <optional>
#include <string>
#include <vector>

#include "base/cp437.h"

namespace tovan {

namespace {

// Plain lines are held back up to this many bytes.
constexpr size_t kPendingLimit = 16384;

bool IsSkippedLead(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n';
}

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

Console::Console(ConsoleIo& io) : io_(io) {
  screen_.KeepPlainLines(true);
}

void Console::WritePending() {
  if (pending_.empty()) return;
  io_.WriteOut(pending_);
  pending_.clear();
}

void Console::EmitPlain(const std::string& bytes) {
  pending_ += bytes;
  if (pending_.size() >= kPendingLimit) WritePending();
}

// Brings the output up to date with the model.
void Console::Show() {
  if (!terminal_) {
    for (const std::string& line : screen_.TakePlainLines()) EmitPlain(GlyphsOf(line) + "\n");
    return;
  }
  ScreenFrame frame = screen_.Frame();
  if (drawnValid_ && frame == drawn_) return;
  // The way out is set for the new screen before it is shown: an interrupt
  // that comes while the terminal shows it (the write may return well after
  // the rows appear) must leave the cursor below its last row.
  io_.SetScreenWayOut(ScreenLeave{screen_.LastRowUsed(), colours_});
  io_.ShowScreen(drawnValid_ ? &drawn_ : nullptr, frame, colours_);
  drawn_ = frame;
  drawnValid_ = true;
}

// Keys typed on the terminal and not yet read are dropped.
void Console::DropTypedKeys() {
  if (editing_) io_.DiscardTypeAhead();
}

// Drops the rest of a key's escape sequence (arrows, function keys): it has
// no place in a typed line.
void Console::SkipEscapeSequence() {
  if (!io_.InputReady(30)) return;
  int b = io_.ReadInputByte();
  if (b != '[' && b != 'O') return;
  while (io_.InputReady(30)) {
    b = io_.ReadInputByte();
    if (b < 0 || (b >= 0x40 && b <= 0x7E)) return;
  }
}

// One line typed on a terminal, echoed into the model as it is typed.
// nullopt at the end of input with nothing typed.
std::optional<Text> Console::TypeLine() {
  Text line;
  for (;;) {
    int b = io_.ReadInputByte();
    if (b < 0) {
      if (line.empty()) return std::nullopt;
      return line;
    }
    if (b == '\r' || b == '\n') return line;
    if (b == 0x08 || b == 0x7F) {
      if (!line.empty()) {
        line.pop_back();
        screen_.EraseBack();
      }
    } else if (b == 0x15) {  // Ctrl-U: the whole line
      for (; !line.empty(); line.pop_back()) screen_.EraseBack();
    } else if (b == 0x1B) {
      SkipEscapeSequence();
    } else if (b >= 0x20 && b < 0x7F) {
      line += static_cast<char>(b);
      screen_.TypeChar(static_cast<unsigned char>(b));
    } else {
      continue;  // other control keys and bytes of multi-byte keys
    }
    Show();
  }
}

// The next line of a pipe or file (or of a terminal in its own line mode),
// shown in the model as if typed. nullopt at the end of input.
std::optional<Text> Console::TakeLine() {
  Text line;
  for (;;) {
    int b = io_.ReadInputByte();
    if (b < 0) {
      lastWasCr_ = false;
      if (line.empty()) return std::nullopt;
      break;
    }
    if (b == '\n' && lastWasCr_ && line.empty()) {
      lastWasCr_ = false;
      continue;
    }
    lastWasCr_ = b == '\r';
    if (b == '\r' || b == '\n') break;
    line += static_cast<char>(b);
  }
  for (char ch : line) screen_.TypeChar(static_cast<unsigned char>(ch));
  return line;
}

void Console::Start() {
  if (started_) return;
  started_ = true;
  // A terminal that cannot take cursor moves and colours (TERM=dumb) gets
  // the plain text, as a pipe does.
  terminal_ = io_.StdoutTakesScreen();
  colours_ = io_.ColoursWanted();
  // Keys typed on a terminal arrive one at a time, so that a key ends a
  // pause at once, also when the output goes to a file.
  editing_ = io_.StdinIsTerminal();
  if (terminal_ || editing_) io_.TerminalEnterRunMode();
  if (!terminal_) return;
  // Plain lines are not needed on a terminal; the model is drawn instead.
  screen_.KeepPlainLines(false);
  drawnValid_ = false;
  Show();  // the first draw clears the terminal
}

void Console::PrintPlainOnly(const Text& text) {
  if (terminal_) return;
  Show();
  EmitPlain(GlyphsOf(text) + "\n");
}

void Console::Flush() {
  Show();
  WritePending();
}

void Console::Stop() {
  // Whatever was typed during the run goes with it, rather than on to the
  // shell's prompt.
  if (!terminal_) {
    screen_.FinishPlainLine();
    Flush();
    if (editing_) {
      DropTypedKeys();
      io_.TerminalRestore();
    }
    return;
  }
  if (!started_) return;
  started_ = false;
  Show();
  io_.SetScreenWayOut(std::nullopt);
  io_.LeaveScreen(ScreenLeave{screen_.LastRowUsed(), colours_});
  DropTypedKeys();
  io_.TerminalRestore();
}

void Console::ClearScreen() {
  screen_.Clear();
  Show();
}

void Console::PlaceCursor(int row, int column, Where where) {
  screen_.PlaceCursor(row, column, where);
  Show();
}

void Console::SetColour(int fg) {
  screen_.SetColour(fg);
}

void Console::SetColour(int fg, int bg) {
  screen_.SetColour(fg, bg);
}

void Console::PrintText(const Text& text) {
  screen_.PrintText(text);
  Show();
}

void Console::PrintLine(const Text& text) {
  screen_.PrintText(text);
  screen_.EndLine();
  Show();
}

int Console::CursorRow() const {
  return screen_.CursorRow();
}

void Console::Pause(int seconds) {
  Flush();
  if (keyEndedPauses_) return;
  // A key typed ends this pause and every later one; it is taken from the
  // input with whatever came with it (the rest of an arrow key's sequence).
  // Redirected input is left to be read: its data or its end ends the wait.
  auto ended = [this] {
    if (editing_) {
      DropTypedKeys();
      keyEndedPauses_ = true;
    }
  };
  if (seconds == 0) {
    WaitForInput();
    ended();
    return;
  }
  // The ticks of the 18.2 Hz timer, in milliseconds.
  int64_t milliseconds = static_cast<int64_t>(PauseTicks(seconds)) * 10000 / 182;
  int64_t until = io_.SteadyMilliseconds() + milliseconds;
  for (int64_t now; (now = io_.SteadyMilliseconds()) < until;) {
    if (io_.InputReady(static_cast<int>(until - now))) {
      ended();
      return;
    }
  }
}

// Until standard input has something: a key, data or its end.
void Console::WaitForInput() {
  while (!io_.InputReady(1000)) {
  }
}

bool Console::OnTerminalBothWays() { return io_.StdinIsTerminal() && io_.StdoutIsTerminal(); }

void Console::WaitForFreshKey() {
  // A moment for keys still on their way to arrive and be dropped.
  int64_t until = io_.SteadyMilliseconds() + 200;
  for (int64_t now; (now = io_.SteadyMilliseconds()) < until;) {
    if (io_.InputReady(static_cast<int>(until - now))) io_.DiscardTypeAhead();
  }
  io_.DiscardTypeAhead();
  WaitForInput();
  io_.ReadInputByte();
  io_.DiscardTypeAhead();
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

Text Console::InputLine(const Text& prompt) {
  for (;;) {
    PrintText(prompt);
    Flush();
    std::optional<Text> line = editing_ ? TypeLine() : TakeLine();
    screen_.EndLine();
    Show();
    // At the end of input there is nothing more to ask for: the empty text,
    // so a redo can never loop for ever.
    if (!line) return Text();
    Text item;
    if (TakeItem(*line, item)) return item;
    PrintLine("Redo from start");
  }
}

void Console::PrintCentered(const Text& text, int colour, int row, Where where) {
  // A text too long to be centred (the greeting holds names from bbs.cfg)
  // starts in column 1 and runs on rather than ending the run.
  int column = CenteredColumn(static_cast<int>(text.size()));
  if (column < 1) column = 1;
  PlaceCursor(row, column, where);
  SetColour(colour, 0);
  PrintLine(text);
}

}  // namespace tovan
