// SPDX-License-Identifier: GPL-2.0-or-later
// For tests: an Os whose files and directories live in memory, with either
// platform's name rules (NameRules): names told apart by case or not, '/' or
// '\' as the separator. The unit tests of the rooms that work on files run
// on it under both rules, so Windows' names are tried on Linux too. The
// clock, the console and commands are those of the Os it is made over. No
// part of the program: only tests include it.
//
// What it keeps of a file system: directories and ordinary files (a
// read-only mark, a modification time, an identity), files open beside
// each other on the same bytes, a name removed while its file is open (the
// open file keeps its bytes), a further name for a file that never replaces
// one, and the locks. Its drafts are those of the platform whose rules it
// follows: a file without a name where names keep their case, as on Linux,
// and one under a hidden name (os/hidden_draft.h) where they do not, as on
// Windows. The current directory is its root; a path is read from there
// (a leading separator names the root itself). Its refusals carry the
// error numbers of os/os.h and the words of the platform whose rules it
// follows.
#ifndef TOVAN_OS_MEMORY_OS_H_
#define TOVAN_OS_MEMORY_OS_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii_case.h"
#include "base/error.h"
#include "os/hidden_draft.h"
#include "os/os.h"
#include "os/os_wrapper.h"

namespace tovan {

struct NameRules {
  const char* name;  // for the names of parameterised tests
  char separator;    // the system's; '/' separates on Windows as well
  bool caseKept;     // two names that differ in case only are two entries
};
inline constexpr NameRules kPosixNames{"PosixNames", '/', true};
inline constexpr NameRules kWindowsNames{"WindowsNames", '\\', false};

class MemoryOs final : public OsWrapper {
 public:
  MemoryOs(Os& system, NameRules rules) : OsWrapper(system), rules_(rules) {
    nodes_[""] = std::make_shared<Node>();
    nodes_[""]->directory = true;
  }

  const NameRules& Rules() const { return rules_; }

  // ---- For the test that lays out or looks at the disk -------------------
  // Paths as a test writes them, with '/' or the system's separator.

