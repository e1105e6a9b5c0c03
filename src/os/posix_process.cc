// SPDX-License-Identifier: GPL-2.0-or-later
// PosixOs's process: the standard descriptors made sure of at start-up, and
// a command run by /bin/sh with the current directory first on the search
// path, NUL as the null device and its standard error kept.
#include "os/posix_os.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/ascii_case.h"

extern char** environ;

namespace tovan::posix {

std::vector<std::string> StartProcess(int argc, char** argv) {
  // A standard descriptor that the caller closed (tovan >&-, or a cron
  // without input) would be the number the next open takes: the screen
  // would go into the run's lock file, or a command's error text into a
  // message being written. The null device stands in for each, so every
  // file the run opens gets a number of its own.
  for (int standard = 0; standard <= 2; ++standard) {
    if (::fcntl(standard, F_GETFD) >= 0 || errno != EBADF) continue;
    const int nullDevice = ::open("/dev/null", standard == 0 ? O_RDONLY : O_WRONLY);
    if (nullDevice >= 0 && nullDevice != standard) ::close(nullDevice);
  }
  // A reader that goes away (tovan | head) must not kill the run midway
  // through writing a message; writes to it simply fail.
  ::signal(SIGPIPE, SIG_IGN);
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

namespace {

// The command line with "NUL" as a redirection target turned into the null
// device, as the DOS interpreter reads it: >NUL, >>NUL, <NUL, 2>NUL, in any
// case, with or without blanks after the operator.
std::string MapNullDevice(const std::string& line) {
  std::string out;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    out += c;
    ++i;
    if (c != '>' && c != '<') continue;
    if (c == '>' && i < line.size() && line[i] == '>') out += line[i++];
    size_t j = i;
    while (j < line.size() && line[j] == ' ') ++j;
    if (j + 3 <= line.size() && SameIgnoringAsciiCase(line.substr(j, 3), "nul") &&
        (j + 3 == line.size() || line[j + 3] == ' ' || line[j + 3] == '|' ||
         line[j + 3] == '&' || line[j + 3] == ';' || line[j + 3] == '>' || line[j + 3] == '<')) {
      out += line.substr(i, j - i);
      out += "/dev/null";
      i = j + 3;
    }
  }
  return out;
}

// A file without a name for a command's standard error, in TMPDIR or /tmp;
// -1 where none can be made (the command then writes to the program's own).
int ErrorCaptureFile() {
  const char* tmp = std::getenv("TMPDIR");
  std::string directory = tmp && *tmp ? tmp : "/tmp";
  int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = directory + "/.tovan-err-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

// What the command wrote to standard error, up to kKeptErrorBytes, into
// the outcome.
void KeepErrors(int fd, CommandOutcome& outcome) {
  char buffer[4096];
  off_t at = 0;
  while (outcome.errorText.size() < kKeptErrorBytes) {
    ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += n;
    outcome.errorText.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

const char* PosixOs::CommandFileExtension() { return ""; }

bool PosixOs::CommandFileRunnable(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(name.c_str(), X_OK) == 0;
}

CommandOutcome PosixOs::RunCommand(const std::string& commandLine, Where where) {
  std::string command = MapNullDevice(commandLine);

  // The current directory first on the search path, as the DOS interpreter
  // looks in the current directory before the PATH.
  std::string here = CurrentDirectory();
  std::vector<std::string> env;
  bool hadPath = false;
  for (char** e = environ; e && *e; ++e) {
    std::string var = *e;
    if (var.rfind("PATH=", 0) == 0) {
      var.insert(5, here + ":");
      hadPath = true;
    }
    env.push_back(var);
  }
  if (!hadPath) env.push_back("PATH=" + here + ":/usr/local/bin:/usr/bin:/bin");
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (auto& var : env) envp.push_back(var.data());
  envp.push_back(nullptr);

  std::string shell = "/bin/sh", dashC = "-c";
  char* argv[] = {shell.data(), dashC.data(), command.data(), nullptr};

  posix_spawnattr_t attr;
  ::posix_spawnattr_init(&attr);
  sigset_t defaults;
  ::sigemptyset(&defaults);
  ::sigaddset(&defaults, SIGPIPE);
  ::sigaddset(&defaults, SIGINT);
  ::sigaddset(&defaults, SIGTERM);
  ::posix_spawnattr_setsigdefault(&attr, &defaults);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  // The command's standard error goes into a file, read back once it has
  // finished; its first line says why a wrapper could not start the game.
  int errors = ErrorCaptureFile();
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (errors >= 0) ::posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);

  LeaveRunModeForChild();
  pid_t pid;
  int rc = ::posix_spawn(&pid, shell.c_str(), &actions, &attr, argv, envp.data());
  ::posix_spawnattr_destroy(&attr);
  ::posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ResumeRunModeAfterChild();
    if (errors >= 0) ::close(errors);
    FailWithReason(rc == ENOMEM || rc == EAGAIN ? kOutOfMemory : kIllegalFunctionCall,
                   SystemText(rc), where);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ResumeRunModeAfterChild();
  CommandOutcome outcome;
  if (errors >= 0) {
    KeepErrors(errors, outcome);
    ::close(errors);
  }
  // The shell's own words for "not found" (127) and "found but not
  // executable" (126); every other status is the command's business.
  if (WIFEXITED(status)) {
    outcome.status = WEXITSTATUS(status);
    outcome.started = outcome.status != 127 && outcome.status != 126;
  }
  return outcome;
}

}  // namespace tovan::posix
