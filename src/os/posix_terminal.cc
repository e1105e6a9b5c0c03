// SPDX-License-Identifier: GPL-2.0-or-later
// PosixOs's terminal: run mode (termios) and its restoring on the way out
// (a fatal signal, a stop and a continue, an abort), the screen as a VT
// terminal's bytes, standard output and error, and the keys.
#include "os/posix_os.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "os/restore_text.h"
#include "os/vt_screen.h"

namespace tovan::posix {

namespace {

// The terminal as the run found it, restored on every way out.
struct termios savedTerminal;
bool terminalSaved = false;
std::atomic<bool> inRunMode{false};

RestoreText restoreText;  // written by the handlers on the way out

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void ApplyRunMode() {
  if (!terminalSaved) return;
  struct termios raw = savedTerminal;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

// The terminal as the run found it, then the signal's own default action:
// the end of the program, or a stop that OnContinue takes up again.
void RestoreAndRaise(int sig) {
  size_t length;
  const char* text = restoreText.Get(length);
  WriteAll(STDOUT_FILENO, text, length);
  if (terminalSaved) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void OnContinue(int) {
  if (inRunMode) {
    ApplyRunMode();
    ::signal(SIGTSTP, RestoreAndRaise);
  }
}

}  // namespace

// A command runs on the terminal as the run found it; run mode comes back
// after it.
void LeaveRunModeForChild() {
  if (inRunMode && terminalSaved) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
}

void ResumeRunModeAfterChild() {
  if (inRunMode) ApplyRunMode();
}

bool PosixOs::StdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
bool PosixOs::StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool PosixOs::StdoutTakesScreen() {
  if (!StdoutIsTerminal()) return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

bool PosixOs::ColoursWanted() {
  const char* noColour = std::getenv("NO_COLOR");
  return noColour == nullptr || *noColour == '\0';
}

void PosixOs::TerminalEnterRunMode() {
  if (inRunMode) return;
  if (StdinIsTerminal() && ::tcgetattr(STDIN_FILENO, &savedTerminal) == 0) terminalSaved = true;
  inRunMode = true;
  ApplyRunMode();
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGTSTP})
    ::signal(sig, RestoreAndRaise);
  ::signal(SIGCONT, OnContinue);
}

void PosixOs::TerminalRestore() {
  if (!inRunMode) return;
  inRunMode = false;
  if (terminalSaved) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGTSTP, SIGCONT})
    ::signal(sig, SIG_DFL);
}

// A VT terminal takes the screen as escape sequences, and the way out is
// kept ready as the bytes to write.
void PosixOs::ShowScreen(const ScreenFrame* before, const ScreenFrame& after, bool colours) {
  std::string bytes = VtScreenBytes(before, after, colours);
  if (!bytes.empty()) WriteOut(bytes);
}

void PosixOs::LeaveScreen(const ScreenLeave& leave) { WriteOut(VtLeaveBytes(leave)); }

void PosixOs::SetScreenWayOut(const std::optional<ScreenLeave>& leave) {
  restoreText.Set(leave ? VtLeaveBytes(*leave) : std::string());
}

void PosixOs::WriteOut(const std::string& bytes) { WriteAll(STDOUT_FILENO, bytes.data(), bytes.size()); }

void PosixOs::WriteErr(const std::string& bytes) { WriteAll(STDERR_FILENO, bytes.data(), bytes.size()); }

bool PosixOs::InputReady(int milliseconds) {
  // A closed standard input is its end: poll answers it at once with
  // POLLNVAL, which counts as ready, and the read then finds nothing. (The
  // pause after each BBS asks here, so no separate look at the descriptor.)
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  int64_t deadline = SteadyMilliseconds() + (milliseconds < 0 ? 0 : milliseconds);
  for (;;) {
    int64_t left = deadline - SteadyMilliseconds();
    int rc = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
    if (rc > 0) return true;  // data, its end (POLLHUP), or an error to read
    if (rc == 0) return false;
    if (errno != EINTR) return true;
  }
}

int PosixOs::ReadInputByte() {
  unsigned char c;
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

void PosixOs::DiscardTypeAhead() {
  if (StdinIsTerminal()) ::tcflush(STDIN_FILENO, TCIFLUSH);
}

}  // namespace tovan::posix
