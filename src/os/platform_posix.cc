// The system's Os on POSIX systems (Linux), PosixOs: clock, files and
// directories, the command interpreter (/bin/sh) and the terminal (termios).
// Kept in the order of os/os.h; OsErrorNumber turns errno into the program's
// error numbers, and FailForErrno adds the system's own words for it.
#include "os/os.h"

#include <dirent.h>
#include <limits.h>
#include <sys/file.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii_case.h"
#include "os/hidden_draft.h"
#include "os/restore_text.h"
#include "os/vt_screen.h"

extern char** environ;

namespace tovan {

namespace {

// What an errno means in the program's terms. `missingIsDirectory` selects
// the meaning of a missing name: a missing file (53) or, when creating, a
// missing directory (76).
int OsErrorNumber(int error, bool missingIsDirectory) {
  switch (error) {
    case ENOENT:
      return missingIsDirectory ? kPathNotFound : kFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:
      return kPermissionDenied;
    case ENOMEM:
      return kOutOfMemory;
    default:  // EACCES, EPERM, EROFS, EISDIR, ENAMETOOLONG, EIO, ...
      return kPathFileAccessError;
  }
}

// The system's own words for an errno ("Input/output error"), as the
// failure report shows them after the file's name. The program never sets a
// locale, so the words are the C locale's, the same on every system.
std::string SystemText(int error) { return std::strerror(error); }

// Throws the program's error for an errno, with the system's words for it.
[[noreturn]] void FailForErrno(int error, bool missingIsDirectory, Where where) {
  FailWithReason(OsErrorNumber(error, missingIsDirectory), SystemText(error), where);
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The first entry of `dir` whose name matches `part` without regard to case,
// in the listing's order; empty when none does.
std::string FindIgnoringCase(const std::string& dir, const std::string& part) {
  std::string found;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (struct dirent* e = ::readdir(d)) {
      if (SameIgnoringAsciiCase(part, e->d_name)) {
        found = e->d_name;
        break;
      }
    }
    ::closedir(d);
  }
  return found;
}

// False only when no spelling of `part` in `dir` (named `prefix` in paths)
// exists, which it proves without reading the directory where that is
// cheaper. A name with k letters has 2^k spellings; in a large directory,
// such as a netmail directory with thousands of messages, looking each one up
// costs less than listing every entry (a lookup costs about as much as
// listing ten entries, and a directory entry takes some 24 bytes of the
// directory's size). A spelling found, or a lookup that fails for another
// reason than a missing name, leaves the answer to the listing, so the name
// a caller gets is always the listing's first match.
bool SomeSpellingMayExist(const std::string& dir, const std::string& prefix,
                          const std::string& part) {
  constexpr int kMaxLetters = 16;
  constexpr int64_t kEntriesPerLookup = 10;
  constexpr int64_t kBytesPerEntry = 24;
  std::vector<size_t> letters;
  for (size_t i = 0; i < part.size(); ++i) {
    if (AsciiLower(part[i]) != AsciiUpper(part[i])) letters.push_back(i);
  }
  if (letters.size() > kMaxLetters) return true;
  uint32_t spellings = uint32_t{1} << letters.size();
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
  int64_t entries = static_cast<int64_t>(st.st_size) / kBytesPerEntry;
  if (static_cast<int64_t>(spellings - 1) * kEntriesPerLookup > entries) return true;
  // Each bit of the mask turns one letter into its other case; mask 0, the
  // name as given, is known to be missing.
  std::string spelling = part;
  for (uint32_t mask = 1; mask < spellings; ++mask) {
    for (size_t bit = 0; bit < letters.size(); ++bit) {
      char c = part[letters[bit]];
      char other = AsciiLower(c) == c ? AsciiUpper(c) : AsciiLower(c);
      spelling[letters[bit]] = (mask >> bit & 1) ? other : c;
    }
    struct stat found;
    if (::lstat((prefix + spelling).c_str(), &found) == 0 || errno != ENOENT) return true;
  }
  return false;
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file whose permission bits allow nobody to write it is what DOS calls a
// read-only file: it is neither written nor deleted, also when running as
// root (which the permission bits alone would not stop).
bool IsReadOnlyFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

}  // namespace

namespace {

class PosixOs final : public Os {
 public:
  explicit PosixOs(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

  int64_t SteadyMilliseconds() override;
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

  ClockReading ReadClock() override;

  char PathSeparator() override;
  std::string ResolvePath(const std::string& path) override;
  bool SameEntryName(const std::string& a, const std::string& b) override;
  std::unique_ptr<DirectoryListing> ListDirectory(const std::string& directory) override;
  std::string CurrentDirectory() override;
  void CheckWritableDirectory(const std::string& directory, Where where) override;
  bool IsDirectory(const std::string& path) override;

  std::optional<FileStamp> StampOf(const std::string& path) override;
  std::unique_ptr<OsFile> Open(const std::string& path, OsOpenMode mode, Where where) override;
  void Remove(const std::string& path, Where where) override;
  void SyncDirectory(const std::string& directory, Where where) override;

  std::unique_ptr<OsDraft> OpenDraft(const std::string& prefix, Where where) override;

  std::unique_ptr<OsRunLock> TryLockRunFile(const std::string& path, Where where) override;

  const std::vector<std::string>& ProgramArguments() override { return arguments_; }
  const char* CommandFileExtension() override;
  bool CommandFileRunnable(const std::string& name) override;
  CommandOutcome RunCommand(const std::string& commandLine, Where where) override;

 private:
  std::vector<std::string> arguments_;
};

}  // namespace

// ---- Clock --------------------------------------------------------------

ClockReading PosixOs::ReadClock() {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  ::localtime_r(&now.tv_sec, &local);
  ClockReading r;
  r.year = local.tm_year + 1900;
  r.month = local.tm_mon + 1;
  r.day = local.tm_mday;
  r.hour = local.tm_hour;
  r.minute = local.tm_min;
  r.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
  r.hundredths = static_cast<int>(now.tv_nsec / 10000000);
  return r;
}

int64_t PosixOs::SteadyMilliseconds() {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// ---- Files and directories ----------------------------------------------

char PosixOs::PathSeparator() { return '/'; }

std::string PosixOs::ResolvePath(const std::string& path) {
  if (path.empty()) return path;
  // A path that exists as spelled is what matching each component would
  // give back unchanged: one look-up instead of one per component.
  if (PathExists(path)) return path;
  // The path is built up in one text, each component appended and looked up
  // in place, so a long path costs time in proportion to its length. Once a
  // component matches nothing, or the path has grown past what the system
  // can look up at all, the rest is appended as given.
  std::string resolved;
  resolved.reserve(path.size());
  size_t pos = 0;
  if (path[0] == '/') {
    resolved += '/';  // appended: g++ 12 at -O3 warns falsely on resolved = "/"
    pos = 1;
  }
  bool missing = false;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    const size_t prefixLength = resolved.size();
    resolved.append(path, pos, slash - pos);
    const size_t partLength = slash - pos;
    if (resolved.size() >= PATH_MAX) missing = true;
    bool lookUp = !missing && partLength > 0 &&
                  !(partLength == 1 && path[pos] == '.') &&
                  !(partLength == 2 && path[pos] == '.' && path[pos + 1] == '.');
    if (lookUp && !PathExists(resolved)) {
      std::string part = path.substr(pos, partLength);
      std::string prefix = resolved.substr(0, prefixLength);
      std::string dir = prefix.empty() ? "." : prefix;
      std::string found;
      if (SomeSpellingMayExist(dir, prefix, part)) found = FindIgnoringCase(dir, part);
      if (found.empty()) {
        missing = true;
      } else {
        resolved.replace(prefixLength, partLength, found);
      }
    }
    if (slash < path.size()) resolved += '/';
    pos = slash + 1;
  }
  return resolved;
}

bool PosixOs::SameEntryName(const std::string& a, const std::string& b) { return a == b; }

namespace {

// The buffer a listing reads its entries into: a megabyte, so that a netmail
// directory of 10,000 messages is read in one getdents64 call where
// readdir's 32 KiB buffer takes ten, and the numbering lists the directory
// before every message. Kept between listings (one is open at a time, nearly
// always), so that its pages are not mapped afresh for each.
constexpr size_t kListingBufferSize = size_t{1} << 20;
std::unique_ptr<char[]> spareListingBuffer;

// A directory read with getdents64; one that cannot be opened has no entries.
class PosixListing final : public DirectoryListing {
 public:
  explicit PosixListing(const std::string& directory)
      : fd_(::open(directory.empty() ? "." : directory.c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
        buffer_(std::move(spareListingBuffer)) {
    if (fd_ >= 0 && buffer_ == nullptr) buffer_.reset(new char[kListingBufferSize]);
  }
  ~PosixListing() override {
    if (fd_ >= 0) ::close(fd_);
    if (buffer_ != nullptr) spareListingBuffer = std::move(buffer_);
  }
  PosixListing(const PosixListing&) = delete;
  PosixListing& operator=(const PosixListing&) = delete;

  bool Next(DirEntry& entry) override;

 private:
  // The next entry of the buffer, read afresh when it is used up; null at
  // the end of the directory or when it cannot be read further.
  const struct dirent64* NextRecord();

  int fd_;
  std::unique_ptr<char[]> buffer_;
  size_t next_ = 0, filled_ = 0;
};

const struct dirent64* PosixListing::NextRecord() {
  if (next_ >= filled_) {
    if (fd_ < 0) return nullptr;
    ssize_t got;
    do {
      got = ::getdents64(fd_, buffer_.get(), kListingBufferSize);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return nullptr;
    next_ = 0;
    filled_ = static_cast<size_t>(got);
  }
  // The records are laid out by the kernel, each d_reclen long and aligned
  // for the structure.
  const auto* record = reinterpret_cast<const struct dirent64*>(buffer_.get() + next_);
  next_ += record->d_reclen;
  return record;
}

bool PosixListing::Next(DirEntry& entry) {
  while (const struct dirent64* e = NextRecord()) {
    const char* name = e->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    // The type comes with the entry on the common file systems; only where
    // it does not (or for a link, which counts as what it points to) is the
    // entry looked at.
    bool regular, other;
    if (e->d_type == DT_REG) {
      regular = true;
      other = false;
    } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      // A link that leads nowhere is neither.
      struct stat st;
      bool there = ::fstatat(fd_, name, &st, 0) == 0;
      regular = there && S_ISREG(st.st_mode);
      other = there && !regular;
    } else {
      regular = false;
      other = true;
    }
    entry.name.assign(name);
    entry.regular = regular;
    entry.other = other;
    entry.hidden = name[0] == '.';
    return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<DirectoryListing> PosixOs::ListDirectory(const std::string& directory) {
  return std::make_unique<PosixListing>(directory);
}

namespace {

// The answer of fdatasync or fsync: EINVAL and ENOTSUP come from file systems
// that have nothing to sync (or cannot), which leaves the file as the system
// keeps it; anything else is a write that did not reach the disk.
void CheckSync(int rc, int error, Where where) {
  if (rc == 0 || error == EINVAL || error == ENOTSUP || error == EROFS) return;
  FailForErrno(error, false, where);
}

// An open file, as its descriptor, closed when it goes.
class PosixFile final : public OsFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  int fd() const { return fd_; }

  size_t Read(char* buffer, size_t size, Where where) override;
  size_t ReadAt(int64_t offset, char* buffer, size_t size, Where where) override;
  void WriteAt(int64_t offset, const char* data, size_t size, Where where) override;
  int64_t Size(Where where) override;
  void Truncate(int64_t size, Where where) override;
  void SyncData(Where where) override;
  void Lock(Where where) override;
  void Unlock() override { ::flock(fd_, LOCK_UN); }

 private:
  int fd_;
};

size_t PosixFile::Read(char* buffer, size_t size, Where where) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) FailForErrno(errno, false, where);
  }
}

size_t PosixFile::ReadAt(int64_t offset, char* buffer, size_t size, Where where) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd_, buffer + done, size - done,
                        static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      FailForErrno(errno, false, where);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void PosixFile::WriteAt(int64_t offset, const char* data, size_t size, Where where) {
  while (size > 0) {
    ssize_t n = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      FailForErrno(errno, false, where);
    }
    if (n == 0) Fail(kDiskFull, where);
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
}

int64_t PosixFile::Size(Where where) {
  struct stat st;
  if (::fstat(fd_, &st) != 0) FailForErrno(errno, false, where);
  return static_cast<int64_t>(st.st_size);
}

void PosixFile::Truncate(int64_t size, Where where) {
  while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) FailForErrno(errno, false, where);
  }
}

void PosixFile::SyncData(Where where) {
  int rc;
  do {
    rc = ::fdatasync(fd_);
  } while (rc != 0 && errno == EINTR);
  CheckSync(rc, errno, where);
}

void PosixFile::Lock(Where where) {
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) FailForErrno(errno, false, where);
  }
}

}  // namespace

