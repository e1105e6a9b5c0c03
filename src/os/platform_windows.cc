// The system's Os on Windows, WindowsOs: clock, files and directories, the
// command interpreter (%COMSPEC%, cmd.exe) and the console. Kept in the order
// of os/os.h and platform_posix.cc; OsErrorNumber turns GetLastError into the
// program's error numbers, and FailForError adds the system's own words for
// it. Texts cross to the system as UTF-16, converted from and to the OEM code
// page, the DOS character set of the league's files.
#include "os/os.h"

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii_case.h"
#include "base/cp437.h"
#include "os/hidden_draft.h"

namespace tovan {

namespace {

// What a GetLastError code means in the program's terms.
int OsErrorNumber(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kTooManyFiles;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return kDiskFull;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kPermissionDenied;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return kOutOfMemory;
    default:  // ERROR_ACCESS_DENIED, ERROR_WRITE_PROTECT, ...
      return kPathFileAccessError;
  }
}

// The system's own words for a GetLastError code, in English and in the
// form strerror gives on POSIX: one line, no line end, no closing period
// ("Access is denied"). A code the system has no words for is named by its
// number.
std::string SystemText(DWORD error) {
  wchar_t* words = nullptr;
  const DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  // English where the system has it, else the system's own language.
  const DWORD languages[] = {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 0};
  DWORD length = 0;
  for (DWORD language : languages) {
    length = ::FormatMessageW(flags, nullptr, error, language, reinterpret_cast<LPWSTR>(&words),
                              0, nullptr);
    if (length != 0) break;
  }
  std::string text;
  for (DWORD i = 0; i < length; ++i) {
    const wchar_t c = words[i];
    // Line breaks inside a message become blanks; anything past ASCII a
    // question mark, as the DOS character set need not hold it.
    if (c == L'\r' || c == L'\n' || c == L'\t') {
      if (!text.empty() && text.back() != ' ') text += ' ';
    } else {
      text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
  }
  if (words != nullptr) ::LocalFree(words);
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
  if (text.empty()) text = "Windows error " + std::to_string(error);
  return text;
}

// Throws the program's error for a GetLastError code, with the system's
// words for it.
[[noreturn]] void FailForError(DWORD error, Where where) {
  FailWithReason(OsErrorNumber(error), SystemText(error), where);
}

// The program's texts are DOS bytes; the system's names are UTF-16. The OEM
// code page maps every byte, so a name survives the round trip.
std::wstring Widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  int n = ::MultiByteToWideChar(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()),
                                nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string Narrow(const wchar_t* text, size_t length) {
  if (length == 0) return std::string();
  int n = ::WideCharToMultiByte(CP_OEMCP, 0, text, static_cast<int>(length), nullptr, 0,
                                nullptr, nullptr);
  std::string narrow(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_OEMCP, 0, text, static_cast<int>(length), narrow.data(), n, nullptr,
                        nullptr);
  return narrow;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The length of the path's root, which names no entry of a directory: "C:"
// with or without a separator, "\\server\share\", or a leading separator.
size_t RootLength(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return path.size() > 2 && IsSeparator(path[2]) ? 3 : 2;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    size_t server = path.find_first_of("\\/", 2);
    if (server == std::string::npos) return path.size();
    size_t share = path.find_first_of("\\/", server + 1);
    return share == std::string::npos ? path.size() : share + 1;
  }
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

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

struct DirectorySearch {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW data{};
  bool pending = false;  // `data` holds an entry not yet handed out
};

class WindowsOs final : public Os {
 public:
  explicit WindowsOs(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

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

ClockReading WindowsOs::ReadClock() {
  SYSTEMTIME local;
  ::GetLocalTime(&local);
  ClockReading r;
  r.year = local.wYear;
  r.month = local.wMonth;
  r.day = local.wDay;
  r.hour = local.wHour;
  r.minute = local.wMinute;
  r.second = local.wSecond > 59 ? 59 : local.wSecond;
  r.hundredths = local.wMilliseconds / 10;
  return r;
}

int64_t WindowsOs::SteadyMilliseconds() { return static_cast<int64_t>(::GetTickCount64()); }

// ---- Files and directories ----------------------------------------------

char WindowsOs::PathSeparator() { return '\\'; }
std::string WindowsOs::ResolvePath(const std::string& path) {
  // The system matches names without regard to case itself; each existing
  // component is looked up once to learn its stored spelling. The root (a
  // drive, "\\server\share", a leading separator) stays as given. The path
  // is built up in one text, each component appended and looked up in place,
  // so a long path costs time in proportion to its length; once a component
  // matches nothing, or the path is longer than any the system looks up, the
  // rest is appended as given.
  constexpr size_t kLongestPath = 32767;
  size_t pos = RootLength(path);
  std::string resolved = path.substr(0, pos);
  resolved.reserve(path.size());
  bool missing = false;
  while (pos <= path.size()) {
    size_t separator = path.find_first_of("\\/", pos);
    if (separator == std::string::npos) separator = path.size();
    const size_t prefixLength = resolved.size();
    const size_t partLength = separator - pos;
    resolved.append(path, pos, partLength);
    if (resolved.size() > kLongestPath) missing = true;
    std::string_view part(path.data() + pos, partLength);
    if (!part.empty() && part != "." && part != ".." && !missing &&
        part.find_first_of("*?") == std::string_view::npos) {
      WIN32_FIND_DATAW found;
      HANDLE find = ::FindFirstFileExW(Widen(resolved).c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, 0);
      if (find == INVALID_HANDLE_VALUE) {
        missing = true;
      } else {
        resolved.replace(prefixLength, partLength,
                         Narrow(found.cFileName, std::wcslen(found.cFileName)));
        ::FindClose(find);
      }
    }
    if (separator < path.size()) resolved += path[separator];
    pos = separator + 1;
  }
  return resolved;
}

bool WindowsOs::SameEntryName(const std::string& a, const std::string& b) {
  return SameIgnoringAsciiCase(a, b);
}

namespace {

// A directory read with FindFirstFileExW and FindNextFileW; one that cannot
// be read has no entries.
class WindowsListing final : public DirectoryListing {
 public:
  explicit WindowsListing(const std::string& directory);
  ~WindowsListing() override;
  WindowsListing(const WindowsListing&) = delete;
  WindowsListing& operator=(const WindowsListing&) = delete;

  bool Next(DirEntry& entry) override;

 private:
  DirectorySearch* handle_;  // null for a directory that cannot be read
};

WindowsListing::WindowsListing(const std::string& directory) : handle_(nullptr) {
  std::string pattern = directory;
  if (!pattern.empty() && !IsSeparator(pattern.back())) pattern += '\\';
  pattern += '*';
  auto* search = new DirectorySearch;
  search->find = ::FindFirstFileExW(Widen(pattern).c_str(), FindExInfoBasic, &search->data,
                                    FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search->find == INVALID_HANDLE_VALUE) {
    delete search;
    return;
  }
  search->pending = true;
  handle_ = search;
}

WindowsListing::~WindowsListing() {
  if (handle_ == nullptr) return;
  DirectorySearch* search = handle_;
  ::FindClose(search->find);
  delete search;
}

bool WindowsListing::Next(DirEntry& entry) {
  if (handle_ == nullptr) return false;
  DirectorySearch* search = handle_;
  for (;;) {
    if (!search->pending && !::FindNextFileW(search->find, &search->data)) return false;
    search->pending = false;
    const wchar_t* name = search->data.cFileName;
    if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0))) continue;
    DWORD attributes = search->data.dwFileAttributes;
    entry.name = Narrow(name, std::wcslen(name));
    entry.regular = (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    entry.other = !entry.regular;
    entry.hidden = (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
    return true;
  }
}

}  // namespace

std::unique_ptr<DirectoryListing> WindowsOs::ListDirectory(const std::string& directory) {
  return std::make_unique<WindowsListing>(directory);
}

namespace {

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

std::string WindowsOs::CurrentDirectory() {
  DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return ".";
  std::wstring wide(size, L'\0');
  DWORD length = ::GetCurrentDirectoryW(size, wide.data());
  if (length == 0 || length >= size) return ".";
  return Narrow(wide.data(), length);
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

// ---- Locks --------------------------------------------------------------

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

// ---- Process ------------------------------------------------------------

namespace {
// The console as the run found it, restored on every way out.
struct ConsoleModes {
  DWORD input = 0, output = 0;
  bool inputSaved = false, outputSaved = false;
};
ConsoleModes savedModes;
std::atomic<bool> inRunMode{false};
}  // namespace

namespace {

// Readies the process and gives the arguments after the program's name.
std::vector<std::string> StartProcess(int argc, char** argv) {
  // The process's own arguments are read again as UTF-16: the C runtime's
  // narrow ones have lost what the ANSI code page cannot hold. Arguments set
  // by a test are taken as given.
  if (argv == __argv) {
    int count = 0;
    if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
      std::vector<std::string> arguments;
      for (int i = 1; i < count; ++i) arguments.push_back(Narrow(wide[i], std::wcslen(wide[i])));
      ::LocalFree(wide);
      return arguments;
    }
  }
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// The sysop's PATHEXT (the extensions cmd tries, in order) with .BAT and
// .CMD first, then .COM and .EXE, then the rest as it was.
std::wstring WrapperFirstPathExt(const std::wstring& given) {
  static const wchar_t* const kFirst[] = {L".BAT", L".CMD", L".COM", L".EXE"};
  std::wstring pathExt = L".BAT;.CMD;.COM;.EXE";
  size_t pos = 0;
  while (pos <= given.size()) {
    size_t end = given.find(L';', pos);
    if (end == std::wstring::npos) end = given.size();
    std::wstring ext = given.substr(pos, end - pos);
    bool known = false;
    for (const wchar_t* first : kFirst)
      known = known || ::CompareStringOrdinal(ext.c_str(), -1, first, -1, TRUE) == CSTR_EQUAL;
    if (!ext.empty() && !known) pathExt += L";" + ext;
    pos = end + 1;
  }
  return pathExt;
}

// The environment block for the child: this one, with PATHEXT putting .BAT
// and .CMD first, so that the sysop's mok.bat beside the game (which starts
// the DOS game in an emulator) is found before MOK.EXE, as the game directory
// comes first on the search path on POSIX. The block stays sorted by name,
// as Windows wants it.
std::wstring ChildEnvironment() {
  std::vector<std::wstring> variables;
  if (LPWCH env = ::GetEnvironmentStringsW()) {
    for (LPWCH e = env; *e != 0; e += std::wcslen(e) + 1) variables.emplace_back(e);
    ::FreeEnvironmentStringsW(env);
  }
  const std::wstring kName = L"PATHEXT";
  // Names compare without regard to case; "=C:"-style entries sort first.
  auto nameOrder = [&](const std::wstring& variable) {
    size_t equals = variable.find(L'=', 1);
    std::wstring name = variable.substr(0, equals);
    return ::CompareStringOrdinal(name.c_str(), -1, kName.c_str(), -1, TRUE);
  };
  std::wstring given;
  size_t at = variables.size();
  for (size_t i = 0; i < variables.size(); ++i) {
    int order = nameOrder(variables[i]);
    if (order == CSTR_EQUAL) {
      given = variables[i].substr(kName.size() + 1);
      variables.erase(variables.begin() + static_cast<std::ptrdiff_t>(i));
      at = i;
      break;
    }
    if (order == CSTR_GREATER_THAN && at == variables.size()) at = i;
  }
  variables.insert(variables.begin() + static_cast<std::ptrdiff_t>(at),
                   kName + L"=" + WrapperFirstPathExt(given));
  std::wstring block;
  for (const std::wstring& variable : variables) {
    block += variable;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

std::wstring CommandInterpreter() {
  wchar_t buffer[MAX_PATH];
  DWORD n = ::GetEnvironmentVariableW(L"COMSPEC", buffer, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return buffer;
  n = ::GetSystemDirectoryW(buffer, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return std::wstring(buffer) + L"\\cmd.exe";
  return L"cmd.exe";
}

// The exit code cmd gives a command it cannot find or start.
constexpr DWORD kCommandNotRun = 9009;

void LeaveRunModeForChild();
void ResumeRunModeAfterChild();

}  // namespace

const char* WindowsOs::CommandFileExtension() { return ".bat"; }

bool WindowsOs::CommandFileRunnable(const std::string& name) {
  DWORD attributes = ::GetFileAttributesW(Widen(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

namespace {

// An inheritable copy of one of the program's standard handles for the
// child, or null where there is none to copy (the child then has none).
HANDLE InheritableCopy(DWORD which) {
  HANDLE h = ::GetStdHandle(which), copy = nullptr;
  if (h == nullptr || h == INVALID_HANDLE_VALUE ||
      !::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

// A temporary file for a command's standard error, removed when closed;
// INVALID_HANDLE_VALUE where none can be made (the command then writes to
// the program's own).
HANDLE ErrorCaptureFile() {
  wchar_t directory[MAX_PATH + 1], name[MAX_PATH + 1];
  DWORD n = ::GetTempPathW(MAX_PATH + 1, directory);
  if (n == 0 || n > MAX_PATH || ::GetTempFileNameW(directory, L"tvn", 0, name) == 0)
    return INVALID_HANDLE_VALUE;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE h = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                           nullptr);
  if (h == INVALID_HANDLE_VALUE) ::DeleteFileW(name);
  return h;
}

void WriteAllFile(HANDLE h, const char* data, size_t size);

// What the command wrote to standard error, as it is, up to
// kKeptErrorBytes, into the outcome.
void KeepErrors(HANDLE h, CommandOutcome& outcome) {
  char buffer[4096];
  LARGE_INTEGER start{};
  ::SetFilePointerEx(h, start, nullptr, FILE_BEGIN);
  DWORD n = 0;
  while (outcome.errorText.size() < kKeptErrorBytes &&
         ::ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    outcome.errorText.append(buffer, n);
  }
}

}  // namespace

CommandOutcome WindowsOs::RunCommand(const std::string& commandLine, Where where) {
  std::wstring interpreter = CommandInterpreter();
  // cmd takes the rest of its command line after /C as the command, "NUL"
  // included; the current directory is searched before the PATH.
  std::wstring line = L"\"" + interpreter + L"\" /C " + Widen(commandLine);
  std::wstring environment = ChildEnvironment();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // The command's standard error goes into a file, read back once it has
  // finished; its first line says why a wrapper could not start the game.
  HANDLE errors = ErrorCaptureFile();
  HANDLE input = nullptr, output = nullptr;
  if (errors != INVALID_HANDLE_VALUE) {
    input = InheritableCopy(STD_INPUT_HANDLE);
    output = InheritableCopy(STD_OUTPUT_HANDLE);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = errors;
  }
  auto closeHandles = [&] {
    for (HANDLE h : {input, output})
      if (h != nullptr) ::CloseHandle(h);
  };
  PROCESS_INFORMATION process{};
  LeaveRunModeForChild();
  if (!::CreateProcessW(interpreter.c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup,
                        &process)) {
    DWORD error = ::GetLastError();
    ResumeRunModeAfterChild();
    closeHandles();
    if (errors != INVALID_HANDLE_VALUE) ::CloseHandle(errors);
    FailWithReason(error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY
                       ? kOutOfMemory
                       : kIllegalFunctionCall,
                   SystemText(error), where);
  }
  closeHandles();
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  ResumeRunModeAfterChild();
  CommandOutcome outcome;
  if (errors != INVALID_HANDLE_VALUE) {
    KeepErrors(errors, outcome);
    ::CloseHandle(errors);
  }
  // cmd's own word for a command it could not find or start (9009); every
  // other exit code is the command's business.
  outcome.status = static_cast<int>(exitCode);
  outcome.started = exitCode != kCommandNotRun;
  return outcome;
}

// ---- Terminal -----------------------------------------------------------

namespace {

HANDLE StdIn() { return ::GetStdHandle(STD_INPUT_HANDLE); }
HANDLE StdOut() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }

// A console answers GetConsoleMode; NUL, which GetFileType calls a character
// device too, does not.
bool IsConsole(HANDLE h) {
  DWORD mode;
  return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) != 0;
}

void WriteAllFile(HANDLE h, const char* data, size_t size) {
  while (size > 0) {
    DWORD ask = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
    DWORD n = 0;
    if (!::WriteFile(h, data, ask, &n, nullptr) || n == 0) return;
    data += n;
    size -= n;
  }
}

// Text for a file or pipe, as Windows programs write it: each line ended by
// CR LF. `afterCr` carries a CR that ended the last write over to the next.
void WriteTextFile(HANDLE h, const char* data, size_t size, bool& afterCr) {
  std::string text;
  text.reserve(size + size / 16);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n' && !afterCr) text += '\r';
    text += data[i];
    afterCr = data[i] == '\r';
  }
  WriteAllFile(h, text.data(), text.size());
}

void WriteConsoleText(HANDLE h, const wchar_t* text, size_t length) {
  while (length > 0) {
    DWORD ask = length > 0x4000 ? 0x4000 : static_cast<DWORD>(length);
    DWORD n = 0;
    if (!::WriteConsoleW(h, text, ask, &n, nullptr) || n == 0) return;
    text += n;
    length -= n;
  }
}

// What the program writes past the screen (plain lines, the usage text) is
// UTF-8.
std::wstring FromUtf8(const char* bytes, size_t size) {
  if (size == 0) return std::wstring();
  int n = ::MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(size), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(size), wide.data(), n);
  return wide;
}

// Standard output or error: UTF-16 on a console, CR LF text elsewhere.
// `afterCr` is the handle's own (see WriteTextFile).
void WriteToStandard(HANDLE h, const std::string& bytes, bool& afterCr) {
  if (!IsConsole(h)) {
    WriteTextFile(h, bytes.data(), bytes.size(), afterCr);
    return;
  }
  std::wstring text = FromUtf8(bytes.data(), bytes.size());
  WriteConsoleText(h, text.data(), text.size());
}

// ---- The screen, through the console's cell functions --------------------

// The console's text attribute as the run found it: what its own colours
// are, for the clear of a first draw and for what is printed after the run.
std::atomic<WORD> savedAttribute{7};
// The way out an interrupt takes with the screen: the last row used, or -1
// to leave the console as it is; whether it was drawn in colour.
std::atomic<int> wayOutRow{-1};
std::atomic<bool> wayOutColours{true};

// The screen's row 1 is the top row of the console's window, so a console
// with a longer buffer keeps what it showed above.
COORD ConsoleCell(const CONSOLE_SCREEN_BUFFER_INFO& info, int row, int column) {
  return COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(info.srWindow.Top + row - 1)};
}

// The PC colour pair is the console's attribute as it is: no table needed.
WORD AttributeOf(const Cell& cell) { return static_cast<WORD>((cell.bg << 4) | cell.fg); }

// Draws the run of changed cells that starts at `column` (itself changed)
// and, drawn in colour, shares the first cell's colours: one call for the
// characters, one for the colours. Gives the column after the run.
int WriteCellRun(HANDLE out, const CONSOLE_SCREEN_BUFFER_INFO& info, const ScreenFrame* before,
                 const ScreenFrame& after, bool colours, int row, int column) {
  const Cell& first = after.At(row, column);
  std::wstring text;
  int end = column;
  for (; end <= kScreenColumns && CellChanged(before, after, colours, row, end); ++end) {
    const Cell& cell = after.At(row, end);
    if (colours && (cell.fg != first.fg || cell.bg != first.bg)) break;
    text += static_cast<wchar_t>(Cp437Glyph(cell.ch));
  }
  COORD at = ConsoleCell(info, row, column);
  DWORD n;
  DWORD length = static_cast<DWORD>(text.size());
  ::WriteConsoleOutputCharacterW(out, text.data(), length, at, &n);
  if (colours) {
    std::vector<WORD> attributes(text.size(), AttributeOf(first));
    ::WriteConsoleOutputAttribute(out, attributes.data(), length, at, &n);
  }
  return end;
}

// Blanks the window's rows in the console's own colours (with colours) or
// in those in force (without), as a VT terminal clears.
void ClearWindow(HANDLE out, const CONSOLE_SCREEN_BUFFER_INFO& info, bool colours) {
  SHORT top = info.srWindow.Top;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) *
                static_cast<DWORD>(info.srWindow.Bottom - top + 1);
  COORD origin = {0, top};
  DWORD n;
  ::FillConsoleOutputCharacterW(out, L' ', cells, origin, &n);
  ::FillConsoleOutputAttribute(out, colours ? savedAttribute.load() : info.wAttributes, cells,
                               origin, &n);
}

void LeaveOnConsole(int lastRowUsed, bool colours) {
  HANDLE out = StdOut();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(out, &info)) return;
  // Cells are written with their colours, never through the console's
  // attribute in force; it is set back all the same, in case something
  // printed with it.
  if (colours) ::SetConsoleTextAttribute(out, savedAttribute.load());
  ::SetConsoleCursorPosition(out, ConsoleCell(info, lastRowUsed == 0 ? 1 : lastRowUsed, 1));
  // A line end from the last row used: the row below, or the console
  // scrolls when that row is its last.
  if (lastRowUsed > 0) WriteConsoleText(out, L"\r\n", 2);
}

void RestoreConsoleModes() {
  if (savedModes.inputSaved) ::SetConsoleMode(StdIn(), savedModes.input);
  if (savedModes.outputSaved) ::SetConsoleMode(StdOut(), savedModes.output);
}

void ApplyRunMode() {
  // Keys one at a time without echo; Ctrl-C still reaches the handler.
  if (savedModes.inputSaved)
    ::SetConsoleMode(StdIn(), (savedModes.input & ~static_cast<DWORD>(ENABLE_LINE_INPUT |
                                                                        ENABLE_ECHO_INPUT)) |
                                  ENABLE_PROCESSED_INPUT);
  if (savedModes.outputSaved)
    ::SetConsoleMode(StdOut(), savedModes.output | ENABLE_PROCESSED_OUTPUT);
}

// What every unplanned way out does first: the screen's way out
// (SetScreenWayOut), then the console's own modes.
void RestoreOnTheWayOut() {
  int row = wayOutRow.load();
  if (row >= 0) LeaveOnConsole(row, wayOutColours.load());
  RestoreConsoleModes();
}

// Ctrl-C, Ctrl-Break and closing the window end the run as the system's own
// handler would, with the exit code that says so (Wine's handler would give
// 0, which a script takes for a run that did its work).
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
    return FALSE;
  RestoreOnTheWayOut();
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

// A key worth waiting for: a key pressed, not a lone Shift, Ctrl, Alt or a
// lock key.
bool IsKeyPress(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
  switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return false;
    default:
      return true;
  }
}

// Drops the console's events up to the first key press; true when one waits.
bool KeyPressWaiting(HANDLE in) {
  for (;;) {
    INPUT_RECORD record;
    DWORD n = 0;
    if (!::PeekConsoleInputW(in, &record, 1, &n)) return true;  // broken: ready
    if (n == 0) return false;
    if (IsKeyPress(record)) return true;
    ::ReadConsoleInputW(in, &record, 1, &n);
  }
}

// The child runs on the console as the run found it.
void LeaveRunModeForChild() {
  if (inRunMode) RestoreConsoleModes();
}

void ResumeRunModeAfterChild() {
  if (inRunMode) ApplyRunMode();
}

// An abort (a fault of the program) restores the console too; the C
// runtime then ends the program as it would have.
void OnAbort(int) { RestoreOnTheWayOut(); }

}  // namespace

bool WindowsOs::StdinIsTerminal() { return IsConsole(StdIn()); }
bool WindowsOs::StdoutIsTerminal() { return IsConsole(StdOut()); }

// A console takes the screen by its modes alone; TERM means nothing to it.
bool WindowsOs::StdoutTakesScreen() { return StdoutIsTerminal(); }

bool WindowsOs::ColoursWanted() {
  wchar_t first[2];
  // The length of a value that does not fit, or of one that does; 0 when the
  // variable is unset or empty.
  return ::GetEnvironmentVariableW(L"NO_COLOR", first, 2) == 0;
}

void WindowsOs::TerminalEnterRunMode() {
  if (inRunMode) return;
  savedModes.inputSaved = ::GetConsoleMode(StdIn(), &savedModes.input) != 0;
  savedModes.outputSaved = ::GetConsoleMode(StdOut(), &savedModes.output) != 0;
  inRunMode = true;
  ApplyRunMode();
  // A look at the input buffer, which takes nothing from it: Wine's console
  // on a Unix terminal leaves the terminal echoing typed keys by itself until
  // the first time input is looked at, and an echo it does not know of puts
  // every later row out of place.
  if (savedModes.inputSaved) {
    INPUT_RECORD record;
    DWORD n = 0;
    ::PeekConsoleInputW(StdIn(), &record, 1, &n);
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (::GetConsoleScreenBufferInfo(StdOut(), &info)) savedAttribute = info.wAttributes;
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  std::signal(SIGABRT, OnAbort);
}

void WindowsOs::TerminalRestore() {
  if (!inRunMode) return;
  inRunMode = false;
  RestoreConsoleModes();
  ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  std::signal(SIGABRT, SIG_DFL);
}

void WindowsOs::ShowScreen(const ScreenFrame* before, const ScreenFrame& after, bool colours) {
  HANDLE out = StdOut();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(out, &info)) return;
  if (before == nullptr) ClearWindow(out, info, colours);
  bool drew = false;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns;) {
      if (!CellChanged(before, after, colours, row, column)) {
        ++column;
        continue;
      }
      column = WriteCellRun(out, info, before, after, colours, row, column);
      drew = true;
    }
  }
  // Writing cells leaves the cursor alone: it is put where the screen has it.
  if (CursorToPlace(before, after, drew))
    ::SetConsoleCursorPosition(out, ConsoleCell(info, after.cursorRow, after.cursorColumn));
}

void WindowsOs::LeaveScreen(const ScreenLeave& leave) { LeaveOnConsole(leave.lastRowUsed, leave.colours); }

void WindowsOs::SetScreenWayOut(const std::optional<ScreenLeave>& leave) {
  if (leave) wayOutColours = leave->colours;
  wayOutRow = leave ? leave->lastRowUsed : -1;
}

void WindowsOs::WriteOut(const std::string& bytes) {
  static bool afterCr = false;
  WriteToStandard(StdOut(), bytes, afterCr);
}

void WindowsOs::WriteErr(const std::string& bytes) {
  static bool afterCr = false;
  WriteToStandard(::GetStdHandle(STD_ERROR_HANDLE), bytes, afterCr);
}

bool WindowsOs::InputReady(int milliseconds) {
  HANDLE in = StdIn();
  if (in == nullptr || in == INVALID_HANDLE_VALUE) return true;  // closed: its end
  int64_t deadline = SteadyMilliseconds() + (milliseconds < 0 ? 0 : milliseconds);
  if (IsConsole(in)) {
    for (;;) {
      if (KeyPressWaiting(in)) return true;
      int64_t left = deadline - SteadyMilliseconds();
      if (left <= 0) return false;
      ::WaitForSingleObject(in, static_cast<DWORD>(left));
    }
  }
  if (::GetFileType(in) != FILE_TYPE_PIPE) return true;  // a file or NUL: at once
  // A pipe cannot be waited on: it is looked at until data or its end comes.
  for (;;) {
    DWORD available = 0;
    if (!::PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) return true;  // closed
    if (available > 0) return true;
    int64_t left = deadline - SteadyMilliseconds();
    if (left <= 0) return false;
    ::Sleep(left < 10 ? static_cast<DWORD>(left) : 10);
  }
}

int WindowsOs::ReadInputByte() {
  HANDLE in = StdIn();
  if (in == nullptr || in == INVALID_HANDLE_VALUE) return -1;
  if (IsConsole(in)) {
    // One key press, as the byte it types: its character where it is one
    // byte of the DOS character set, else 0 (arrows, function keys).
    for (;;) {
      INPUT_RECORD record;
      DWORD n = 0;
      if (!::ReadConsoleInputW(in, &record, 1, &n) || n == 0) return -1;
      if (!IsKeyPress(record)) continue;
      wchar_t ch = record.Event.KeyEvent.uChar.UnicodeChar;
      return ch < 0x80 ? static_cast<int>(ch) : 0;
    }
  }
  unsigned char c;
  DWORD n = 0;
  if (!::ReadFile(in, &c, 1, &n, nullptr) || n == 0) return -1;
  return c;
}

void WindowsOs::DiscardTypeAhead() {
  HANDLE in = StdIn();
  if (IsConsole(in)) ::FlushConsoleInputBuffer(in);
}

std::unique_ptr<Os> MakeSystemOs(int argc, char** argv) {
  return std::make_unique<WindowsOs>(StartProcess(argc, argv));
}

}  // namespace tovan
