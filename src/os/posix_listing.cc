// PosixOs's directory listing.
#include "os/posix_os.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

namespace tovan::posix {

namespace {

// A directory read with readdir; one that cannot be opened has no entries.
class PosixListing final : public DirectoryListing {
 public:
  explicit PosixListing(const std::string& directory)
      : dir_(::opendir(directory.empty() ? "." : directory.c_str())) {}
  ~PosixListing() override {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  PosixListing(const PosixListing&) = delete;
  PosixListing& operator=(const PosixListing&) = delete;

  bool Next(DirEntry& entry) override;

 private:
  DIR* dir_;
};

bool PosixListing::Next(DirEntry& entry) {
  if (dir_ == nullptr) return false;
  DIR* d = dir_;
  while (struct dirent* e = ::readdir(d)) {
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
      bool there = ::fstatat(::dirfd(d), name, &st, 0) == 0;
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

}  // namespace tovan::posix
