// SPDX-License-Identifier: GPL-2.0-or-later
// Message numbers from a directory listing. The scan runs once per message
// over what may be a large directory, so it works on the listed names where
// the listing holds them: no per-entry stat, copy or, for ordinary names,
// allocation.
#include "netmail/message_number.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/number.h"
#include "files/files.h"
#include "os/os.h"

namespace tovan {

namespace {

// The byte offset of the replyTo word in a stored message, which a tosser's
// 1.msg uses to hold the number of the last message it exported.
constexpr int64_t kReplyToOffset = 184;
// Never more names are looked at than an eight-digit stem can number.
constexpr int64_t kMaxNamesExamined = 99999999;
constexpr int32_t kNoNumber = 0;

// True when the name ends in "." and `extension` (`length` letters), in any
// case: a length check and a look at the name's last bytes, for every name
// of the directory before every message. A byte with the case bit set
// equals a letter with it set only when it is that letter in either case.
bool HasMessageExtension(std::string_view name, const char* extension, size_t length) {
  constexpr char kCaseBit = 0x20;
  if (name.size() < length + 1) return false;
  const char* at = name.data() + name.size() - length;
  if (at[-1] != '.') return false;
  for (size_t i = 0; i < length; ++i)
    if ((at[i] | kCaseBit) != (extension[i] | kCaseBit)) return false;
  return true;
}

}  // namespace

// Plain digit stems, nearly every name in a mail directory, are read
// directly; anything else goes through the program's one text-to-number
// rule.
int32_t MessageNumberOf(std::string_view name) {
  constexpr size_t kDirectDigits = 15;  // exact in a double, below the 128-byte window
  // The digits from the start: a stem of digits alone ends at the "." right
  // after them, found without a search of the name.
  const char* const stem = name.data();
  const size_t limit = std::min(name.size(), kDirectDigits + 1);
  int64_t value = 0;
  size_t i = 0;
  for (; i < limit; ++i) {
    // Bytes below '0' wrap around to large numbers: one compare a byte.
    const unsigned byte = static_cast<unsigned char>(stem[i]);
    const unsigned digit = byte - unsigned{'0'};
    if (digit > 9) break;
    value = value * 10 + static_cast<int64_t>(digit);
  }
  if (i > 0 && i <= kDirectDigits && i < name.size() && stem[i] == '.')
    return value <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(value) : kNoNumber;
  size_t stemLength = name.find('.');
  double fullValue = TextToNumber(Text(name.substr(0, stemLength)));
  // Rounding to even sends 2147483647.5 up, out of range; such stems (only
  // exponent forms like 9E99 reach this far) are left out of the count.
  if (!(fullValue > 0 && fullValue < 2147483647.5)) return kNoNumber;
  return RoundToWhole32(fullValue);
}

namespace {

struct MessageScan {
  int32_t highest = 0;
  // An ordinary file named 1.<extension>, exactly (without regard to case
  // where the file system ignores it), as it is stored; empty when none.
  std::string markFileName;
};

MessageScan ScanMessages(Os& os, const Text& prefix) {
  std::unique_ptr<DirectoryListing> listing = os.ListDirectory(prefix);
  DirEntry entry;
  const char* extension = MessageExtension(os);
  const size_t extensionLength = std::char_traits<char>::length(extension);
  const std::string markName = std::string("1.") + extension;
  MessageScan scan;
  int64_t examined = 0;
  while (listing->Next(entry)) {
    if (!entry.regular || entry.hidden ||
        !HasMessageExtension(entry.name, extension, extensionLength))
      continue;
    int32_t number = MessageNumberOf(entry.name);
    scan.highest = std::max(scan.highest, number);
    // Only a stem of 1 can name the mark file, in whatever case.
    if (number == 1 && os.SameEntryName(std::string(entry.name), markName))
      scan.markFileName = entry.name;
    if (++examined >= kMaxNamesExamined) break;
  }
  return scan;
}

// The highwater mark a tosser keeps in 1.msg: its replyTo word, unsigned, as
// the tosser counts its messages. A file too short to hold it, or one that
// cannot be read, holds no mark.
int32_t ReadHighwaterMark(Os& os, const Text& path) {
  char word[2];
  size_t got = 0;
  try {
    FileHandle mark(os, path, OsOpenMode::kRead);
    got = mark.ReadAt(kReplyToOffset, word, sizeof word);
  } catch (const RunError&) {
  }
  if (got < sizeof word) return 0;
  return static_cast<unsigned char>(word[0]) | static_cast<unsigned char>(word[1]) << 8;
}

bool IsSeparator(Os& os, char c) { return c == os.PathSeparator() || c == '/'; }

}  // namespace

bool HasMessageExtension(Os& os, std::string_view name) {
  const char* extension = MessageExtension(os);
  return HasMessageExtension(name, extension, std::char_traits<char>::length(extension));
}

const char* MessageExtension(Os& os) {
  return os.SameEntryName("a", "A") ? "MSG" : "msg";
}

namespace {

// The mail directory without the separators it ends in, or nullopt for the
// root directory.
std::optional<Text> DirectoryWithoutEnd(Os& os, const Text& mailDirectory) {
  Text directory = mailDirectory;
  while (!directory.empty() && IsSeparator(os, directory.back())) directory.pop_back();
  if (directory.empty()) return std::nullopt;
  return directory;
}

}  // namespace

Text MessageDirectoryPrefix(Os& os, const Text& mailDirectory) {
  const std::optional<Text> directory = DirectoryWithoutEnd(os, mailDirectory);
  const char separator = os.PathSeparator();
  return directory ? os.ResolvePath(*directory) + separator : Text(1, separator);
}

Text MessageDirectoryPrefixAsGiven(Os& os, const Text& mailDirectory) {
  const std::optional<Text> directory = DirectoryWithoutEnd(os, mailDirectory);
  const char separator = os.PathSeparator();
  return directory ? *directory + separator : Text(1, separator);
}

int32_t NextMessageNumber(Os& os, const Text& prefix, Where where) {
  return InModule(kFidoModule, [&] {
    MessageScan scan = ScanMessages(os, prefix);
    int32_t highest = std::max(scan.highest, 1);
    if (!scan.markFileName.empty())
      highest = std::max(highest, ReadHighwaterMark(os, prefix + scan.markFileName));
    if (highest == std::numeric_limits<int32_t>::max()) Fail(kOverflow, where);
    return highest + 1;
  });
}

}  // namespace tovan
