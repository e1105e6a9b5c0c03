// SPDX-License-Identifier: GPL-2.0-or-later
// The file objects and the file lookups by name, on top of the Os.
#include "files/files.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii_case.h"
#include "base/cp437.h"
#include "os/os.h"

namespace tovan {

namespace {

constexpr char kCarriageReturn = '\x0D';
constexpr char kLineFeed = '\x0A';
constexpr char kNul = '\x00';
constexpr char kCtrlZ = '\x1A';
// A UTF-8 byte-order mark, as Windows editors put at the start of a file.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool StartsWithByteOrderMark(const char* data, size_t size) {
  return size >= 3 && std::equal(kByteOrderMark, kByteOrderMark + 3, data);
}

// The append position looks for a Ctrl-Z among this many last bytes only,
// as the old editors left one (or a padding run of them) at the end.
constexpr size_t kCtrlZWindow = 128;
constexpr size_t kReadChunk = size_t{64} * 1024;

// The bytes that ReadLine treats apart from the text: the line ends, the
// NUL it drops and the Ctrl-Z that ends the file.
bool IsLineControl(char c) {
  return c == kCarriageReturn || c == kLineFeed || c == kNul || c == kCtrlZ;
}

}  // namespace

namespace {

// Eight bytes are looked at together: a word without a byte below 1Bh (the
// highest of the four) holds none of them, and only a word with such a byte
// (a tab, say) is looked at byte by byte. With kAndHighBytes a byte above
// 7Fh stops the search too, at no cost to a word of ASCII.
template <bool kAndHighBytes>
size_t FindLineControlOr(const char* data, size_t from, size_t to) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  auto stops = [](char c) {
    return IsLineControl(c) || (kAndHighBytes && static_cast<unsigned char>(c) > 0x7F);
  };
  size_t at = from;
  while (to - at >= sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, data + at, sizeof word);
    // Sets a high bit for a byte below 1Bh (and maybe for others beside it),
    // or with kAndHighBytes for a byte above 7Fh: a word with none is passed
    // over whole.
    const uint64_t below = (word - kOnes * static_cast<uint64_t>(kCtrlZ + 1)) & ~word;
    if constexpr (kAndHighBytes && std::endian::native == std::endian::little) {
      // The lowest bit set is the first byte below 1Bh or above 7Fh exactly
      // (a borrow marks only bytes above a byte below 1Bh): that byte stops
      // the search or, a tab say, is passed over.
      const uint64_t marked = (below | word) & kHighBits;
      if (marked == 0) {
        at += sizeof(uint64_t);
        continue;
      }
      at += static_cast<size_t>(std::countr_zero(marked)) / 8;
      if (stops(data[at])) return at;
      ++at;
    } else if ((below & kHighBits) != 0 || (kAndHighBytes && (word & kHighBits) != 0)) {
      for (size_t end = at + sizeof(uint64_t); at < end; ++at)
        if (stops(data[at])) return at;
    } else {
      at += sizeof(uint64_t);
    }
  }
  while (at < to && !stops(data[at])) ++at;
  return at;
}

}  // namespace

size_t FindLineControl(const char* data, size_t from, size_t to) {
  return FindLineControlOr<false>(data, from, to);
}

