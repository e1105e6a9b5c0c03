// SPDX-License-Identifier: GPL-2.0-or-later
// WindowsOs's run lock: TOVAN.LCK opened sharing everything and locked
// whole with LockFileEx, removed and let go when the lock goes.
#include "os/windows_os.h"

#include <memory>
#include <string>
#include <utility>

namespace tovan::windows {

namespace {

// The run's lock: removes its file, then lets the lock go with the handle.
class WindowsRunLock final : public OsRunLock {
 public:
  WindowsRunLock(HANDLE h, std::wstring path) : handle_(h), path_(std::move(path)) {}
  ~WindowsRunLock() override {
    ::DeleteFileW(path_.c_str());
    ::CloseHandle(handle_);
  }
  WindowsRunLock(const WindowsRunLock&) = delete;
  WindowsRunLock& operator=(const WindowsRunLock&) = delete;

 private:
  HANDLE handle_;
  std::wstring path_;
};

}  // namespace

std::unique_ptr<OsRunLock> WindowsOs::TryLockRunFile(const std::string& path, Where where) {
  const std::wstring name = Widen(path);
  // A lock file its last holder has just removed refuses every open until
  // that holder's handle is closed (a moment later): the open is tried again.
  for (int attempt = 0;; ++attempt) {
    HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      DWORD error = ::GetLastError();
      if (error == ERROR_ACCESS_DENIED && attempt < 100) {
        ::Sleep(10);
        continue;
      }
      FailForError(error, where);
    }
    OVERLAPPED whole{};
    if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                      MAXDWORD, &whole)) {
      DWORD error = ::GetLastError();
      ::CloseHandle(h);
      if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return nullptr;
      FailForError(error, where);
    }
    FILE_STANDARD_INFO info{};
    if (::GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info) &&
        info.DeletePending) {
      ::CloseHandle(h);
      continue;
    }
    return std::make_unique<WindowsRunLock>(h, name);
  }
}

}  // namespace tovan::windows
