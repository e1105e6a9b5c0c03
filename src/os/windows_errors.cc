// SPDX-License-Identifier: GPL-2.0-or-later
// WindowsOs's words for the system's refusals: OsErrorNumber turns
// GetLastError into the program's error numbers, SystemText gives the
// system's own words and FailForError raises both. Texts cross to the system
// as UTF-16, converted from and to the OEM code page, the DOS character set
// of the league's files (Widen, Narrow).
#include "os/windows_os.h"

#include <string>

namespace tovan::windows {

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

}  // namespace tovan::windows