namespace {

// The offset at which an append open puts its position: the file's end,
// unless a Ctrl-Z lies in the last 128 bytes (the only ones read), in which
// case the earliest such mark. `sizeSeen`, when given, gets the file's length.
int64_t AppendOffset(OsFile& file, Where where, int64_t* sizeSeen = nullptr) {
  // Only the last bytes can hold the mark, so only they are read: the log
  // grows with every run, and AppendLineAndSync finds its end this way for every
  // line.
  int64_t size = file.Size(where);
  if (sizeSeen != nullptr) *sizeSeen = size;
  const int64_t window = static_cast<int64_t>(kCtrlZWindow);
  int64_t start = size > window ? size - window : 0;
  std::string tail(static_cast<size_t>(size - start), '\0');
  tail.resize(file.ReadAt(start, tail.data(), tail.size(), where));
  size_t at = tail.find(kCtrlZ);
  if (at == std::string::npos) return start + static_cast<int64_t>(tail.size());
  return start + static_cast<int64_t>(at);
}

// A name cut at its last separator: the directory to list ("" for the
// current one), the prefix that names an entry in it, and the bare name.
struct SplitName {
  std::string directory;
  std::string prefix;
  Text bareName;
};

SplitName Split(Os& os, const Text& name) {
  SplitName split;
  // "/" separates components everywhere, the system's own separator too.
  size_t cut = name.find_last_of(std::string{'/', os.PathSeparator()});
  if (cut == Text::npos) {
    split.bareName = name;
    return split;
  }
  split.bareName = name.substr(cut + 1);
  // "dir/name" lists "dir"; the root keeps its one separator.
  split.directory = os.ResolvePath(cut == 0 ? name.substr(0, 1) : name.substr(0, cut));
  split.prefix = split.directory;
  if (split.prefix.empty() ||
      (split.prefix.back() != os.PathSeparator() && split.prefix.back() != '/')) {
    split.prefix += os.PathSeparator();
  }
  return split;
}

// What the name's directory holds under its bare name in any case, hidden
// entries passed over: an ordinary file (the look stops at the first), or
// only something else (a directory, a device, a FIFO, a socket).
struct NameFound {
  bool regular = false;
  bool other = false;
};

NameFound LookUpName(Os& os, const SplitName& split) {
  std::unique_ptr<DirectoryListing> listing = os.ListDirectory(split.directory);
  DirEntry entry;
  NameFound found;
  while (!found.regular && listing->Next(entry)) {
    if (entry.hidden || !SameIgnoringAsciiCase(split.bareName, entry.name)) continue;
    found.regular = entry.regular;
    found.other = found.other || entry.other;
  }
  return found;
}

// The ordinary, not hidden files of the name's directory that bear its bare
// name in any case, in the system's order.
std::vector<Text> FilesNamed(Os& os, const SplitName& split) {
  std::unique_ptr<DirectoryListing> listing = os.ListDirectory(split.directory);
  DirEntry entry;
  std::vector<Text> names;
  while (listing->Next(entry)) {
    if (entry.regular && !entry.hidden && SameIgnoringAsciiCase(split.bareName, entry.name)) {
      names.emplace_back(entry.name);
    }
  }
  return names;
}

}  // namespace

FileHandle::FileHandle(Os& os, const Text& name, OsOpenMode mode, Where where)
    : name_(name), file_(InFile(name, [&] { return os.Open(name, mode, where); })) {}

size_t FileHandle::Read(char* buffer, size_t size, Where where) {
  return InFile(name_, [&] { return file_->Read(buffer, size, where); });
}

size_t FileHandle::ReadAt(int64_t offset, char* buffer, size_t size, Where where) {
  return InFile(name_, [&] { return file_->ReadAt(offset, buffer, size, where); });
}

FileLock::FileLock(const FileHandle& file, Where where) : file_(file.file()) {
  InFile(file.name(), [&] { file_.Lock(where); });
}

FileLock::~FileLock() { file_.Unlock(); }

ReadingFile::ReadingFile(Os& os, const Text& name, Where where)
    : file_(os, name, OsOpenMode::kRead, where) {
  InFile(name, [&] { SkipByteOrderMark(where); });
}

ReadingFile::ReadingFile(Os& os, const Text& name, TextCoding coding, Where where)
    : file_(os, name, OsOpenMode::kRead, where) {
  InFile(name, [&] {
    if (coding == TextCoding::kCodePage437) ReadWhole(where);
    SkipByteOrderMark(where);
  });
}

// The whole file into the buffer, grown as it needs. A read that gives less
// than it was asked for is the end (Os::Read of an ordinary file).
void ReadingFile::ReadWhole(Where where) {
  size_t capacity = kReadChunk;
  buffer_.reset(new char[capacity]);
  for (;;) {
    filled_ += file_.file().Read(buffer_.get() + filled_, capacity - filled_, where);
    if (filled_ < capacity) break;
    std::unique_ptr<char[]> grown(new char[capacity * 2]);
    std::memcpy(grown.get(), buffer_.get(), filled_);
    buffer_ = std::move(grown);
    capacity *= 2;
  }
  codingOpen_ = true;
}