std::unique_ptr<OsFile> PosixOs::Open(const std::string& path, OsOpenMode mode, Where where) {
  // A file created new is made under exactly its name; only the directory
  // it goes into is matched without regard to case. (Matching a name that is
  // to be new would cost a search of the directory for nothing.) Every open
  // is non-blocking, so a FIFO under the name opens at once, to be refused
  // below, instead of waiting for a writer; on an ordinary file the flag
  // changes nothing.
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case OsOpenMode::kRead:
      flags |= O_RDONLY;
      break;
    case OsOpenMode::kReadWrite:
      flags |= O_RDWR | O_CREAT;
      break;
    case OsOpenMode::kCreateNew:
      flags |= O_RDWR | O_CREAT | O_EXCL;
      break;
  }
  int fd = -1;
  std::string resolved = path;
  if (mode != OsOpenMode::kCreateNew) {
    // The name as given first: when a file opens under it, every component
    // exists as spelled and is what matching would have found, so the
    // look-up of each component is saved. Only a name that does not open
    // so (another case, missing, refused) is matched and opened again.
    do {
      fd = ::open(path.c_str(), flags & ~O_CREAT);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) resolved = ResolvePath(path);
  } else if (size_t slash = path.find_last_of('/'); slash != std::string::npos) {
    resolved = ResolvePath(path.substr(0, slash + 1)) + path.substr(slash + 1);
  }
  while (fd < 0) {
    fd = ::open(resolved.c_str(), flags, 0666);
    if (fd >= 0 || errno != EINTR) break;
  }
  if (fd < 0) {
    int error = errno;
    // A directory opened for writing (EISDIR), a socket (ENXIO).
    if (error == EISDIR || error == ENXIO) Fail(kPathFileAccessError, NotRegularFileDetail(path), where);
    bool dirMissing = error == ENOENT && (mode != OsOpenMode::kRead ||
                                          !DirectoryExists(ParentOf(resolved)));
    FailForErrno(error, dirMissing, where);
  }
  // Only an ordinary file is one of the league's: a directory, a device
  // (whose reading might never end) or a FIFO is refused before any read.
  // A read-only file is not opened for writing, also by root, whom the
  // permission bits alone would let in.
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    FailForErrno(error, false, where);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    Fail(kPathFileAccessError, NotRegularFileDetail(path), where);
  }
  if (mode != OsOpenMode::kRead && (st.st_mode & 0222) == 0) {
    ::close(fd);
    FailWithReason(kPathFileAccessError, SystemText(EACCES), where);
  }
  return std::make_unique<PosixFile>(fd);
}

