// SPDX-License-Identifier: GPL-2.0-or-later
// PosixOs's files: an open file (PosixFile), opening one, its stamp,
// removing it, the drafts (a file without a name where the file system can
// hold one, else under a hidden name) and a directory's sync and check.
#include "os/posix_os.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "os/hidden_draft.h"

namespace tovan::posix {

namespace {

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

bool PosixOs::IsDirectory(const std::string& path) {
  return DirectoryExists(path.empty() ? "." : path);
}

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

}  // namespace tovan::posix