// Settles the coding of a file read whole, at its first byte above 7Fh (or
// at its end): the whole text is turned into code page 437 when it is UTF-8.
// Every byte before that one is ASCII and stays where it is.
void ReadingFile::SettleCoding() {
  codingOpen_ = false;
  char* data = buffer_.get();
  const size_t start = StartsWithByteOrderMark(data, filled_) ? 3 : 0;
  // Nothing after a Ctrl-Z is read: it is no part of the text.
  const char* mark = static_cast<const char*>(std::memchr(data + start, kCtrlZ, filled_ - start));
  const size_t textEnd = mark != nullptr ? static_cast<size_t>(mark - data) : filled_;
  const size_t converted = start + Utf8ToCp437InPlace(data + start, textEnd - start, unmapped_);
  if (converted == textEnd) return;
  filled_ = converted;
  if (mark != nullptr) data[filled_++] = kCtrlZ;
}

// The first line control in the buffer from `from` on, as FindLineControl
// finds it; while the coding is open, a byte above 7Fh met first settles it.
size_t ReadingFile::LineControlFrom(size_t from) {
  const char* data = buffer_.get();
  if (!codingOpen_) return FindLineControl(data, from, filled_);
  const size_t at = FindLineControlOr<true>(data, from, filled_);
  if (at == filled_ || static_cast<unsigned char>(data[at]) <= 0x7F) return at;
  SettleCoding();
  return FindLineControl(data, from, filled_);
}

const std::vector<UnmappedCharacter>& ReadingFile::Unmapped() {
  if (codingOpen_) SettleCoding();
  return unmapped_;
}

// The next byte without consuming it; -1 when the file has no byte left. A
// Ctrl-Z counts as the end and is never passed: the position stays on it,
// so every later read finds the end again.
int ReadingFile::PeekByte(Where where) {
  if (next_ == filled_) {
    if (!buffer_) buffer_.reset(new char[kReadChunk]);
    size_t got = file_.file().Read(buffer_.get(), kReadChunk, where);
    bufferStart_ += static_cast<int64_t>(filled_);
    filled_ = got;
    codingOpen_ = false;  // what a file read whole gets later was never looked at
    next_ = 0;
    if (filled_ == 0) return -1;
  }
  char c = buffer_[next_];
  if (c == kCtrlZ) return -1;
  return static_cast<unsigned char>(c);
}

// A UTF-8 byte-order mark (EF BB BF), as Windows editors put at the start of
// a text file, is no part of the first line: reading starts behind it.
void ReadingFile::SkipByteOrderMark(Where where) {
  PeekByte(where);  // fills the buffer
  if (StartsWithByteOrderMark(buffer_.get(), filled_)) next_ = 3;
}

// The line at the position of a file that has a byte left, into `line`.
void ReadingFile::TakeLine(Text& line, Where where) {
  line.clear();
  for (;;) {
    // The run of ordinary bytes ahead in the buffer is taken in one piece;
    // only the bytes below need a look of their own.
    size_t run = LineControlFrom(next_);
    line.append(buffer_.get() + next_, run - next_);
    next_ = run;
    int c = PeekByte(where);
    if (c < 0) break;
    ++next_;
    // A line ends at CR, at LF, or at the pair CR LF, so a file saved by a
    // DOS, a Unix or an old Mac editor reads as the same lines.
    if (c == kCarriageReturn) {
      if (PeekByte(where) == kLineFeed) ++next_;
      break;
    }
    if (c == kLineFeed) break;
    if (c == kNul) continue;
    line += static_cast<char>(c);
  }
}

