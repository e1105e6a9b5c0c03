// SPDX-License-Identifier: GPL-2.0-or-later
// PosixOs's directory listing.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "os/posix_os.h"

namespace tovan::posix {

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
    // The name stays in the buffer, which the next getdents64 call reuses.
    entry.name = std::string_view(name, std::strlen(name));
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

}  // namespace tovan::posix