std::optional<FileStamp> PosixOs::StampOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  FileStamp stamp;
  stamp.size = static_cast<int64_t>(st.st_size);
  stamp.modifiedTicks =
      static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  struct tm local;
  ::localtime_r(&st.st_mtim.tv_sec, &local);
  stamp.modified.year = local.tm_year + 1900;
  stamp.modified.month = local.tm_mon + 1;
  stamp.modified.day = local.tm_mday;
  stamp.modified.hour = local.tm_hour;
  stamp.modified.minute = local.tm_min;
  stamp.modified.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  stamp.modified.hundredths = static_cast<int>(st.st_mtim.tv_nsec / 10000000);
  stamp.volume = static_cast<uint64_t>(st.st_dev);
  stamp.fileIndex = static_cast<uint64_t>(st.st_ino);
  return stamp;
}

void PosixOs::Remove(const std::string& path, Where where) {
  std::string resolved = ResolvePath(path);
  if (IsReadOnlyFile(resolved)) FailWithReason(kPathFileAccessError, SystemText(EACCES), where);
  if (::unlink(resolved.c_str()) != 0) FailForErrno(errno, false, where);
}

namespace {

// Gives the existing file `from` the further name `to`, failing (false)
// when `to` exists already; never replaces a file. Other failures throw.
bool LinkNoReplace(const std::string& from, const std::string& to, Where where) {
  if (::link(from.c_str(), to.c_str()) == 0) return true;
  int error = errno;
  if (error == EEXIST) return false;
  if (error == EPERM || error == EOPNOTSUPP || error == EMLINK) {
    // A file system without hard links: a rename that refuses to replace
    // gives the same guarantee (the temporary name is then gone).
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
      return true;
    error = errno;
    if (error == EEXIST) return false;
  }
  FailForErrno(error, true, where);
}

// A file without a name in the directory, or -1 where the file system cannot
// hold one.
int CreateUnnamed(const std::string& directory, Where where) {
  const char* dir = directory.empty() ? "." : directory.c_str();
  int fd;
  do {
    fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) return fd;
  // File systems without unnamed files answer EOPNOTSUPP (older kernels
  // EISDIR or EINVAL).
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return -1;
  FailForErrno(errno, true, where);
}

bool LinkUnnamed(int handle, const std::string& to, Where where) {
  // The AT_EMPTY_PATH form links the open file itself, without a path to
  // look up. Kernels before 6.10 allow it to privileged processes only and
  // answer others ENOENT; for them the name of the open file under /proc
  // links it (a missing directory of `to` is ENOENT there too).
  if (::linkat(handle, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0) return true;
  int error = errno;
  if (error == EEXIST) return false;
  if (error == ENOENT) {
    std::string self = "/proc/self/fd/" + std::to_string(handle);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return true;
    error = errno;
    if (error == EEXIST) return false;
  }
  FailForErrno(error, true, where);
}

// A file without a name in its directory, given one by linking the open
// file itself.
class PosixUnnamedDraft final : public OsDraft {
 public:
  explicit PosixUnnamedDraft(int fd) : file_(fd) {}

  OsFile& File() override { return file_; }
  bool Publish(const std::string& path, Where where) override {
    return LinkUnnamed(file_.fd(), path, where);
  }
  const std::string& HiddenPath() const override { return kNoName; }

 private:
  static inline const std::string kNoName;
  PosixFile file_;
};

// The hidden name's file, made in exactly the directory the prefix names,
// as the file without a name is: a directory of that name in another case
// is not this one.
std::unique_ptr<OsFile> CreateExactly(const std::string& path, Where where) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) FailForErrno(errno, true, where);
  return std::make_unique<PosixFile>(fd);
}

}  // namespace

