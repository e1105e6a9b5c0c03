// SPDX-License-Identifier: GPL-2.0-or-later
// WindowsOs's console: run mode and its restoring (on Ctrl-C, Ctrl-Break,
// closing the window and an abort too), the screen drawn through the
// console's cell functions, standard output and error (UTF-16 on a console,
// CR LF text elsewhere) and the keys.
#include "os/windows_os.h"

#include <atomic>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "base/cp437.h"

namespace tovan::windows {

namespace {

// The console as the run found it, restored on every way out.
struct ConsoleModes {
  DWORD input = 0, output = 0;
  bool inputSaved = false, outputSaved = false;
};
ConsoleModes savedModes;
std::atomic<bool> inRunMode{false};

HANDLE StdIn() { return ::GetStdHandle(STD_INPUT_HANDLE); }
HANDLE StdOut() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }

// A console answers GetConsoleMode; NUL, which GetFileType calls a character
// device too, does not.
bool IsConsole(HANDLE h) {
  DWORD mode;
  return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) != 0;
}

void WriteAllFile(HANDLE h, const char* data, size_t size) {
  while (size > 0) {
    DWORD ask = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
    DWORD n = 0;
    if (!::WriteFile(h, data, ask, &n, nullptr) || n == 0) return;
    data += n;
    size -= n;
  }
}

// Text for a file or pipe, as Windows programs write it: each line ended by
// CR LF. `afterCr` carries a CR that ended the last write over to the next.
void WriteTextFile(HANDLE h, const char* data, size_t size, bool& afterCr) {
  std::string text;
  text.reserve(size + size / 16);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n' && !afterCr) text += '\r';
    text += data[i];
    afterCr = data[i] == '\r';
  }
  WriteAllFile(h, text.data(), text.size());
}

void WriteConsoleText(HANDLE h, const wchar_t* text, size_t length) {
  while (length > 0) {
    DWORD ask = length > 0x4000 ? 0x4000 : static_cast<DWORD>(length);
    DWORD n = 0;
    if (!::WriteConsoleW(h, text, ask, &n, nullptr) || n == 0) return;
    text += n;
    length -= n;
  }
}

// What the program writes past the screen (plain lines, the usage text) is
// UTF-8.
std::wstring FromUtf8(const char* bytes, size_t size) {
  if (size == 0) return std::wstring();
  int n = ::MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(size), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(size), wide.data(), n);
  return wide;
}

// Standard output or error: UTF-16 on a console, CR LF text elsewhere.
// `afterCr` is the handle's own (see WriteTextFile).
void WriteToStandard(HANDLE h, const std::string& bytes, bool& afterCr) {
  if (!IsConsole(h)) {
    WriteTextFile(h, bytes.data(), bytes.size(), afterCr);
    return;
  }
  std::wstring text = FromUtf8(bytes.data(), bytes.size());
  WriteConsoleText(h, text.data(), text.size());
}

// ---- The screen, through the console's cell functions --------------------

// The console's text attribute as the run found it: what its own colours
// are, for the clear of a first draw and for what is printed after the run.
std::atomic<WORD> savedAttribute{7};
// The way out an interrupt takes with the screen: the last row used, or -1
// to leave the console as it is; whether it was drawn in colour.
std::atomic<int> wayOutRow{-1};
std::atomic<bool> wayOutColours{true};

// The screen's row 1 is the top row of the console's window, so a console
// with a longer buffer keeps what it showed above.
COORD ConsoleCell(const CONSOLE_SCREEN_BUFFER_INFO& info, int row, int column) {
  return COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(info.srWindow.Top + row - 1)};
}

// The PC colour pair is the console's attribute as it is: no table needed.
WORD AttributeOf(const Cell& cell) { return static_cast<WORD>((cell.bg << 4) | cell.fg); }

// Draws the run of changed cells that starts at `column` (itself changed)
// and, drawn in colour, shares the first cell's colours: one call for the
// characters, one for the colours. Gives the column after the run.
int WriteCellRun(HANDLE out, const CONSOLE_SCREEN_BUFFER_INFO& info, const ScreenFrame* before,
                 const ScreenFrame& after, bool colours, int row, int column) {
  const Cell& first = after.At(row, column);
  std::wstring text;
  int end = column;
  for (; end <= kScreenColumns && CellChanged(before, after, colours, row, end); ++end) {
    const Cell& cell = after.At(row, end);
    if (colours && (cell.fg != first.fg || cell.bg != first.bg)) break;
    text += static_cast<wchar_t>(Cp437Glyph(cell.ch));
  }
  COORD at = ConsoleCell(info, row, column);
  DWORD n;
  DWORD length = static_cast<DWORD>(text.size());
  ::WriteConsoleOutputCharacterW(out, text.data(), length, at, &n);
  if (colours) {
    std::vector<WORD> attributes(text.size(), AttributeOf(first));
    ::WriteConsoleOutputAttribute(out, attributes.data(), length, at, &n);
  }
  return end;
}

