// SPDX-License-Identifier: GPL-2.0-or-later
// WindowsOs's files: an open file (WindowsFile), opening one, its stamp,
// removing it, the drafts (always under a hidden name, published by a hard
// link or a move that replaces nothing) and a directory's sync and check.
#include "os/windows_os.h"

#include <memory>
#include <optional>
#include <string>

#include "os/hidden_draft.h"

namespace tovan::windows {

namespace {

// A file whose read-only attribute is set is neither written nor deleted.
// The system refuses both itself; the check is made here as well because
// Wine, run as root, does not.
bool IsReadOnlyFile(const std::string& path) {
  DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
             FILE_ATTRIBUTE_READONLY;
}

// Reads and writes at an offset go through an OVERLAPPED offset, which on
// Windows also moves the handle's file pointer; this puts it back.
class KeepFilePointer {
 public:
  explicit KeepFilePointer(HANDLE h) : handle_(h) {
    LARGE_INTEGER zero{};
    kept_ = ::SetFilePointerEx(h, zero, &position_, FILE_CURRENT) != 0;
  }
  ~KeepFilePointer() {
    if (kept_) ::SetFilePointerEx(handle_, position_, nullptr, FILE_BEGIN);
  }
  KeepFilePointer(const KeepFilePointer&) = delete;
  KeepFilePointer& operator=(const KeepFilePointer&) = delete;

 private:
  HANDLE handle_;
  LARGE_INTEGER position_{};
  bool kept_;
};

OVERLAPPED AtOffset(int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return at;
}


// The answer of FlushFileBuffers: a handle or file system that has nothing
// to flush (or cannot) leaves the file as the system keeps it; anything else
// is a write that did not reach the disk.
void CheckSync(BOOL flushed, DWORD error, Where where) {
  if (flushed || error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED) return;
  FailForError(error, where);
}

// An open file, as its handle, closed when it goes.
class WindowsFile final : public OsFile {
 public:
  explicit WindowsFile(HANDLE h) : handle_(h) {}
  ~WindowsFile() override { ::CloseHandle(handle_); }
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;

  size_t Read(char* buffer, size_t size, Where where) override;
  size_t ReadAt(int64_t offset, char* buffer, size_t size, Where where) override;
  void WriteAt(int64_t offset, const char* data, size_t size, Where where) override;
  int64_t Size(Where where) override;
  void Truncate(int64_t size, Where where) override;
  void SyncData(Where where) override;
  void Lock(Where where) override;
  void Unlock() override;

