// SPDX-License-Identifier: GPL-2.0-or-later
// An Os that hands every operation to another one, its target: the base of
// an Os that changes only a few operations (os/fault_os.h), which overrides
// those and leaves the rest to this class. The files it opens are the
// target's own. What each operation does is said
// once, in os/os.h.
#ifndef TOVAN_OS_OS_WRAPPER_H_
#define TOVAN_OS_OS_WRAPPER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "os/os.h"

namespace tovan {

// Keeps a reference to another Os and passes arguments, results and RunErrors through unchanged,
// adding no state of its own. It implements each pure virtual of Os and ConsoleIo, so a derived
// class overrides just the operations it changes and can still reach the plain behaviour through
// target(). A pure virtual newly added to either base leaves this class abstract until it is
// forwarded here too. Calls run one way: when the target calls one of its own methods, an override
// in a derived class is not consulted.
class OsWrapper : public Os {
 public:
  // The target is borrowed, so it must outlive this object.
  explicit OsWrapper(Os& target) : target_(target) {}

  // The Os every operation goes to.
  Os& target() const { return target_; }

  int64_t SteadyMilliseconds() override { return target_.SteadyMilliseconds(); }
  bool StdinIsTerminal() override { return target_.StdinIsTerminal(); }
  bool StdoutIsTerminal() override { return target_.StdoutIsTerminal(); }
  bool StdoutTakesScreen() override { return target_.StdoutTakesScreen(); }
  bool ColoursWanted() override { return target_.ColoursWanted(); }
  void TerminalEnterRunMode() override { target_.TerminalEnterRunMode(); }
  void TerminalRestore() override { target_.TerminalRestore(); }
  // A null `before` is handed on as it is, since it asks the target to clear and draw every cell.
  void ShowScreen(const ScreenFrame* before, const ScreenFrame& after, bool colours) override {
    target_.ShowScreen(before, after, colours);
  }
  void LeaveScreen(const ScreenLeave& leave) override { target_.LeaveScreen(leave); }
  void SetScreenWayOut(const std::optional<ScreenLeave>& leave) override {
    target_.SetScreenWayOut(leave);
  }
  void WriteOut(const std::string& bytes) override { target_.WriteOut(bytes); }
  void WriteErr(const std::string& bytes) override { target_.WriteErr(bytes); }
  bool InputReady(int milliseconds) override { return target_.InputReady(milliseconds); }
  int ReadInputByte() override { return target_.ReadInputByte(); }
  void DiscardTypeAhead() override { target_.DiscardTypeAhead(); }

  ClockReading ReadClock() override { return target_.ReadClock(); }

  char PathSeparator() override { return target_.PathSeparator(); }
  std::string ResolvePath(const std::string& path) override { return target_.ResolvePath(path); }
  bool SameEntryName(const std::string& a, const std::string& b) override {
    return target_.SameEntryName(a, b);
  }
  std::unique_ptr<DirectoryListing> ListDirectory(const std::string& directory) override {
    return target_.ListDirectory(directory);
  }
  std::string CurrentDirectory() override { return target_.CurrentDirectory(); }
  bool IsDirectory(const std::string& path) override { return target_.IsDirectory(path); }
  void CheckWritableDirectory(const std::string& directory, Where where) override {
    target_.CheckWritableDirectory(directory, where);
  }

  std::optional<FileStamp> StampOf(const std::string& path) override {
    return target_.StampOf(path);
  }
  // `where` is the caller's own location, so a refusal is reported there and not here. Later
  // reads, writes and syncs go straight to the returned file; to change those, an override must
  // return an OsFile of its own.
  std::unique_ptr<OsFile> Open(const std::string& path, OsOpenMode mode, Where where) override {
    return target_.Open(path, mode, where);
  }
  void Remove(const std::string& path, Where where) override { target_.Remove(path, where); }
  void SyncDirectory(const std::string& directory, Where where) override {
    target_.SyncDirectory(directory, where);
  }

  // Publish is called on the draft, not on this class, so overriding Open or SyncDirectory does
  // not touch it.
  std::unique_ptr<OsDraft> OpenDraft(const std::string& prefix, Where where) override {
    return target_.OpenDraft(prefix, where);
  }

  // The lock removes its file when it is destroyed, without passing through this object's Remove.
  std::unique_ptr<OsRunLock> TryLockRunFile(const std::string& path, Where where) override {
    return target_.TryLockRunFile(path, where);
  }

  // The reference is to the target's own vector, valid no longer than the target keeps it.
  const std::vector<std::string>& ProgramArguments() override {
    return target_.ProgramArguments();
  }
  const char* CommandFileExtension() override { return target_.CommandFileExtension(); }
  bool CommandFileRunnable(const std::string& name) override {
    return target_.CommandFileRunnable(name);
  }
  CommandOutcome RunCommand(const std::string& commandLine, Where where) override {
    return target_.RunCommand(commandLine, where);
  }

 private:
  // Being a reference, it can't be null or reseated, and the class has no copy assignment.
  Os& target_;
};

}  // namespace tovan

#endif  // TOVAN_OS_OS_WRAPPER_H_
