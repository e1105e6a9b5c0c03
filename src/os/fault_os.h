// For tests: an Os that wraps a real one (the system's, in a real temporary
// directory) and can refuse the n-th open, write, sync, link, removal or
// directory sync with a chosen error, and play a power cut. It overrides
// only the operations it breaks or watches; OsWrapper passes on the rest. No
// part of the program: only tests include it.
//
// The power cut: CutPowerAfter(k) lets k more steps (every operation that
// changes the disk) run; the next one throws PowerCut, and every later one
// too, as a dead machine does nothing more. From the cut on the disk is
// frozen: nothing reaches it, closing a draft and letting go of the run's
// lock file included (they only release the process's handles, which
// changes nothing on the disk), so a draft's hidden name stays as the cut
// left it. What is then on the disk is what a killed run leaves; DropUnsynced
// puts it as a machine would find it on the next start: each file written
// since its last sync holds what it held at that sync (or when it was
// opened, for a file that was there before), and each name made since its
// directory's last sync is gone. A name taken away is not brought back: the
// program never relies on a removal reaching the disk.
//
// A draft is either kind the system gives (Os::OpenDraft): a file without a
// name, or one under a hidden name, which is a name like any other here,
// made when the draft is opened and taken away when it is published (a link
// and then a removal, two steps) or closed unpublished (a step).
#ifndef TOVAN_OS_FAULT_OS_H_
#define TOVAN_OS_FAULT_OS_H_

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "os/os.h"
#include "os/os_wrapper.h"

namespace tovan {

enum class FaultStep { kOpen, kWrite, kSync, kLink, kRemove, kSyncDirectory };

// What a power cut throws: no RunError, so nothing in the program reports
// or handles it; it unwinds to the test.
struct PowerCut {};

// The refusal of a link that finds its name taken: another program made a
// file of that name just before the link.
constexpr int kNameTaken = -1;

class FaultOs final : public OsWrapper {
 public:
  explicit FaultOs(Os& base) : OsWrapper(base) {}

  // The `nth` (from 1) step of that kind from now on is refused with
  // `errorNumber` (or, for a link, kNameTaken); the others go through.
  void Refuse(FaultStep step, int nth, int errorNumber) {
    refusals_[step] = Refusal{count_[step] + nth, errorNumber};
  }
  void CutPowerAfter(int steps) { cutAfter_ = steps_ + steps; }
  bool PowerWasCut() const { return dead_; }
  // The steps taken so far.
  int Steps() const { return steps_; }
  // The files opened through Open and not closed yet.
  int OpenFiles() const { return openFiles_; }
  // The drafts opened so far that had a hidden name.
  int HiddenDrafts() const { return hiddenDrafts_; }
  // Every read of the clock gives this.
  void SetClock(const ClockReading& reading) { clock_ = reading; }

  void DropUnsynced() {
    for (auto& [path, file] : files_) {
      if (!file.dirty) continue;
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << file.synced;
      file.dirty = false;
    }
    for (const auto& [directory, names] : unsyncedNames_) {
      for (const std::string& name : names) {
        std::error_code ignored;
        std::filesystem::remove(name, ignored);
      }
    }
    unsyncedNames_.clear();
  }

  ClockReading ReadClock() override { return clock_ ? *clock_ : target().ReadClock(); }
  int Open(const std::string& path, OsOpenMode mode, Where where) override {
    const bool writes = mode != OsOpenMode::kRead;
    if (writes) Step();
    Check(FaultStep::kOpen, where);
    const std::string resolved = target().ResolvePath(path);
    const bool existed = std::filesystem::exists(resolved);
    const int handle = target().Open(path, mode, where);
    ++openFiles_;
    if (writes) Track(handle, resolved, existed);
    return handle;
  }
  void WriteAt(int handle, int64_t offset, const char* data, size_t size,
               Where where) override {
    Step();
    // A disk that fills up takes part of the bytes before it refuses.
    if (int error = Refused(FaultStep::kWrite); error > 0) {
      target().WriteAt(handle, offset, data, size / 2, where);
      MarkDirty(handle);
      Fail(error, where);
    }
    target().WriteAt(handle, offset, data, size, where);
    MarkDirty(handle);
  }
  void Truncate(int handle, int64_t size, Where where) override {
    Step();
    target().Truncate(handle, size, where);
    MarkDirty(handle);
  }
  void Close(int handle) override {
    --openFiles_;
    handles_.erase(handle);
    target().Close(handle);
  }
  void Remove(const std::string& path, Where where) override {
    Step();
    Check(FaultStep::kRemove, where);
    const std::string resolved = target().ResolvePath(path);
    target().Remove(path, where);
    Forget(resolved);
  }
  void SyncData(int handle, Where where) override {
    Step();
    Check(FaultStep::kSync, where);
    target().SyncData(handle, where);
    auto open = handles_.find(handle);
    if (open == handles_.end()) return;
    if (open->second.empty()) {
      draftSynced_.insert(handle);
      return;
    }
    File& file = files_[open->second];
    file.synced = Contents(open->second);
    file.dirty = false;
  }
  void SyncDirectory(const std::string& directory, Where where) override {
    Step();
    Check(FaultStep::kSyncDirectory, where);
    target().SyncDirectory(directory, where);
    unsyncedNames_.erase(DirectoryKey(directory.empty() ? "." : directory));
  }

