// SPDX-License-Identifier: GPL-2.0-or-later
// PosixOs's names: the separator, a path matched component by component
// without regard to case (ResolvePath), names compared as spelled, the
// current directory.
#include "os/posix_os.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ascii_case.h"

namespace tovan::posix {

namespace {

bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The first entry of `dir` whose name matches `part` without regard to case,
// in the listing's order; empty when none does.
std::string FindIgnoringCase(const std::string& dir, const std::string& part) {
  std::string found;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (struct dirent* e = ::readdir(d)) {
      if (SameIgnoringAsciiCase(part, e->d_name)) {
        found = e->d_name;
        break;
      }
    }
    ::closedir(d);
  }
  return found;
}

// False only when no spelling of `part` in `dir` (named `prefix` in paths)
// exists, which it proves without reading the directory where that is
// cheaper. A name with k letters has 2^k spellings; in a large directory,
// such as a netmail directory with thousands of messages, looking each one up
// costs less than listing every entry (a lookup costs about as much as
// listing ten entries, and a directory entry takes some 24 bytes of the
// directory's size). A spelling found, or a lookup that fails for another
// reason than a missing name, leaves the answer to the listing, so the name
// a caller gets is always the listing's first match.
bool SomeSpellingMayExist(const std::string& dir, const std::string& prefix,
                          const std::string& part) {
  constexpr int kMaxLetters = 16;
  constexpr int64_t kEntriesPerLookup = 10;
  constexpr int64_t kBytesPerEntry = 24;
  std::vector<size_t> letters;
  for (size_t i = 0; i < part.size(); ++i) {
    if (AsciiLower(part[i]) != AsciiUpper(part[i])) letters.push_back(i);
  }
  if (letters.size() > kMaxLetters) return true;
  uint32_t spellings = uint32_t{1} << letters.size();
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
  int64_t entries = static_cast<int64_t>(st.st_size) / kBytesPerEntry;
  if (static_cast<int64_t>(spellings - 1) * kEntriesPerLookup > entries) return true;
  // Each bit of the mask turns one letter into its other case; mask 0, the
  // name as given, is known to be missing.
  std::string spelling = part;
  for (uint32_t mask = 1; mask < spellings; ++mask) {
    for (size_t bit = 0; bit < letters.size(); ++bit) {
      char c = part[letters[bit]];
      char other = AsciiLower(c) == c ? AsciiUpper(c) : AsciiLower(c);
      spelling[letters[bit]] = (mask >> bit & 1) ? other : c;
    }
    struct stat found;
    if (::lstat((prefix + spelling).c_str(), &found) == 0 || errno != ENOENT) return true;
  }
  return false;
}

}  // namespace

char PosixOs::PathSeparator() { return '/'; }

std::string PosixOs::ResolvePath(const std::string& path) {
  if (path.empty()) return path;
  // A path that exists as spelled is what matching each component would
  // give back unchanged: one look-up instead of one per component.
  if (PathExists(path)) return path;
  // The path is built up in one text, each component appended and looked up
  // in place, so a long path costs time in proportion to its length. Once a
  // component matches nothing, or the path has grown past what the system
  // can look up at all, the rest is appended as given.
  std::string resolved;
  resolved.reserve(path.size());
  size_t pos = 0;
  if (path[0] == '/') {
    resolved += '/';  // appended: g++ 12 at -O3 warns falsely on resolved = "/"
    pos = 1;
  }
  bool missing = false;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    const size_t prefixLength = resolved.size();
    resolved.append(path, pos, slash - pos);
    const size_t partLength = slash - pos;
    if (resolved.size() >= PATH_MAX) missing = true;
    bool lookUp = !missing && partLength > 0 &&
                  !(partLength == 1 && path[pos] == '.') &&
                  !(partLength == 2 && path[pos] == '.' && path[pos + 1] == '.');
    if (lookUp && !PathExists(resolved)) {
      std::string part = path.substr(pos, partLength);
      std::string prefix = resolved.substr(0, prefixLength);
      std::string dir = prefix.empty() ? "." : prefix;
      std::string found;
      if (SomeSpellingMayExist(dir, prefix, part)) found = FindIgnoringCase(dir, part);
      if (found.empty()) {
        missing = true;
      } else {
        resolved.replace(prefixLength, partLength, found);
      }
    }
    if (slash < path.size()) resolved += '/';
    pos = slash + 1;
  }
  return resolved;
}

bool PosixOs::SameEntryName(const std::string& a, const std::string& b) { return a == b; }

std::string PosixOs::CurrentDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace tovan::posix
