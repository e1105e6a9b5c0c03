// SPDX-License-Identifier: GPL-2.0-or-later
// WindowsOs's names and directories: the separator, the stored spelling of a
// path (ResolvePath), names compared without regard to case, a directory's
// listing, the current directory.
#include "os/windows_os.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/ascii_case.h"

namespace tovan::windows {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

namespace {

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

struct DirectorySearch {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW data{};
  bool pending = false;  // `data` holds an entry not yet handed out
};

// The wide name in the OEM code page, written over `out` (whose storage is
// kept from name to name).
void NarrowInto(std::string& out, const wchar_t* text, size_t length) {
  out.clear();
  if (length == 0) return;
  int n = ::WideCharToMultiByte(CP_OEMCP, 0, text, static_cast<int>(length), nullptr, 0, nullptr,
                                nullptr);
  out.resize(static_cast<size_t>(n));
  ::WideCharToMultiByte(CP_OEMCP, 0, text, static_cast<int>(length), out.data(), n, nullptr,
                        nullptr);
}

}  // namespace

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
  std::string name_;         // the entry's name, converted; its storage reused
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
    NarrowInto(name_, name, std::wcslen(name));
    entry.name = name_;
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

std::string WindowsOs::CurrentDirectory() {
  DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return ".";
  std::wstring wide(size, L'\0');
  DWORD length = ::GetCurrentDirectoryW(size, wide.data());
  if (length == 0 || length >= size) return ".";
  return Narrow(wide.data(), length);
}

bool WindowsOs::IsDirectory(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Widen(path.empty() ? "." : path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace tovan::windows
