// SPDX-License-Identifier: GPL-2.0-or-later
// For tests: an Os that wraps a real one (the system's, in a real temporary
// directory) and can refuse the n-th open, write, sync, link, removal or
// directory sync with a chosen error, and play a power cut. It overrides
// only the operations it breaks or watches, and wraps each file it hands
// out in one of its own (FaultFile, FaultDraft, FaultRunLock) that watches
// the file's writes and syncs; OsWrapper passes on the rest. No part of the
// program: only tests include it.
//
// The power cut: CutPowerAfter(k) lets k more steps run; the next one throws
// PowerCut, and every later one too, as a dead machine does nothing more. A
// step is every operation that changes the disk, and taking or letting go
// of a lock (the run's lock file, a file's lock), which decides what another
// run may do meanwhile. From the cut on the disk is frozen: nothing reaches
// it, closing a draft and letting go of the run's lock file included (they
// only release the process's handles, which changes nothing on the disk), so
// a draft's hidden name and the lock file stay as the cut left them. What is
// then on the disk is what a killed run leaves; DropUnsynced puts it as a
// machine would find it on the next start: each file written since its last
// sync holds what it held at that sync (or when it was opened, for a file
// that was there before), each name made since its directory's last sync is
// gone, and each name taken away since then is back, with what its file held
// for sure.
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
#include <utility>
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
  // The steps taken so far, and each one's kind and the name it was taken
  // on ("write TOVAN.LOG", "lock TOVAN.LCK"; "draft" for a file without a
  // name), in their order.
  int Steps() const { return steps_; }
  const std::vector<std::string>& Trail() const { return trail_; }
  // The files opened through Open and not closed yet.
  int OpenFiles() const { return openFiles_; }
  // The drafts opened so far that had a hidden name.
  int HiddenDrafts() const { return hiddenDrafts_; }
  // Every read of the clock gives this.
  void SetClock(const ClockReading& reading) { clock_ = reading; }

  void DropUnsynced() {
    for (auto& [path, file] : files_) {
      if (!file.dirty) continue;
      std::ofstream(path, std::ios::binary | std::ios::trunc) << file.synced;
      file.dirty = false;
    }
    for (const auto& [directory, names] : unsyncedNames_) {
      for (const std::string& name : names) {
        std::error_code ignored;
        std::filesystem::remove(name, ignored);
      }
    }
    unsyncedNames_.clear();
    for (const auto& [directory, removed] : unsyncedRemovals_)
      for (const auto& [name, bytes] : removed)
        std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
    unsyncedRemovals_.clear();
  }

  ClockReading ReadClock() override { return clock_ ? *clock_ : target().ReadClock(); }
  std::unique_ptr<OsFile> Open(const std::string& path, OsOpenMode mode, Where where) override {
    const bool writes = mode != OsOpenMode::kRead;
    const std::string resolved = target().ResolvePath(path);
    if (writes) Step("open", resolved);
    Check(FaultStep::kOpen, where);
    const bool existed = std::filesystem::exists(resolved);
    auto file = std::make_unique<FaultFile>(*this, target().Open(path, mode, where), resolved);
    file->counted = true;
    ++openFiles_;
    if (writes) {
      file->tracked = true;
      Track(resolved, existed);
    }
    return file;
  }
  void Remove(const std::string& path, Where where) override {
    const std::string resolved = target().ResolvePath(path);
    Step("remove", resolved);
    Check(FaultStep::kRemove, where);
    const std::string bytes = DurableBytes(resolved);
    target().Remove(path, where);
    TakeAway(resolved, bytes);
  }
  void SyncDirectory(const std::string& directory, Where where) override {
    Step("sync directory", directory);
    Check(FaultStep::kSyncDirectory, where);
    target().SyncDirectory(directory, where);
    const std::string key = DirectoryKey(directory.empty() ? "." : directory);
    unsyncedNames_.erase(key);
    unsyncedRemovals_.erase(key);
  }
  std::unique_ptr<OsDraft> OpenDraft(const std::string& prefix, Where where) override {
    Step("open draft", prefix);
    Check(FaultStep::kOpen, where);
    auto draft = std::make_unique<FaultDraft>(*this, target().OpenDraft(prefix, where));
    const std::string& hidden = draft->HiddenPath();
    if (!hidden.empty()) {
      ++hiddenDrafts_;
      draft->file.name = hidden;
      Track(hidden, false);
    }
    return draft;
  }
  std::unique_ptr<OsRunLock> TryLockRunFile(const std::string& path, Where where) override {
    const std::string resolved = target().ResolvePath(path);
    Step("lock", resolved);
    const bool existed = std::filesystem::exists(resolved);
    std::unique_ptr<OsRunLock> held = target().TryLockRunFile(path, where);
    if (!held) return nullptr;
    if (!existed) unsyncedNames_[DirectoryKey(ParentOf(resolved))].insert(resolved);
    return std::make_unique<FaultRunLock>(*this, std::move(held), resolved);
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

  // A file of the target's, watched: its writes make it dirty, its syncs
  // make what it holds sure, and taking or letting go of its lock is a step.
  class FaultFile final : public OsFile {
   public:
    FaultFile(FaultOs& os, std::unique_ptr<OsFile> owned, std::string name)
        : name(std::move(name)), os_(os), owned_(std::move(owned)), inner_(*owned_) {}
    FaultFile(FaultOs& os, OsFile& inner) : os_(os), inner_(inner) {}
    ~FaultFile() override {
      if (counted) --os_.openFiles_;
    }
    FaultFile(const FaultFile&) = delete;
    FaultFile& operator=(const FaultFile&) = delete;

    size_t Read(char* buffer, size_t size, Where where) override {
      return inner_.Read(buffer, size, where);
    }
    size_t ReadAt(int64_t offset, char* buffer, size_t size, Where where) override {
      return inner_.ReadAt(offset, buffer, size, where);
    }
    void WriteAt(int64_t offset, const char* data, size_t size, Where where) override {
      os_.Step("write", Named());
      // A disk that fills up takes part of the bytes before it refuses.
      if (int error = os_.Refused(FaultStep::kWrite); error > 0) {
        inner_.WriteAt(offset, data, size / 2, where);
        MarkDirty();
        Fail(error, where);
      }
      inner_.WriteAt(offset, data, size, where);
      MarkDirty();
    }
    int64_t Size(Where where) override { return inner_.Size(where); }
    void Truncate(int64_t size, Where where) override {
      os_.Step("truncate", Named());
      inner_.Truncate(size, where);
      MarkDirty();
    }
    void SyncData(Where where) override {
      os_.Step("sync", Named());
      os_.Check(FaultStep::kSync, where);
      inner_.SyncData(where);
      synced = true;
      if (!tracked || name.empty()) return;
      File& file = os_.files_[name];
      file.synced = Contents(name);
      file.dirty = false;
    }
    void Lock(Where where) override {
      os_.Step("lock", Named());
      inner_.Lock(where);
    }
    // A lock goes with the process too: after the cut it is let go all the
    // same, as nothing on the disk keeps it.
    void Unlock() override {
      os_.StepTaken("unlock", Named());
      inner_.Unlock();
    }

    // The file's name, as the system spells it; "" for a draft without one.
    std::string name;
    // Opened for writing: its bytes are watched (a draft's once it has a
    // name).
    bool tracked = false;
    // Opened through Open, and counted in OpenFiles.
    bool counted = false;
    // All written bytes synced (what a file without a name needs before it
    // gets one).
    bool synced = false;

   private:
    std::string Named() const { return name.empty() ? "draft" : name; }
    void MarkDirty() {
      synced = false;
      if (tracked && !name.empty()) os_.files_[name].dirty = true;
    }

    FaultOs& os_;
    std::unique_ptr<OsFile> owned_;
    OsFile& inner_;
  };

  class FaultDraft final : public OsDraft {
   public:
    FaultDraft(FaultOs& os, std::unique_ptr<OsDraft> inner)
        : file(os, inner->File()), os_(os), inner_(std::move(inner)) {
      file.tracked = true;
    }
    ~FaultDraft() override {
      const std::string hidden = inner_->HiddenPath();
      if (hidden.empty() || !os_.StepTaken("remove", hidden)) {
        // Nothing reaches the disk: a file without a name goes with its
        // handle, as it would with the machine, and a hidden name stays.
        if (!hidden.empty()) KeepNameThrough(hidden, [&] { inner_.reset(); });
        return;
      }
      inner_.reset();
      if (!std::filesystem::exists(hidden)) os_.TakeAway(hidden, os_.DurableBytes(hidden));
    }
    FaultDraft(const FaultDraft&) = delete;
    FaultDraft& operator=(const FaultDraft&) = delete;

    OsFile& File() override { return file; }
    const std::string& HiddenPath() const override { return inner_->HiddenPath(); }
    bool Publish(const std::string& path, Where where) override {
      os_.Step("link", path);
      const int refusal = os_.Refused(FaultStep::kLink);
      if (refusal == kNameTaken) {
        const std::string theirs = "another program's";
        os_.target().Open(path, OsOpenMode::kCreateNew, where)->WriteAt(0, theirs.data(),
                                                                       theirs.size(), where);
      }
      if (refusal > 0) Fail(refusal, where);
      const std::string hidden = inner_->HiddenPath();
      if (!inner_->Publish(path, where)) return false;
      FaultOs::File& named = os_.files_[path];
      if (hidden.empty()) {
        // The bytes the name now shows are on the disk only if they were
        // synced before: a draft's data that was never synced is gone after
        // a cut.
        named.synced = file.synced ? Contents(path) : std::string();
        named.dirty = !file.synced;
      } else {
        named = os_.files_[hidden];  // one file under two names
      }
      os_.unsyncedNames_[DirectoryKey(ParentOf(path))].insert(path);
      file.name = path;
      if (hidden.empty()) return true;
      // The system has linked the name and removed the hidden one in one go:
      // the removal is the next step, and a cut before it leaves both names.
      if (!os_.StepTaken("remove", hidden)) {
        // Where the system keeps the hidden name until the draft is closed
        // (Windows: a removal is only pending while a handle is open), it is
        // there still.
        std::error_code kept;
        std::filesystem::create_hard_link(path, hidden, kept);
        throw PowerCut();
      }
      os_.TakeAway(hidden, os_.DurableBytes(hidden));
      return true;
    }

    FaultFile file;

   private:
    FaultOs& os_;
    std::unique_ptr<OsDraft> inner_;
  };

  // The run's lock file: after the cut it stays, as a dead run leaves it.
  class FaultRunLock final : public OsRunLock {
   public:
    FaultRunLock(FaultOs& os, std::unique_ptr<OsRunLock> inner, std::string path)
        : os_(os), inner_(std::move(inner)), path_(std::move(path)) {}
    ~FaultRunLock() override {
      if (!os_.StepTaken("unlock", path_)) {
        KeepNameThrough(path_, [&] { inner_.reset(); });
        return;
      }
      const std::string bytes = os_.DurableBytes(path_);
      inner_.reset();
      os_.TakeAway(path_, bytes);
    }
    FaultRunLock(const FaultRunLock&) = delete;
    FaultRunLock& operator=(const FaultRunLock&) = delete;

   private:
    FaultOs& os_;
    std::unique_ptr<OsRunLock> inner_;
    std::string path_;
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
  // Lets `release` (which would take the name `path` away) run while the
  // name is elsewhere, and puts it back after: what a dead machine leaves.
  template <typename Release>
  static void KeepNameThrough(const std::string& path, Release release) {
    const std::string aside = path + ".kept";
    std::error_code moved;
    std::filesystem::rename(path, aside, moved);
    release();
    if (!moved) std::filesystem::rename(aside, path, moved);
  }

  // One more step, of that kind on that name; after the cut, none.
  void Step(const char* kind, const std::string& name) {
    if (!StepTaken(kind, name)) throw PowerCut();
  }
  // The same for a step that cannot throw (one taken on the way out of a
  // scope): false when the power is gone, and the step is not taken.
  bool StepTaken(const char* kind, const std::string& name) {
    if (!dead_ && cutAfter_ && steps_ >= *cutAfter_) dead_ = true;
    if (dead_) return false;
    ++steps_;
    trail_.push_back(std::string(kind) + " " + name);
    return true;
  }
  // What the disk holds for sure under `path`: what was synced of a file
  // written here, else what is there (a file the run did not write).
  std::string DurableBytes(const std::string& path) const {
    auto file = files_.find(path);
    return file != files_.end() ? file->second.synced : Contents(path);
  }
  // A name taken away, whose file held `bytes` for sure: until its
  // directory is synced a machine that stops brings it back, unless the
  // name itself was made since, which then is simply gone.
  void TakeAway(const std::string& path, const std::string& bytes) {
    files_.erase(path);
    const std::string key = DirectoryKey(ParentOf(path));
    if (unsyncedNames_[key].erase(path) == 0) unsyncedRemovals_[key][path] = bytes;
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
  void Track(const std::string& path, bool existed) {
    if (files_.count(path)) return;
    File& file = files_[path];
    if (existed) {
      file.synced = Contents(path);
    } else {
      unsyncedNames_[DirectoryKey(ParentOf(path))].insert(path);
    }
  }

  std::map<FaultStep, int> count_;
  std::map<FaultStep, Refusal> refusals_;
  int steps_ = 0;
  std::vector<std::string> trail_;
  int openFiles_ = 0;
  int hiddenDrafts_ = 0;
  std::optional<int> cutAfter_;
  bool dead_ = false;
  std::optional<ClockReading> clock_;
  std::map<std::string, File> files_;
  // By directory: the names made, and the names taken away with what their
  // files held for sure, since its last sync.
  std::map<std::string, std::set<std::string>> unsyncedNames_;
  std::map<std::string, std::map<std::string, std::string>> unsyncedRemovals_;
};

}  // namespace tovan

#endif  // TOVAN_OS_FAULT_OS_H_
