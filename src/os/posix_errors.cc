// SPDX-License-Identifier: GPL-2.0-or-later
// PosixOs's words for the system's refusals: OsErrorNumber turns errno into
// the program's error numbers, SystemText gives the system's own words and
// FailForErrno raises both.
#include "os/posix_os.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace tovan::posix {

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

}  // namespace tovan::posix