  DraftFile OpenDraft(const std::string& prefix, Where where) override {
    Step();
    Check(FaultStep::kOpen, where);
    DraftFile draft = target().OpenDraft(prefix, where);
    if (draft.hiddenPath.empty()) {
      handles_[draft.handle] = "";  // no name a reader would find
    } else {
      ++hiddenDrafts_;
      Track(draft.handle, draft.hiddenPath, false);
    }
    return draft;
  }
  bool PublishDraft(DraftFile& draft, const std::string& path, Where where) override {
    Step();
    const int refusal = Refused(FaultStep::kLink);
    if (refusal == kNameTaken) std::ofstream(path, std::ios::binary) << "another program's";
    if (refusal > 0) Fail(refusal, where);
    const std::string hidden = draft.hiddenPath;
    if (!target().PublishDraft(draft, path, where)) return false;
    File& file = files_[path];
    if (hidden.empty()) {
      // The bytes the name now shows are on the disk only if they were
      // synced before: a draft's data that was never synced is gone after a
      // cut.
      file.synced = draftSynced_.count(draft.handle) ? Contents(path) : std::string();
      file.dirty = !draftSynced_.count(draft.handle);
    } else {
      file = files_[hidden];  // one file under two names
    }
    unsyncedNames_[DirectoryKey(ParentOf(path))].insert(path);
    handles_[draft.handle] = path;
    if (hidden.empty()) return true;
    // The system has linked the name and removed the hidden one in one go:
    // the removal is the next step, and a cut before it leaves both names.
    if (!StepTaken()) {
      // Where the system keeps the hidden name until the draft is closed
      // (Windows: a removal is only pending while a handle is open), it is
      // there still.
      std::error_code kept;
      std::filesystem::create_hard_link(path, hidden, kept);
      throw PowerCut();
    }
    Forget(hidden);
    return true;
  }
  void CloseDraft(DraftFile& draft) override {
    handles_.erase(draft.handle);
    draftSynced_.erase(draft.handle);
    if (draft.hiddenPath.empty() || !StepTaken()) {
      // Nothing reaches the disk: a file without a name goes with its handle,
      // as it would with the machine, and a hidden name stays.
      if (draft.handle >= 0) target().Close(draft.handle);
      draft.handle = -1;
      draft.hiddenPath.clear();
      return;
    }
    const std::string hidden = draft.hiddenPath;
    target().CloseDraft(draft);
    if (!std::filesystem::exists(hidden)) Forget(hidden);
  }

  void ReleaseRunFile(int handle, const std::string& path) override {
    // After the cut the lock file stays, as a dead run leaves it.
    if (handle >= 0 && !StepTaken()) {
      target().Close(handle);
      return;
    }
    target().ReleaseRunFile(handle, path);
  }

 private:
  struct Refusal {
    int at;
    int errorNumber;
  };
  struct File {
    std::string synced;  // what the disk holds for sure
    bool dirty = false;  // written since
  };

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static std::string ParentOf(const std::string& path) {
    std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
  }
  static std::string DirectoryKey(const std::string& directory) {
    std::error_code ignored;
    return std::filesystem::weakly_canonical(directory, ignored).string();
  }

  // One more step that changes the disk; after the cut, none.
  void Step() {
    if (!StepTaken()) throw PowerCut();
  }
  // The same for a step that cannot throw (one taken on the way out of a
  // scope): false when the power is gone, and the step is not taken.
  bool StepTaken() {
    if (!dead_ && cutAfter_ && steps_ >= *cutAfter_) dead_ = true;
    if (dead_) return false;
    ++steps_;
    return true;
  }
  // A name taken away: it is on the disk no more, and nothing brings it or
  // its bytes back.
  void Forget(const std::string& path) {
    files_.erase(path);
    for (auto& [directory, names] : unsyncedNames_) names.erase(path);
  }
  // Counts a step of that kind and gives the error it is to be refused
  // with, or 0.
  int Refused(FaultStep step) {
    const int at = ++count_[step];
    auto refusal = refusals_.find(step);
    if (refusal == refusals_.end() || refusal->second.at != at) return 0;
    return refusal->second.errorNumber;
  }
  void Check(FaultStep step, Where where) {
    if (int error = Refused(step); error > 0) Fail(error, where);
  }
  void Track(int handle, const std::string& path, bool existed) {
    handles_[handle] = path;
    if (files_.count(path)) return;
    File& file = files_[path];
    if (existed) {
      file.synced = Contents(path);
    } else {
      unsyncedNames_[DirectoryKey(ParentOf(path))].insert(path);
    }
  }
  void MarkDirty(int handle) {
    auto open = handles_.find(handle);
    if (open == handles_.end()) return;
    if (open->second.empty()) {
      draftSynced_.erase(handle);
      return;
    }
    files_[open->second].dirty = true;
  }

  std::map<FaultStep, int> count_;
  std::map<FaultStep, Refusal> refusals_;
  int steps_ = 0;
  int openFiles_ = 0;
  int hiddenDrafts_ = 0;
  std::optional<int> cutAfter_;
  bool dead_ = false;
  std::optional<ClockReading> clock_;
  std::map<int, std::string> handles_;  // open for writing: path ("" an unnamed draft)
  std::set<int> draftSynced_;           // unnamed drafts whose data is all synced
  std::map<std::string, File> files_;
  std::map<std::string, std::set<std::string>> unsyncedNames_;  // by directory
};

}  // namespace tovan

#endif  // TOVAN_OS_FAULT_OS_H_
