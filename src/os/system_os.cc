// The system's Os: each operation is the platform file's (os/platform.h),
// and the hidden-name draft that both platforms can fall back on.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "os/os.h"
#include "os/platform.h"

namespace tovan {

namespace {

// Adapts DirectoryReader to the DirectoryListing interface. The reader is a member held by value,
// so it is built with the listing and destroyed with it, and each Next call takes up the same
// reader where the last one left it.
class SystemListing final : public DirectoryListing {
 public:
  explicit SystemListing(const std::string& directory) : reader_(directory) {}
  bool Next(DirEntry& entry) override { return reader_.Next(entry); }

 private:
  DirectoryReader reader_;
};

// Forwards each operation to a free function and keeps no state but the program's arguments, so
// open handles, drafts and locks are the caller's to hold and hand back. Where a member shares its
// name with the free function, the call needs the tovan:: qualifier: inside the class the plain
// name finds the member first, and the method would call itself without end. The Os-prefixed
// functions have no such namesake here.
class SystemOs final : public Os {
 public:
  explicit SystemOs(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

  ClockReading ReadClock() override { return tovan::ReadClock(); }
  int64_t SteadyMilliseconds() override { return tovan::SteadyMilliseconds(); }

  bool StdinIsTerminal() override { return tovan::StdinIsTerminal(); }
  bool StdoutIsTerminal() override { return tovan::StdoutIsTerminal(); }
  bool StdoutTakesScreen() override { return tovan::StdoutTakesScreen(); }
  bool ColoursWanted() override { return tovan::ColoursWanted(); }
  void TerminalEnterRunMode() override { tovan::TerminalEnterRunMode(); }
  void TerminalRestore() override { tovan::TerminalRestore(); }
  void ShowScreen(const ScreenFrame* before, const ScreenFrame& after, bool colours) override {
    tovan::ShowScreen(before, after, colours);
  }
  void LeaveScreen(const ScreenLeave& leave) override { tovan::LeaveScreen(leave); }
  void SetScreenWayOut(const std::optional<ScreenLeave>& leave) override {
    tovan::SetScreenWayOut(leave);
  }
  void WriteOut(const std::string& bytes) override { tovan::WriteOut(bytes); }
  void WriteErr(const std::string& bytes) override { tovan::WriteErr(bytes); }
  bool InputReady(int milliseconds) override { return tovan::InputReady(milliseconds); }
  int ReadInputByte() override { return tovan::ReadInputByte(); }
  void DiscardTypeAhead() override { tovan::DiscardTypeAhead(); }

  char PathSeparator() override { return tovan::PathSeparator(); }
  std::string ResolvePath(const std::string& path) override { return tovan::ResolvePath(path); }
  bool SameEntryName(const std::string& a, const std::string& b) override {
    return tovan::SameEntryName(a, b);
  }
  std::unique_ptr<DirectoryListing> ListDirectory(const std::string& directory) override {
    return std::make_unique<SystemListing>(directory);
  }
  std::string CurrentDirectory() override { return tovan::CurrentDirectory(); }
  void CheckWritableDirectory(const std::string& directory, Where where) override {
    OsCheckWritableDirectory(directory, where);
  }

  std::optional<FileStamp> StampOf(const std::string& path) override { return OsStampOf(path); }
  int Open(const std::string& path, OsOpenMode mode, Where where) override {
    return OsOpen(path, mode, where);
  }
  size_t Read(int handle, char* buffer, size_t size, Where where) override {
    return OsRead(handle, buffer, size, where);
  }
  size_t ReadAt(int handle, int64_t offset, char* buffer, size_t size, Where where) override {
    return OsReadAt(handle, offset, buffer, size, where);
  }
  void WriteAt(int handle, int64_t offset, const char* data, size_t size,
               Where where) override {
    OsWriteAt(handle, offset, data, size, where);
  }
  int64_t FileSize(int handle, Where where) override { return OsFileSize(handle, where); }
  void Truncate(int handle, int64_t size, Where where) override {
    OsTruncate(handle, size, where);
  }
  // The handle comes by value, so the caller's copy still holds the old number afterwards;
  // CloseDraft, which gets the whole draft, resets its handle itself.
  void Close(int handle) override { OsClose(handle); }
  void Remove(const std::string& path, Where where) override { OsRemove(path, where); }
  void SyncData(int handle, Where where) override { OsSyncData(handle, where); }
  void SyncDirectory(const std::string& directory, Where where) override {
    OsSyncDirectory(directory, where);
  }

  DraftFile OpenDraft(const std::string& prefix, Where where) override {
    return OsOpenDraft(prefix, where);
  }
  bool PublishDraft(DraftFile& draft, const std::string& path, Where where) override {
    return OsPublishDraft(draft, path, where);
  }
  // Serves a published draft and an abandoned one alike, and a second call does nothing, since the
  // first leaves handle at -1 and hiddenPath empty.
  void CloseDraft(DraftFile& draft) override {
    // Zero is a valid handle; only a negative one means there is nothing to close.
    if (draft.handle >= 0) OsClose(draft.handle);
    draft.handle = -1;
    // Empty once PublishHiddenDraft has succeeded, so the published file is left alone and only an
    // unpublished draft loses its name.
    if (draft.hiddenPath.empty()) return;
    try {
      // A RunError from this removal is swallowed, and the path is cleared all the same, so a
      // failed removal is not tried again.
      OsRemove(draft.hiddenPath);
    } catch (const RunError&) {
    }
    draft.hiddenPath.clear();
  }

  void LockFile(int handle, Where where) override { OsLockFile(handle, where); }
  void UnlockFile(int handle) override { OsUnlockFile(handle); }
  int TryLockRunFile(const std::string& path, Where where) override {
    return OsTryLockRunFile(path, where);
  }
  // Needs both the handle that TryLockRunFile gave and the path it was given, as this object
  // remembers neither.
  void ReleaseRunFile(int handle, const std::string& path) override {
    OsReleaseRunFile(handle, path);
  }

  // The reference stays valid only as long as this object lives.
  const std::vector<std::string>& ProgramArguments() override { return arguments_; }
  const char* CommandFileExtension() override { return tovan::CommandFileExtension(); }
  bool CommandFileRunnable(const std::string& name) override {
    return tovan::CommandFileRunnable(name);
  }
  CommandOutcome RunCommand(const std::string& commandLine, Where where) override {
    return OsRunCommand(commandLine, where);
  }

 private:
  std::vector<std::string> arguments_;
};

}  // namespace

// A name in the directory that no tosser reads and the numbering scan skips
// (it has no message extension and starts with a dot), unique to this
// process and this draft.
DraftFile OpenHiddenDraft(const std::string& prefix, Where where) {
  static int sequence = 0;
  ++sequence;
  DraftFile draft;
  // The prefix is joined on as it stands, so a directory must come with its separator. Process 412
  // at 90001 ms gets 412-90001-1 between the two markers for its first draft; a second one in the
  // same millisecond ends in -2.
  draft.hiddenPath = prefix + kHiddenDraftStart + std::to_string(OsProcessId()) + "-" +
                     std::to_string(tovan::SteadyMilliseconds()) + "-" +
                     std::to_string(sequence) + kHiddenDraftEnd;
  draft.handle = OsOpen(draft.hiddenPath, OsOpenMode::kCreateNew, where);
  return draft;
}

// Gives the draft its final name and drops the hidden one. On false, hiddenPath is untouched, so
// the caller can try another path or let CloseDraft remove the file. The handle stays open either
// way.
bool PublishHiddenDraft(DraftFile& draft, const std::string& path, Where where) {
  if (!OsLinkNoReplace(draft.hiddenPath, path, where)) return false;
  // Where the file system has no hard links the link was a rename, and the
  // hidden name is already gone: that is the one refusal expected here.
  const std::string hidden = std::move(draft.hiddenPath);
  // A moved-from string has no guaranteed value, and CloseDraft relies on this one being empty.
  draft.hiddenPath.clear();
  try {
    OsRemove(hidden, where);
  } catch (const RunError& error) {
    // The final name already exists by now, so an error passed on from here does not mean that the
    // draft went unpublished.
    if (error.number() != kFileNotFound) throw;
  }
  return true;
}

std::unique_ptr<Os> MakeSystemOs(int argc, char** argv) {
  return std::make_unique<SystemOs>(OsStartProcess(argc, argv));
}

}  // namespace tovan