  // Writes the file, replacing its bytes, and any directories it lies in.
  void WriteFile(const std::string& path, const std::string& bytes) {
    const std::vector<std::string> parts = Components(path);
    std::string key;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      key = Join(key, Entry(key, parts[i]).value_or(parts[i]));
      if (!nodes_.count(key)) nodes_[key] = NewDirectory();
    }
    const std::string name = Entry(key, parts.back()).value_or(parts.back());
    std::shared_ptr<Node>& node = nodes_[Join(key, name)];
    if (!node) node = NewFile();
    node->bytes = bytes;
    Touch(*node);
  }
  // Makes the directory, and any it lies in.
  void MakeDirectory(const std::string& path) {
    std::string key;
    for (const std::string& part : Components(path)) {
      key = Join(key, Entry(key, part).value_or(part));
      if (!nodes_.count(key)) nodes_[key] = NewDirectory();
    }
  }
  // The bytes of the file, "" when there is none.
  std::string ReadFile(const std::string& path) const {
    const std::shared_ptr<Node> node = Find(path);
    return node && !node->directory ? node->bytes : std::string();
  }
  bool Exists(const std::string& path) const { return Find(path) != nullptr; }
  // The names stored in the directory, sorted.
  std::vector<std::string> Names(const std::string& directory = "") const {
    std::vector<std::string> names;
    const std::optional<std::string> key = KeyOf(directory);
    if (!key) return names;
    for (const auto& [path, node] : nodes_)
      if (!path.empty() && ParentKey(path) == *key) names.push_back(BareName(path));
    std::sort(names.begin(), names.end());
    return names;
  }
  void MakeReadOnly(const std::string& path) {
    if (std::shared_ptr<Node> node = Find(path)) node->readOnly = true;
  }
  // Hides the file from the lookups as Windows' attribute does (a name that
  // starts with a dot is hidden by itself where case is kept, as on POSIX).
  void MakeHidden(const std::string& path) {
    if (std::shared_ptr<Node> node = Find(path)) node->hidden = true;
  }
  void SetModified(const std::string& path, const ClockReading& moment) {
    if (std::shared_ptr<Node> node = Find(path)) node->modified = moment;
  }
  // Removes the entry, and everything in it.
  void Erase(const std::string& path) {
    const std::optional<std::string> key = KeyOf(path);
    if (!key || key->empty()) return;
    for (auto it = nodes_.begin(); it != nodes_.end();) {
      if (it->first == *key || it->first.rfind(*key + "/", 0) == 0) {
        it = nodes_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // ---- The Os ------------------------------------------------------------

  char PathSeparator() override { return rules_.separator; }
  bool SameEntryName(const std::string& a, const std::string& b) override {
    return SameName(a, b);
  }
  std::string CurrentDirectory() override { return std::string(1, rules_.separator); }

  // Each component that exists in another case is spelled as stored (the
  // first such entry); from the first that matches nothing on, the path
  // stays as given.
  std::string ResolvePath(const std::string& path) override {
    std::string resolved, key;
    bool missing = false;
    size_t pos = 0;
    if (!path.empty() && IsSeparator(path[0])) {
      resolved += path[0];
      pos = 1;
    }
    while (pos <= path.size()) {
      size_t end = pos;
      while (end < path.size() && !IsSeparator(path[end])) ++end;
      const std::string part = path.substr(pos, end - pos);
      std::string spelled = part;
      if (!missing && !part.empty() && part != "." && part != "..") {
        std::optional<std::string> found = Entry(key, part);
        if (!found) found = AnyCase(key, part);
        if (found) {
          spelled = *found;
          key = Join(key, *found);
        } else {
          missing = true;
        }
      }
      resolved += spelled;
      if (end < path.size()) resolved += path[end];
      pos = end + 1;
    }
    return resolved;
  }

  std::unique_ptr<DirectoryListing> ListDirectory(const std::string& directory) override {
    auto listing = std::make_unique<Listing>();
    const std::optional<std::string> key = KeyOf(directory);
    if (!key || !nodes_.count(*key) || !nodes_[*key]->directory) return listing;
    for (const auto& [path, node] : nodes_) {
      if (path.empty() || ParentKey(path) != *key) continue;
      const std::string name = BareName(path);
      listing->entries.push_back(
          Listing::Entry{name, !node->directory, node->directory,
                         node->hidden || (rules_.caseKept && name[0] == '.')});
    }
    return listing;
  }
  void CheckWritableDirectory(const std::string& directory, Where where) override {
    const std::shared_ptr<Node> node = Find(directory.empty() ? "." : directory);
    if (!node) FailWithReason(kPathNotFound, Words(kPathNotFound), where);
    if (!node->directory) FailWithReason(kPathFileAccessError, Words(kNotDirectory), where);
  }

  std::optional<FileStamp> StampOf(const std::string& path) override {
    const std::shared_ptr<Node> node = Find(path);
    if (!node || node->directory) return std::nullopt;
    FileStamp stamp;
    stamp.size = static_cast<int64_t>(node->bytes.size());
    stamp.modifiedTicks = node->ticks;
    stamp.modified = node->modified;
    stamp.volume = 1;
    stamp.fileIndex = node->id;
    return stamp;
  }

  std::unique_ptr<OsFile> Open(const std::string& path, OsOpenMode mode, Where where) override {
    const std::vector<std::string> parts = Components(path);
    const std::optional<std::string> directory = DirectoryKey(parts);
    if (!directory) FailWithReason(kPathNotFound, Words(kPathNotFound), where);
    std::optional<std::string> name;
    if (mode == OsOpenMode::kCreateNew) {
      name = Entry(*directory, parts.back());
      if (name) FailWithReason(kPathFileAccessError, Words(kExists), where);
    } else {
      name = Entry(*directory, parts.back());
      if (!name) name = AnyCase(*directory, parts.back());
    }
    if (!name && mode == OsOpenMode::kRead)
      FailWithReason(kFileNotFound, Words(kFileNotFound), where);
    std::shared_ptr<Node> node;
    if (name) {
      node = nodes_[Join(*directory, *name)];
      if (node->directory) Fail(kPathFileAccessError, NotRegularFileDetail(path), where);
      if (mode != OsOpenMode::kRead && node->readOnly)
        FailWithReason(kPathFileAccessError, Words(kPathFileAccessError), where);
    } else {
      node = NewFile();
      nodes_[Join(*directory, parts.back())] = node;
    }
    return std::make_unique<File>(*this, node, mode != OsOpenMode::kRead);
  }

  void Remove(const std::string& path, Where where) override {
    const std::vector<std::string> parts = Components(path);
    const std::optional<std::string> directory = DirectoryKey(parts);
    std::optional<std::string> name;
    if (directory) {
      name = Entry(*directory, parts.back());
      if (!name) name = AnyCase(*directory, parts.back());
    }
    if (!name) FailWithReason(kFileNotFound, Words(kFileNotFound), where);
    const std::string key = Join(*directory, *name);
    const std::shared_ptr<Node>& node = nodes_[key];
    if (node->directory || node->readOnly)
      FailWithReason(kPathFileAccessError, Words(kPathFileAccessError), where);
    nodes_.erase(key);
  }
  void SyncDirectory(const std::string& directory, Where where) override {
    const std::shared_ptr<Node> node = Find(directory.empty() ? "." : directory);
    if (!node || !node->directory) FailWithReason(kPathNotFound, Words(kPathNotFound), where);
  }

  std::unique_ptr<OsDraft> OpenDraft(const std::string& prefix, Where where) override {
    const std::optional<std::string> directory = ExactDirectory(prefix);
    if (!directory) FailWithReason(kPathNotFound, Words(kPathNotFound), where);
    if (rules_.caseKept) return std::make_unique<UnnamedDraft>(*this, NewFile());
    return OpenHiddenDraft(
        *this, prefix, 1,
        [this](const std::string& path, Where at) {
          return Open(path, OsOpenMode::kCreateNew, at);
        },
        [this](const std::string& from, const std::string& to, Where at) {
          return Link(from, to, at);
        },
        where);
  }

  std::unique_ptr<OsRunLock> TryLockRunFile(const std::string& path, Where where) override {
    std::unique_ptr<OsFile> file = Open(path, OsOpenMode::kReadWrite, where);
    auto& opened = static_cast<File&>(*file);
    if (opened.node->locked) return nullptr;
    opened.node->locked = true;
    return std::make_unique<RunLock>(*this, opened.node, ResolvePath(path));
  }

 private:
  struct Node {
    bool directory = false;
    std::string bytes;
    bool readOnly = false;
    bool hidden = false;
    bool locked = false;
    int64_t ticks = 0;
    ClockReading modified;
    uint64_t id = 0;
  };

  // Each name is handed out from a buffer of its own, freed at the next
  // call, so that a caller keeping a view of it past then reads freed memory
  // (which the sanitizer build reports).
  class Listing final : public DirectoryListing {
   public:
    struct Entry {
      std::string name;
      bool regular, other, hidden;
    };
    bool Next(DirEntry& entry) override {
      current.reset();
      if (next >= entries.size()) return false;
      const Entry& e = entries[next++];
      current = std::make_unique<char[]>(e.name.size() + 1);
      std::memcpy(current.get(), e.name.c_str(), e.name.size() + 1);
      entry.name = std::string_view(current.get(), e.name.size());
      entry.regular = e.regular;
      entry.other = e.other;
      entry.hidden = e.hidden;
      return true;
    }
    std::vector<Entry> entries;
    size_t next = 0;
    std::unique_ptr<char[]> current;
  };

  class File final : public OsFile {
   public:
    File(MemoryOs& os, std::shared_ptr<Node> node, bool writes)
        : node(std::move(node)), os_(os), writes_(writes) {}
    ~File() override {
      if (locking_) node->locked = false;
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    size_t Read(char* buffer, size_t size, Where where) override {
      const size_t got = ReadAt(position_, buffer, size, where);
      position_ += static_cast<int64_t>(got);
      return got;
    }
    size_t ReadAt(int64_t offset, char* buffer, size_t size, Where) override {
      const std::string& bytes = node->bytes;
      const size_t at = static_cast<size_t>(offset);
      if (at >= bytes.size()) return 0;
      const size_t got = std::min(size, bytes.size() - at);
      std::copy_n(bytes.data() + at, got, buffer);
      return got;
    }
    void WriteAt(int64_t offset, const char* data, size_t size, Where where) override {
      if (!writes_) FailWithReason(kPathFileAccessError, os_.Words(kReadOnlyHandle), where);
      std::string& bytes = node->bytes;
      const size_t at = static_cast<size_t>(offset);
      if (bytes.size() < at + size) bytes.resize(at + size, '\0');
      std::copy_n(data, size, bytes.data() + at);
      os_.Touch(*node);
    }
    int64_t Size(Where) override { return static_cast<int64_t>(node->bytes.size()); }
    void Truncate(int64_t size, Where where) override {
      if (!writes_) FailWithReason(kPathFileAccessError, os_.Words(kReadOnlyHandle), where);
      node->bytes.resize(static_cast<size_t>(size), '\0');
      os_.Touch(*node);
    }
    // Nothing is lost in memory; a handle for reading only cannot be
    // flushed where Windows' rules hold.
    void SyncData(Where where) override {
      if (!writes_ && !os_.rules_.caseKept)
        FailWithReason(kPathFileAccessError, os_.Words(kReadOnlyHandle), where);
    }
    // One process: a lock another open file of the same bytes holds would
    // wait for ever, which is a fault of the test.
    void Lock(Where) override {
      if (node->locked) throw std::logic_error("MemoryOs: a file locked twice");
      node->locked = locking_ = true;
    }
    void Unlock() override {
      if (locking_) node->locked = locking_ = false;
    }

    std::shared_ptr<Node> node;

   private:
    MemoryOs& os_;
    bool writes_;
    bool locking_ = false;
    int64_t position_ = 0;
  };

  // A file without a name, given one by Publish.
  class UnnamedDraft final : public OsDraft {
   public:
    UnnamedDraft(MemoryOs& os, std::shared_ptr<Node> node)
        : os_(os), node_(node), file_(os, std::move(node), true) {}
    OsFile& File() override { return file_; }
    const std::string& HiddenPath() const override { return kNoName; }
    bool Publish(const std::string& path, Where where) override {
      return os_.Name(node_, path, where);
    }

   private:
    static inline const std::string kNoName;
    MemoryOs& os_;
    std::shared_ptr<Node> node_;
    MemoryOs::File file_;
  };

  class RunLock final : public OsRunLock {
   public:
    RunLock(MemoryOs& os, std::shared_ptr<Node> node, std::string path)
        : os_(os), node_(std::move(node)), path_(std::move(path)) {}
    ~RunLock() override {
      try {
        os_.Remove(path_, Where::current());
      } catch (const RunError&) {
      }
      node_->locked = false;
    }
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

   private:
    MemoryOs& os_;
    std::shared_ptr<Node> node_;
    std::string path_;
  };

  // Refusals that have words of their own besides the error numbers.
  static constexpr int kNotDirectory = -1, kExists = -2, kReadOnlyHandle = -3;
  std::string Words(int refusal) const {
    const bool posix = rules_.caseKept;
    switch (refusal) {
      case kFileNotFound:
        return posix ? "No such file or directory" : "The system cannot find the file specified";
      case kPathNotFound:
        return posix ? "No such file or directory" : "The system cannot find the path specified";
      case kNotDirectory:
        return posix ? "Not a directory" : "The directory name is invalid";
      case kExists:
        return posix ? "File exists" : "The file exists";
      case kReadOnlyHandle:
        return posix ? "Bad file descriptor" : "Access is denied";
      default:
        return posix ? "Permission denied" : "Access is denied";
    }
  }

  bool IsSeparator(char c) const { return c == '/' || c == rules_.separator; }
  bool SameName(std::string_view a, std::string_view b) const {
    return rules_.caseKept ? a == b : SameIgnoringAsciiCase(a, b);
  }
  // The components of a path, "." left out and ".." taking one back; a
  // leading separator names the root, which is the current directory too.
  std::vector<std::string> Components(const std::string& path) const {
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i <= path.size(); ++i) {
      if (i < path.size() && !IsSeparator(path[i])) {
        part += path[i];
        continue;
      }
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      part.clear();
    }
    if (parts.empty()) parts.emplace_back();
    return parts;
  }
  static std::string Join(const std::string& key, const std::string& name) {
    return key.empty() ? name : key + "/" + name;
  }
  static std::string ParentKey(const std::string& key) {
    const size_t slash = key.rfind('/');
    return slash == std::string::npos ? std::string() : key.substr(0, slash);
  }
  static std::string BareName(const std::string& key) {
    const size_t slash = key.rfind('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
  }
  // The entry of the directory `key` that the system takes for `name`: the
  // same bytes, or where case is not kept the same in any case.
  std::optional<std::string> Entry(const std::string& key, const std::string& name) const {
    if (name.empty()) return std::nullopt;
    if (nodes_.count(Join(key, name))) return name;
    if (rules_.caseKept) return std::nullopt;
    return AnyCase(key, name);
  }
  // The first entry of the directory whose name matches in any case.
  std::optional<std::string> AnyCase(const std::string& key, const std::string& name) const {
    for (const auto& [path, node] : nodes_)
      if (!path.empty() && ParentKey(path) == key && SameIgnoringAsciiCase(BareName(path), name))
        return BareName(path);
    return std::nullopt;
  }
  // The key of the directory that holds the last component, its own
  // components matched without regard to case as Open matches them.
  std::optional<std::string> DirectoryKey(const std::vector<std::string>& parts) const {
    std::string key;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      std::optional<std::string> found = Entry(key, parts[i]);
      if (!found) found = AnyCase(key, parts[i]);
      if (!found) return std::nullopt;
      key = Join(key, *found);
      if (!nodes_.at(key)->directory) return std::nullopt;
    }
    return key;
  }
  // The directory that `prefix` names exactly (in any case where case is
  // not kept), as a draft is made in it.
  std::optional<std::string> ExactDirectory(const std::string& prefix) const {
    std::string key;
    for (const std::string& part : Components(prefix)) {
      if (part.empty()) break;
      const std::optional<std::string> found = Entry(key, part);
      if (!found) return std::nullopt;
      key = Join(key, *found);
    }
    const auto node = nodes_.find(key);
    if (node == nodes_.end() || !node->second->directory) return std::nullopt;
    return key;
  }
  // The key of the entry a path names, each component matched as Open does.
  std::optional<std::string> KeyOf(const std::string& path) const {
    const std::vector<std::string> parts = Components(path);
    if (parts.back().empty()) return std::string();
    const std::optional<std::string> directory = DirectoryKey(parts);
    if (!directory) return std::nullopt;
    std::optional<std::string> name = Entry(*directory, parts.back());
    if (!name) name = AnyCase(*directory, parts.back());
    if (!name) return std::nullopt;
    return Join(*directory, *name);
  }
  std::shared_ptr<Node> Find(const std::string& path) const {
    const std::optional<std::string> key = KeyOf(path);
    if (!key) return nullptr;
    const auto node = nodes_.find(*key);
    return node == nodes_.end() ? nullptr : node->second;
  }

  // Gives the file the name `path` (its directory matched as given, in any
  // case where case is not kept), or false when the name is taken.
  bool Name(const std::shared_ptr<Node>& node, const std::string& path, Where where) {
    const std::vector<std::string> parts = Components(path);
    const std::optional<std::string> directory = DirectoryKey(parts);
    if (!directory) FailWithReason(kPathNotFound, Words(kPathNotFound), where);
    if (Entry(*directory, parts.back())) return false;
    nodes_[Join(*directory, parts.back())] = node;
    return true;
  }
  bool Link(const std::string& from, const std::string& to, Where where) {
    const std::shared_ptr<Node> node = Find(from);
    if (!node) FailWithReason(kFileNotFound, Words(kFileNotFound), where);
    return Name(node, to, where);
  }

  std::shared_ptr<Node> NewFile() {
    auto node = std::make_shared<Node>();
    node->id = ++lastId_;
    Touch(*node);
    return node;
  }
  std::shared_ptr<Node> NewDirectory() {
    auto node = NewFile();
    node->directory = true;
    return node;
  }
  void Touch(Node& node) {
    node.ticks = ++lastTicks_;
    node.modified = ReadClock();
  }

  NameRules rules_;
  // Every entry by its path from the root, components joined by '/' as
  // stored; the root is "".
  std::map<std::string, std::shared_ptr<Node>> nodes_;
  uint64_t lastId_ = 0;
  int64_t lastTicks_ = 0;
};

}  // namespace tovan

#endif  // TOVAN_OS_MEMORY_OS_H_