// A file without a name where the file system can hold one, else one under
// a hidden name.
std::unique_ptr<OsDraft> PosixOs::OpenDraft(const std::string& prefix, Where where) {
  const int fd = CreateUnnamed(prefix, where);
  if (fd >= 0) return std::make_unique<PosixUnnamedDraft>(fd);
  return OpenHiddenDraft(*this, prefix, static_cast<long>(::getpid()), CreateExactly,
                         LinkNoReplace, where);
}

void PosixOs::SyncDirectory(const std::string& directory, Where where) {
  int fd;
  do {
    fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) FailForErrno(errno, true, where);
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  int error = errno;
  ::close(fd);
  CheckSync(rc, error, where);
}

std::string PosixOs::CurrentDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
}

void PosixOs::CheckWritableDirectory(const std::string& directory, Where where) {
  const char* dir = directory.empty() ? "." : directory.c_str();
  struct stat st;
  if (::stat(dir, &st) != 0) {
    // A name longer than any the system can look up names no directory.
    const int error = errno;
    FailWithReason(error == ENAMETOOLONG ? kPathNotFound : OsErrorNumber(error, true),
                   SystemText(error), where);
  }
  if (!S_ISDIR(st.st_mode)) FailWithReason(kPathFileAccessError, SystemText(ENOTDIR), where);
  if (::access(dir, W_OK | X_OK) != 0)
    FailWithReason(kPathFileAccessError, SystemText(errno), where);
}

