// SPDX-License-Identifier: GPL-2.0-or-later
// PosixOs's run lock: TOVAN.LCK locked whole with flock, removed and let go
// when the lock goes.
#include "os/posix_os.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <utility>

namespace tovan::posix {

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

}  // namespace tovan::posix