// Blanks the window's rows in the console's own colours (with colours) or
// in those in force (without), as a VT terminal clears.
void ClearWindow(HANDLE out, const CONSOLE_SCREEN_BUFFER_INFO& info, bool colours) {
  SHORT top = info.srWindow.Top;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) *
                static_cast<DWORD>(info.srWindow.Bottom - top + 1);
  COORD origin = {0, top};
  DWORD n;
  ::FillConsoleOutputCharacterW(out, L' ', cells, origin, &n);
  ::FillConsoleOutputAttribute(out, colours ? savedAttribute.load() : info.wAttributes, cells,
                               origin, &n);
}

void LeaveOnConsole(int lastRowUsed, bool colours) {
  HANDLE out = StdOut();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(out, &info)) return;
  // Cells are written with their colours, never through the console's
  // attribute in force; it is set back all the same, in case something
  // printed with it.
  if (colours) ::SetConsoleTextAttribute(out, savedAttribute.load());
  ::SetConsoleCursorPosition(out, ConsoleCell(info, lastRowUsed == 0 ? 1 : lastRowUsed, 1));
  // A line end from the last row used: the row below, or the console
  // scrolls when that row is its last.
  if (lastRowUsed > 0) WriteConsoleText(out, L"\r\n", 2);
}

void RestoreConsoleModes() {
  if (savedModes.inputSaved) ::SetConsoleMode(StdIn(), savedModes.input);
  if (savedModes.outputSaved) ::SetConsoleMode(StdOut(), savedModes.output);
}

void ApplyRunMode() {
  // Keys one at a time without echo; Ctrl-C still reaches the handler.
  if (savedModes.inputSaved)
    ::SetConsoleMode(StdIn(), (savedModes.input & ~static_cast<DWORD>(ENABLE_LINE_INPUT |
                                                                        ENABLE_ECHO_INPUT)) |
                                  ENABLE_PROCESSED_INPUT);
  if (savedModes.outputSaved)
    ::SetConsoleMode(StdOut(), savedModes.output | ENABLE_PROCESSED_OUTPUT);
}

// What every unplanned way out does first: the screen's way out
// (SetScreenWayOut), then the console's own modes.
void RestoreOnTheWayOut() {
  int row = wayOutRow.load();
  if (row >= 0) LeaveOnConsole(row, wayOutColours.load());
  RestoreConsoleModes();
}

// Ctrl-C, Ctrl-Break and closing the window end the run as the system's own
// handler would, with the exit code that says so (Wine's handler would give
// 0, which a script takes for a run that did its work).
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
    return FALSE;
  RestoreOnTheWayOut();
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

// A key worth waiting for: a key pressed, not a lone Shift, Ctrl, Alt or a
// lock key.
bool IsKeyPress(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
  switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return false;
    default:
      return true;
  }
}

// Drops the console's events up to the first key press; true when one waits.
bool KeyPressWaiting(HANDLE in) {
  for (;;) {
    INPUT_RECORD record;
    DWORD n = 0;
    if (!::PeekConsoleInputW(in, &record, 1, &n)) return true;  // broken: ready
    if (n == 0) return false;
    if (IsKeyPress(record)) return true;
    ::ReadConsoleInputW(in, &record, 1, &n);
  }
}

// An abort (a fault of the program) restores the console too; the C
// runtime then ends the program as it would have.
void OnAbort(int) { RestoreOnTheWayOut(); }

}  // namespace

// The child runs on the console as the run found it.
void LeaveRunModeForChild() {
  if (inRunMode) RestoreConsoleModes();
}

void ResumeRunModeAfterChild() {
  if (inRunMode) ApplyRunMode();
}

bool WindowsOs::StdinIsTerminal() { return IsConsole(StdIn()); }
bool WindowsOs::StdoutIsTerminal() { return IsConsole(StdOut()); }

// A console takes the screen by its modes alone; TERM means nothing to it.
bool WindowsOs::StdoutTakesScreen() { return StdoutIsTerminal(); }

bool WindowsOs::ColoursWanted() {
  wchar_t first[2];
  // The length of a value that does not fit, or of one that does; 0 when the
  // variable is unset or empty.
  return ::GetEnvironmentVariableW(L"NO_COLOR", first, 2) == 0;
}