bool PosixOs::IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- Locks --------------------------------------------------------------

namespace {

// The run's lock: removes its file, then lets the lock go with the
// descriptor.
class PosixRunLock final : public OsRunLock {
 public:
  PosixRunLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixRunLock() override {
    ::unlink(path_.c_str());
    ::close(fd_);
  }
  PosixRunLock(const PosixRunLock&) = delete;
  PosixRunLock& operator=(const PosixRunLock&) = delete;

 private:
  int fd_;
  std::string path_;
};

}  // namespace

std::unique_ptr<OsRunLock> PosixOs::TryLockRunFile(const std::string& path, Where where) {
  for (;;) {
    int fd;
    do {
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) FailForErrno(errno, true, where);
    int rc;
    do {
      rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) return nullptr;
      FailForErrno(error, false, where);
    }
    // The run that held the lock removes the file before it lets the lock
    // go; a lock won on that removed file would exclude nobody.
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      return std::make_unique<PosixRunLock>(fd, path);
    ::close(fd);
  }
}

// ---- Process ------------------------------------------------------------

namespace {
struct termios savedTerminal;
bool terminalSaved = false;
std::atomic<bool> inRunMode{false};
}  // namespace

namespace {

// Readies the process and gives the arguments after the program's name.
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

void LeaveRunModeForChild() {
  if (inRunMode && terminalSaved) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
}
void ResumeRunModeAfterChild();

}  // namespace

const char* PosixOs::CommandFileExtension() { return ""; }

bool PosixOs::CommandFileRunnable(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(name.c_str(), X_OK) == 0;
}

namespace {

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

// ---- Terminal -----------------------------------------------------------

namespace {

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

void ResumeRunModeAfterChild() {
  if (inRunMode) ApplyRunMode();
}

}  // namespace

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

std::unique_ptr<Os> MakeSystemOs(int argc, char** argv) {
  return std::make_unique<PosixOs>(StartProcess(argc, argv));
}

}  // namespace tovan