 private:
  HANDLE handle_;
};

size_t WindowsFile::Read(char* buffer, size_t size, Where where) {
  DWORD n = 0;
  DWORD ask = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (!::ReadFile(handle_, buffer, ask, &n, nullptr)) {
    DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    FailForError(error, where);
  }
  return n;
}

size_t WindowsFile::ReadAt(int64_t offset, char* buffer, size_t size, Where where) {
  KeepFilePointer keep(handle_);
  size_t done = 0;
  while (done < size) {
    OVERLAPPED at = AtOffset(offset + static_cast<int64_t>(done));
    size_t left = size - done;
    DWORD ask = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD n = 0;
    if (!::ReadFile(handle_, buffer + done, ask, &n, &at)) {
      DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      FailForError(error, where);
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

void WindowsFile::WriteAt(int64_t offset, const char* data, size_t size, Where where) {
  KeepFilePointer keep(handle_);
  while (size > 0) {
    OVERLAPPED at = AtOffset(offset);
    DWORD ask = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD n = 0;
    if (!::WriteFile(handle_, data, ask, &n, &at)) FailForError(::GetLastError(), where);
    if (n == 0) Fail(kDiskFull, where);
    data += n;
    size -= n;
    offset += n;
  }
}

int64_t WindowsFile::Size(Where where) {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(handle_, &size)) FailForError(::GetLastError(), where);
  return static_cast<int64_t>(size.QuadPart);
}

void WindowsFile::Truncate(int64_t size, Where where) {
  // Set through the file's information, which leaves the file pointer alone.
  FILE_END_OF_FILE_INFO end;
  end.EndOfFile.QuadPart = size;
  if (!::SetFileInformationByHandle(handle_, FileEndOfFileInfo, &end, sizeof end))
    FailForError(::GetLastError(), where);
}

void WindowsFile::SyncData(Where where) {
  BOOL flushed = ::FlushFileBuffers(handle_);
  CheckSync(flushed, flushed ? ERROR_SUCCESS : ::GetLastError(), where);
}

void WindowsFile::Lock(Where where) {
  OVERLAPPED whole{};
  if (!::LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole))
    FailForError(::GetLastError(), where);
}

void WindowsFile::Unlock() {
  OVERLAPPED whole{};
  ::UnlockFileEx(handle_, 0, MAXDWORD, MAXDWORD, &whole);
}

// Opens the file as Os::Open does; a new file (kCreateNew) is made under
// exactly its name, which the system itself matches without regard to case.
std::unique_ptr<OsFile> OpenFile(const std::string& path, OsOpenMode mode, Where where) {
  DWORD access = GENERIC_READ, disposition = OPEN_EXISTING;
  switch (mode) {
    case OsOpenMode::kRead:
      break;
    case OsOpenMode::kReadWrite:
      access |= GENERIC_WRITE;
      disposition = OPEN_ALWAYS;
      break;
    case OsOpenMode::kCreateNew:
      access |= GENERIC_WRITE;
      disposition = CREATE_NEW;
      break;
  }
  // Deny none: other programs (a tosser, a second run) may read, write and
  // delete the file while it is open here, as DOS's shared opens allowed.
  HANDLE h = ::CreateFileW(Widen(path).c_str(), access,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    // A directory is refused by CreateFileW as access denied.
    DWORD attributes = error == ERROR_ACCESS_DENIED ? ::GetFileAttributesW(Widen(path).c_str())
                                                    : INVALID_FILE_ATTRIBUTES;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      Fail(kPathFileAccessError, NotRegularFileDetail(path), where);
    FailForError(error, where);
  }
  // A device (NUL, CON, COM1) answers to any name in any directory, and a
  // pipe is no file either: neither is one of the league's.
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    Fail(kPathFileAccessError, NotRegularFileDetail(path), where);
  }
  if (mode != OsOpenMode::kRead && IsReadOnlyFile(path)) {
    ::CloseHandle(h);
    FailWithReason(kPathFileAccessError, SystemText(ERROR_ACCESS_DENIED), where);
  }
  return std::make_unique<WindowsFile>(h);
}

}  // namespace

std::unique_ptr<OsFile> WindowsOs::Open(const std::string& path, OsOpenMode mode, Where where) {
  return OpenFile(path, mode, where);
}

std::optional<FileStamp> WindowsOs::StampOf(const std::string& path) {
  // Opened for its attributes only, sharing everything, so that a file
  // another program holds open is still looked at.
  HANDLE h = ::CreateFileW(Widen(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL got = ::GetFileInformationByHandle(h, &info);
  ::CloseHandle(h);
  if (!got || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;
  FileStamp stamp;
  stamp.size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) |
                                    info.nFileSizeLow);
  stamp.modifiedTicks =
      static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                           info.ftLastWriteTime.dwLowDateTime);
  SYSTEMTIME utc, local;
  if (::FileTimeToSystemTime(&info.ftLastWriteTime, &utc) &&
      ::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    stamp.modified.year = local.wYear;
    stamp.modified.month = local.wMonth;
    stamp.modified.day = local.wDay;
    stamp.modified.hour = local.wHour;
    stamp.modified.minute = local.wMinute;
    stamp.modified.second = local.wSecond > 59 ? 59 : local.wSecond;
    stamp.modified.hundredths = local.wMilliseconds / 10;
  }
  stamp.volume = info.dwVolumeSerialNumber;
  stamp.fileIndex = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return stamp;
}

void WindowsOs::Remove(const std::string& path, Where where) {
  if (IsReadOnlyFile(path))
    FailWithReason(kPathFileAccessError, SystemText(ERROR_ACCESS_DENIED), where);
  if (!::DeleteFileW(Widen(path).c_str())) FailForError(::GetLastError(), where);
}

namespace {

// Gives the existing file `from` the further name `to`, failing (false)
// when `to` exists already; never replaces a file. Other failures throw.
bool LinkNoReplace(const std::string& from, const std::string& to, Where where) {
  std::wstring source = Widen(from), target = Widen(to);
  if (::CreateHardLinkW(target.c_str(), source.c_str(), nullptr)) return true;
  DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
  if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
      error == ERROR_ACCESS_DENIED || error == ERROR_TOO_MANY_LINKS) {
    // FAT and many shares have no hard links: a move that refuses to replace
    // gives the same guarantee (the temporary name is then gone).
    if (::MoveFileExW(source.c_str(), target.c_str(), 0)) return true;
    error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
  }
  FailForError(error, where);
}

}  // namespace

// Windows has no file without a name in a directory: a draft always has a
// hidden one, removed once the message has its own.
std::unique_ptr<OsDraft> WindowsOs::OpenDraft(const std::string& prefix, Where where) {
  return OpenHiddenDraft(
      *this, prefix, static_cast<long>(::GetCurrentProcessId()),
      [](const std::string& path, Where at) { return OpenFile(path, OsOpenMode::kCreateNew, at); },
      LinkNoReplace, where);
}

void WindowsOs::SyncDirectory(const std::string& directory, Where where) {
  // Windows offers no portable way to flush a directory: NTFS keeps its
  // names in its journal, which makes a name durable by itself, and FAT and
  // shares cannot be asked. The directory is opened (a missing one is 76,
  // as on POSIX) and a flush is tried; a refusal, which is the usual answer
  // for a directory, is taken as the system's "nothing to do".
  HANDLE h = ::CreateFileW(Widen(directory.empty() ? "." : directory).c_str(),
                           GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      FailWithReason(kPathNotFound, SystemText(error), where);
    return;  // not to be opened for writing (rights, a share): nothing to flush
  }
  ::FlushFileBuffers(h);
  ::CloseHandle(h);
}

void WindowsOs::CheckWritableDirectory(const std::string& directory, Where where) {
  std::string dir = directory.empty() ? "." : directory;
  DWORD attributes = ::GetFileAttributesW(Widen(dir).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = ::GetLastError();
    FailWithReason(error == ERROR_FILE_NOT_FOUND ? kPathNotFound : OsErrorNumber(error),
                   SystemText(error), where);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    FailWithReason(kPathFileAccessError, SystemText(ERROR_DIRECTORY), where);
  // The directory's own read-only attribute says nothing about its files on
  // Windows: a file is made in it, and gone again when its handle closes.
  if (!IsSeparator(dir.back())) dir += '\\';
  dir += ".tovan-" + std::to_string(::GetCurrentProcessId()) + "-check.tmp";
  HANDLE h = ::CreateFileW(Widen(dir).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN |
                               FILE_FLAG_DELETE_ON_CLOSE,
                           nullptr);
  if (h == INVALID_HANDLE_VALUE)
    FailWithReason(kPathFileAccessError, SystemText(::GetLastError()), where);
  ::CloseHandle(h);
}

}  // namespace tovan::windows
