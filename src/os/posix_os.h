// SPDX-License-Identifier: GPL-2.0-or-later
// What the files of the system's Os on POSIX systems share: PosixOs, the
// class they each give a part of (platform_posix.cc names them), and the few
// steps one part takes from another. Private to those files; nothing
// outside src/os includes it.
#ifndef TOVAN_OS_POSIX_OS_H_
#define TOVAN_OS_POSIX_OS_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "os/os.h"

namespace tovan::posix {

class PosixOs final : public Os {
 public:
  explicit PosixOs(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

  // platform_posix.cc
  ClockReading ReadClock() override;
  int64_t SteadyMilliseconds() override;

  // posix_terminal.cc
  bool StdinIsTerminal() override;
  bool StdoutIsTerminal() override;
  bool StdoutTakesScreen() override;
  bool ColoursWanted() override;
  void TerminalEnterRunMode() override;
  void TerminalRestore() override;
  void ShowScreen(const ScreenFrame* before, const ScreenFrame& after, bool colours) override;
  void LeaveScreen(const ScreenLeave& leave) override;
  void SetScreenWayOut(const std::optional<ScreenLeave>& leave) override;
  void WriteOut(const std::string& bytes) override;
  void WriteErr(const std::string& bytes) override;
  bool InputReady(int milliseconds) override;
  int ReadInputByte() override;
  void DiscardTypeAhead() override;

  // posix_names.cc
  char PathSeparator() override;
  std::string ResolvePath(const std::string& path) override;
  bool SameEntryName(const std::string& a, const std::string& b) override;
  std::string CurrentDirectory() override;
  bool IsDirectory(const std::string& path) override;

  // posix_listing.cc
  std::unique_ptr<DirectoryListing> ListDirectory(const std::string& directory) override;

  // posix_files.cc
  void CheckWritableDirectory(const std::string& directory, Where where) override;
  std::optional<FileStamp> StampOf(const std::string& path) override;
  std::unique_ptr<OsFile> Open(const std::string& path, OsOpenMode mode, Where where) override;
  void Remove(const std::string& path, Where where) override;
  void SyncDirectory(const std::string& directory, Where where) override;
  std::unique_ptr<OsDraft> OpenDraft(const std::string& prefix, Where where) override;

  // posix_locks.cc
  std::unique_ptr<OsRunLock> TryLockRunFile(const std::string& path, Where where) override;

  // posix_process.cc
  const std::vector<std::string>& ProgramArguments() override { return arguments_; }
  const char* CommandFileExtension() override;
  bool CommandFileRunnable(const std::string& name) override;
  CommandOutcome RunCommand(const std::string& commandLine, Where where) override;

 private:
  std::vector<std::string> arguments_;
};

// posix_errors.cc: what an errno means in the program's terms
// (`missingIsDirectory`: a missing name is a missing directory, 76, not a
// missing file, 53), the system's own words for it, and the error raised
// with both.
int OsErrorNumber(int error, bool missingIsDirectory);
std::string SystemText(int error);
[[noreturn]] void FailForErrno(int error, bool missingIsDirectory, Where where);

// posix_process.cc: readies the process and gives the arguments after the
// program's name.
std::vector<std::string> StartProcess(int argc, char** argv);

// posix_terminal.cc: a command runs on the terminal as the run found it;
// run mode comes back after it.
void LeaveRunModeForChild();
void ResumeRunModeAfterChild();

}  // namespace tovan::posix

#endif  // TOVAN_OS_POSIX_OS_H_
