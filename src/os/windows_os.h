// SPDX-License-Identifier: GPL-2.0-or-later
// What the files of the system's Os on Windows share: WindowsOs, the class
// they each give a part of (platform_windows.cc names them), and the few
// steps one part takes from another. Private to those files; nothing
// outside src/os includes it.
#ifndef TOVAN_OS_WINDOWS_OS_H_
#define TOVAN_OS_WINDOWS_OS_H_

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "os/os.h"

namespace tovan::windows {

class WindowsOs final : public Os {
 public:
  explicit WindowsOs(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

  // platform_windows.cc
  ClockReading ReadClock() override;
  int64_t SteadyMilliseconds() override;

  // windows_terminal.cc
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

  // windows_names.cc
  char PathSeparator() override;
  std::string ResolvePath(const std::string& path) override;
  bool SameEntryName(const std::string& a, const std::string& b) override;
  std::unique_ptr<DirectoryListing> ListDirectory(const std::string& directory) override;
  std::string CurrentDirectory() override;
  bool IsDirectory(const std::string& path) override;

  // windows_files.cc
  void CheckWritableDirectory(const std::string& directory, Where where) override;
  std::optional<FileStamp> StampOf(const std::string& path) override;
  std::unique_ptr<OsFile> Open(const std::string& path, OsOpenMode mode, Where where) override;
  void Remove(const std::string& path, Where where) override;
  void SyncDirectory(const std::string& directory, Where where) override;
  std::unique_ptr<OsDraft> OpenDraft(const std::string& prefix, Where where) override;

  // windows_locks.cc
  std::unique_ptr<OsRunLock> TryLockRunFile(const std::string& path, Where where) override;

  // windows_process.cc
  const std::vector<std::string>& ProgramArguments() override { return arguments_; }
  const char* CommandFileExtension() override;
  bool CommandFileRunnable(const std::string& name) override;
  CommandOutcome RunCommand(const std::string& commandLine, Where where) override;

 private:
  std::vector<std::string> arguments_;
};

// windows_errors.cc: what a GetLastError code means in the program's terms,
// the system's own words for it, and the error raised with both.
int OsErrorNumber(DWORD error);
std::string SystemText(DWORD error);
[[noreturn]] void FailForError(DWORD error, Where where);

// windows_errors.cc: the program's texts (DOS bytes) as the system's UTF-16
// names and back, through the OEM code page.
std::wstring Widen(const std::string& text);
std::string Narrow(const wchar_t* text, size_t length);

// windows_names.cc: '\' or '/'.
bool IsSeparator(char c);

// windows_process.cc: readies the process and gives the arguments after the
// program's name.
std::vector<std::string> StartProcess(int argc, char** argv);

// windows_terminal.cc: a command runs on the console as the run found it;
// run mode comes back after it.
void LeaveRunModeForChild();
void ResumeRunModeAfterChild();

}  // namespace tovan::windows

#endif  // TOVAN_OS_WINDOWS_OS_H_