// The line at the position of a file that has a byte left, as a view of the
// buffer when the line ends within it and drops no byte (nearly every
// line), else copied by TakeLine into lineCopy_. The line end is taken in
// the buffer only when the byte after a CR is there too.
std::string_view ReadingFile::TakeLineInPlace(Where where) {
  const char* data = buffer_.get();
  const size_t start = next_;
  const size_t at = LineControlFrom(start);
  if (at < filled_) {
    const std::string_view line(data + start, at - start);
    switch (data[at]) {
      case kLineFeed:
        next_ = at + 1;
        return line;
      case kCarriageReturn:
        if (at + 1 == filled_) break;
        next_ = at + (data[at + 1] == kLineFeed ? 2 : 1);
        return line;
      case kCtrlZ:
        next_ = at;  // the end stays on the mark
        return line;
      default:
        break;
    }
  }
  TakeLine(lineCopy_, where);
  return lineCopy_;
}
Text ReadingFile::ReadLine(Where where) {
  return InFile(name(), [&] {
    if (PeekByte(where) < 0) Fail(kInputPastEndOfFile, where);
    Text line;
    TakeLine(line, where);
    return line;
  });
}

bool ReadingFile::ReadNextLine(Text& line, Where where) {
  return InFile(name(), [&] {
    if (PeekByte(where) < 0) {
      line.clear();
      return false;
    }
    TakeLine(line, where);
    return true;
  });
}

bool ReadingFile::ReadNextLineInPlace(std::string_view& line, Where where) {
  return InFile(name(), [&] {
    if (PeekByte(where) < 0) {
      line = std::string_view();
      return false;
    }
    line = TakeLineInPlace(where);
    return true;
  });
}

bool ReadingFile::AtEndOfFile(Where where) {
  return InFile(name(), [&] { return PeekByte(where) < 0; });
}

int32_t ReadingFile::NextBytePosition() const {
  return static_cast<int32_t>(bufferStart_ + static_cast<int64_t>(next_) + 1);
}
namespace {

// Writes the bytes at `offset` of the file; a write that the disk cannot
// take leaves the file as it was, so a log line is there whole or not at
// all: the bytes it would write over are kept, and put back with the old
// length when the write fails. `knownSize` is the file's length when the
// caller has just learnt it (under the lock that keeps it so).
void WriteKeepingOnFailure(OsFile& file, int64_t offset, const Text& bytes, Where where,
                           std::optional<int64_t> knownSize = std::nullopt) {
  int64_t sizeBefore = knownSize ? *knownSize : file.Size(where);
  std::string overwritten;
  if (offset < sizeBefore) {
    overwritten.resize(static_cast<size_t>(
        std::min<int64_t>(sizeBefore - offset, static_cast<int64_t>(bytes.size()))));
    overwritten.resize(file.ReadAt(offset, overwritten.data(), overwritten.size(), where));
  }
  try {
    file.WriteAt(offset, bytes.data(), bytes.size(), where);
  } catch (const RunError&) {
    try {
      if (!overwritten.empty()) file.WriteAt(offset, overwritten.data(), overwritten.size(), where);
      file.Truncate(sizeBefore, where);
    } catch (const RunError&) {
      // The first refusal is the one reported.
    }
    throw;
  }
}

}  // namespace

AppendingFile::AppendingFile(Os& os, const Text& name, Where where)
    : file_(os, name, OsOpenMode::kReadWrite, where) {}

int32_t AppendingFile::NextBytePosition(Where where) {
  if (!position_)
    position_ = InFile(name(), [&] { return AppendOffset(file_.file(), where); });
  return static_cast<int32_t>(*position_ + 1);
}

void AppendingFile::WriteBytes(const Text& bytes, Where where) {
  const int64_t offset = NextBytePosition(where) - int64_t{1};
  InFile(name(), [&] {
    if (bytes.empty()) return;
    WriteKeepingOnFailure(file_.file(), offset, bytes, where);
    position_ = offset + static_cast<int64_t>(bytes.size());
  });
}

void AppendingFile::AppendLineAndSync(const Text& line, Where where) {
  OsFile& file = file_.file();
  InFile(name(), [&] {
    FileLock lock(file_, where);
    int64_t size = 0;
    int64_t offset = AppendOffset(file, where, &size);
    // The bytes before may end without a line end: a line edited by hand,
    // or the part of a line that a killed run was writing (the system ends
    // a killed process's write at a page boundary). Joined to it, this line
    // would not be read back as the line it is.
    Text bytes = line;
    if (offset > 0) {
      char last = '\0';
      if (file.ReadAt(offset - 1, &last, 1, where) == 1 && last != kCarriageReturn &&
          last != kLineFeed)
        bytes.insert(0, "\r\n");
    }
    if (!bytes.empty()) WriteKeepingOnFailure(file, offset, bytes, where, size);
    position_ = offset + static_cast<int64_t>(bytes.size());
    file.SyncData(where);
  });
}