void WindowsOs::TerminalEnterRunMode() {
  if (inRunMode) return;
  savedModes.inputSaved = ::GetConsoleMode(StdIn(), &savedModes.input) != 0;
  savedModes.outputSaved = ::GetConsoleMode(StdOut(), &savedModes.output) != 0;
  inRunMode = true;
  ApplyRunMode();
  // A look at the input buffer, which takes nothing from it: Wine's console
  // on a Unix terminal leaves the terminal echoing typed keys by itself until
  // the first time input is looked at, and an echo it does not know of puts
  // every later row out of place.
  if (savedModes.inputSaved) {
    INPUT_RECORD record;
    DWORD n = 0;
    ::PeekConsoleInputW(StdIn(), &record, 1, &n);
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (::GetConsoleScreenBufferInfo(StdOut(), &info)) savedAttribute = info.wAttributes;
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  std::signal(SIGABRT, OnAbort);
}

void WindowsOs::TerminalRestore() {
  if (!inRunMode) return;
  inRunMode = false;
  RestoreConsoleModes();
  ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  std::signal(SIGABRT, SIG_DFL);
}

void WindowsOs::ShowScreen(const ScreenFrame* before, const ScreenFrame& after, bool colours) {
  HANDLE out = StdOut();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(out, &info)) return;
  if (before == nullptr) ClearWindow(out, info, colours);
  bool drew = false;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns;) {
      if (!CellChanged(before, after, colours, row, column)) {
        ++column;
        continue;
      }
      column = WriteCellRun(out, info, before, after, colours, row, column);
      drew = true;
    }
  }
  // Writing cells leaves the cursor alone: it is put where the screen has it.
  if (CursorToPlace(before, after, drew))
    ::SetConsoleCursorPosition(out, ConsoleCell(info, after.cursorRow, after.cursorColumn));
}

void WindowsOs::LeaveScreen(const ScreenLeave& leave) { LeaveOnConsole(leave.lastRowUsed, leave.colours); }

void WindowsOs::SetScreenWayOut(const std::optional<ScreenLeave>& leave) {
  if (leave) wayOutColours = leave->colours;
  wayOutRow = leave ? leave->lastRowUsed : -1;
}

void WindowsOs::WriteOut(const std::string& bytes) {
  static bool afterCr = false;
  WriteToStandard(StdOut(), bytes, afterCr);
}

void WindowsOs::WriteErr(const std::string& bytes) {
  static bool afterCr = false;
  WriteToStandard(::GetStdHandle(STD_ERROR_HANDLE), bytes, afterCr);
}

bool WindowsOs::InputReady(int milliseconds) {
  HANDLE in = StdIn();
  if (in == nullptr || in == INVALID_HANDLE_VALUE) return true;  // closed: its end
  int64_t deadline = SteadyMilliseconds() + (milliseconds < 0 ? 0 : milliseconds);
  if (IsConsole(in)) {
    for (;;) {
      if (KeyPressWaiting(in)) return true;
      int64_t left = deadline - SteadyMilliseconds();
      if (left <= 0) return false;
      ::WaitForSingleObject(in, static_cast<DWORD>(left));
    }
  }
  if (::GetFileType(in) != FILE_TYPE_PIPE) return true;  // a file or NUL: at once
  // A pipe cannot be waited on: it is looked at until data or its end comes.
  for (;;) {
    DWORD available = 0;
    if (!::PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) return true;  // closed
    if (available > 0) return true;
    int64_t left = deadline - SteadyMilliseconds();
    if (left <= 0) return false;
    ::Sleep(left < 10 ? static_cast<DWORD>(left) : 10);
  }
}

int WindowsOs::ReadInputByte() {
  HANDLE in = StdIn();
  if (in == nullptr || in == INVALID_HANDLE_VALUE) return -1;
  if (IsConsole(in)) {
    // One key press, as the byte it types: its character where it is one
    // byte of the DOS character set, else 0 (arrows, function keys).
    for (;;) {
      INPUT_RECORD record;
      DWORD n = 0;
      if (!::ReadConsoleInputW(in, &record, 1, &n) || n == 0) return -1;
      if (!IsKeyPress(record)) continue;
      wchar_t ch = record.Event.KeyEvent.uChar.UnicodeChar;
      return ch < 0x80 ? static_cast<int>(ch) : 0;
    }
  }
  unsigned char c;
  DWORD n = 0;
  if (!::ReadFile(in, &c, 1, &n, nullptr) || n == 0) return -1;
  return c;
}

void WindowsOs::DiscardTypeAhead() {
  HANDLE in = StdIn();
  if (IsConsole(in)) ::FlushConsoleInputBuffer(in);
}


}  // namespace tovan::windows