Draft::Draft(Os& os, const Text& prefix, Where where)
    : os_(&os), directory_(prefix), draft_(os.OpenDraft(prefix, where)) {}

void Draft::WriteAllAndSync(const std::string& bytes, Where where) {
  draft_->File().WriteAt(0, bytes.data(), bytes.size(), where);
  draft_->File().SyncData(where);
}

bool Draft::Publish(const Text& path, Where where) {
  if (!draft_->Publish(path, where)) return false;
  os_->SyncDirectory(directory_, where);
  return true;
}

bool FileExists(Os& os, const Text& name) { return LookUpName(os, Split(os, name)).regular; }

bool RegularFileExists(Os& os, const Text& name, Where where) {
  const NameFound found = LookUpName(os, Split(os, name));
  if (!found.regular && found.other) Fail(kPathFileAccessError, NotRegularFileDetail(name), where);
  return found.regular;
}

NamesLookedUp::NamesLookedUp(Os& os, const std::vector<Text>& names) {
  std::vector<SplitName> splits;
  for (const Text& name : names) {
    splits.push_back(Split(os, name));
    found_.push_back(Found{name});
  }
  std::vector<bool> listed(names.size(), false);
  for (size_t first = 0; first < names.size(); ++first) {
    if (listed[first]) continue;
    // Every name in the same directory is answered from this one listing.
    const std::string& directory = splits[first].directory;
    std::vector<size_t> here;
    for (size_t i = first; i < names.size(); ++i) {
      if (!listed[i] && splits[i].directory == directory) {
        here.push_back(i);
        listed[i] = true;
      }
    }
    std::unique_ptr<DirectoryListing> listing = os.ListDirectory(directory);
    DirEntry entry;
    while (listing->Next(entry)) {
      if (entry.hidden) continue;
      for (size_t i : here) {
        if (!SameIgnoringAsciiCase(splits[i].bareName, entry.name)) continue;
        found_[i].regular = found_[i].regular || entry.regular;
        found_[i].other = found_[i].other || entry.other;
      }
    }
  }
}

const NamesLookedUp::Found& NamesLookedUp::Of(const Text& name) const {
  for (const Found& found : found_)
    if (found.name == name) return found;
  throw std::logic_error("NamesLookedUp: " + name + " was not looked up");
}

bool NamesLookedUp::FileExists(const Text& name) const { return Of(name).regular; }

bool NamesLookedUp::RegularFileExists(const Text& name, Where where) const {
  const Found& found = Of(name);
  if (!found.regular && found.other) Fail(kPathFileAccessError, NotRegularFileDetail(name), where);
  return found.regular;
}

std::optional<FileStamp> StampOfFile(Os& os, const Text& name) {
  return os.StampOf(os.ResolvePath(name));
}

void DeleteFiles(Os& os, const Text& name, Where where) {
  InFile(name, [&] {
    SplitName split = Split(os, name);
    std::vector<Text> names = FilesNamed(os, split);
    if (names.empty()) Fail(kFileNotFound, where);
    for (const Text& found : names) os.Remove(split.prefix + found, where);
  });
}

void SyncDirectoryOf(Os& os, const Text& name, Where where) {
  SplitName split = Split(os, name);
  InDirectory(split.directory, [&] { os.SyncDirectory(split.directory, where); });
}

void CheckWritableDirectory(Os& os, const Text& directory, Where where) {
  CheckWritableDirectory(os, directory, directory, where);
}

void CheckWritableDirectory(Os& os, const Text& directory, const Text& shownName, Where where) {
  InDirectory(shownName, [&] { os.CheckWritableDirectory(os.ResolvePath(directory), where); });
}

RunLock::RunLock(Os& os, const Text& name, Where where)
    : lock_(InFile(name, [&] { return os.TryLockRunFile(name, where); })) {}

}  // namespace tovan
