// Files by channel and the file lookups by name, on top of the platform seam.
// Every channel keeps its own handle, mode and position; reading is buffered
// so that a long file costs a few large reads, not one call per byte. The
// channels are the table's, and the table's Os does the reading and writing.
#include "files/files.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii_case.h"
#include "os/os.h"

namespace tovan {

namespace {

// A channel's place in the table (channels count from 1; slot 0 is unused).
size_t Slot(int channel) { return static_cast<size_t>(channel); }

constexpr char kCarriageReturn = '\x0D';
constexpr char kLineFeed = '\x0A';
constexpr char kNul = '\x00';
constexpr char kCtrlZ = '\x1A';

// The append position looks for a Ctrl-Z among this many last bytes only,
// as the old editors left one (or a padding run of them) at the end.
constexpr size_t kCtrlZWindow = 128;
constexpr size_t kReadChunk = size_t{64} * 1024;

}  // namespace

struct FileChannels::Channel {
  bool open = false;
  Text name;  // as the program named it, for the failure report
  int handle = -1;
  FileMode mode = FileMode::ForReading;
  // ForReading: the file offset of buffer[0], the bytes of the file that
  // buffer holds, and the next unread one. The byte position is
  // bufferStart + next. The buffer is allocated without being cleared: a
  // refill only ever looks at the bytes the read gave it.
  int64_t bufferStart = 0;
  size_t next = 0;
  size_t filled = 0;
  std::unique_ptr<char[]> buffer;
  bool ctrlZEnds = true;  // ForReading: a Ctrl-Z ends the file (else it is dropped)
  // ForReading: a line that ReadNextLineInPlace could not show in the
  // buffer (it runs past it, or holds a byte that is dropped) is put here.
  Text lineCopy;
  // ForAppending and ForBytes: the offset (from 0) of the next byte.
  int64_t position = 0;
};

namespace {

using Channel = FileChannels::Channel;

bool ValidChannelNumber(int channel) {
  return channel >= 1 && channel <= kMaxChannel;
}

// The bytes that ReadLine treats apart from the text: the line ends, the
// NUL it drops and the Ctrl-Z that ends the file.
bool IsLineControl(char c) {
  return c == kCarriageReturn || c == kLineFeed || c == kNul || c == kCtrlZ;
}

// The offset of the first of the bytes above in data[from, to), or `to`.
// Eight bytes are looked at together: a word without a byte below 1Bh (the
// highest of the four) holds none of them, and only a word with such a byte
// (a tab, say) is looked at byte by byte.
size_t FindLineControl(const char* data, size_t from, size_t to) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  size_t at = from;
  while (to - at >= sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, data + at, sizeof word);
    // Sets a high bit for a byte below 1Bh (and maybe for others beside it):
    // a word with none is passed over whole.
    if (((word - kOnes * static_cast<uint64_t>(kCtrlZ + 1)) & ~word & kHighBits) != 0) {
      for (size_t end = at + sizeof(uint64_t); at < end; ++at)
        if (IsLineControl(data[at])) return at;
    } else {
      at += sizeof(uint64_t);
    }
  }
  while (at < to && !IsLineControl(data[at])) ++at;
  return at;
}

// The next byte of a reading channel without consuming it; -1 when the file
// has no byte left. A Ctrl-Z counts as the end and is never passed: the
// position stays on it, so every later read finds the end again (unless the
// channel reads past it).
int PeekByte(Os& os, Channel& ch, Where where) {
  if (ch.next == ch.filled) {
    if (!ch.buffer) ch.buffer.reset(new char[kReadChunk]);
    size_t got = os.Read(ch.handle, ch.buffer.get(), kReadChunk, where);
    ch.bufferStart += static_cast<int64_t>(ch.filled);
    ch.filled = got;
    ch.next = 0;
    if (ch.filled == 0) return -1;
  }
  char c = ch.buffer[ch.next];
  if (c == kCtrlZ && ch.ctrlZEnds) return -1;
  return static_cast<unsigned char>(c);
}

// A UTF-8 byte-order mark (EF BB BF), as Windows editors put at the start of
// a text file, is no part of the first line: a reading channel starts
// behind it.
void SkipByteOrderMark(Os& os, Channel& ch, Where where) {
  static const char kMark[] = "\xEF\xBB\xBF";
  PeekByte(os, ch, where);  // fills the buffer
  if (ch.filled >= 3 && std::equal(kMark, kMark + 3, ch.buffer.get())) ch.next = 3;
}

// The offset at which an append open puts its position: the file's end,
// unless a Ctrl-Z lies in the last 128 bytes (the only ones read), in which
// case the earliest such mark. `sizeSeen`, when given, gets the file's length.
int64_t AppendOffset(Os& os, int handle, Where where, int64_t* sizeSeen = nullptr) {
  // Only the last bytes can hold the mark, so only they are read: the log
  // grows with every run, and AppendAndSync finds its end this way for every
  // line.
  int64_t size = os.FileSize(handle, where);
  if (sizeSeen != nullptr) *sizeSeen = size;
  const int64_t window = static_cast<int64_t>(kCtrlZWindow);
  int64_t start = size > window ? size - window : 0;
  std::string tail(static_cast<size_t>(size - start), '\0');
  tail.resize(os.ReadAt(handle, start, tail.data(), tail.size(), where));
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
      names.push_back(entry.name);
    }
  }
  return names;
}

}  // namespace

FileChannels::FileChannels(Os& os) : os_(os), channels_(kMaxChannel + 1) {}

FileChannels::~FileChannels() {
  CloseAllFiles();
}

FileChannels::Channel& FileChannels::OpenChannel(int channel, Where where) {
  if (!ValidChannelNumber(channel) || !channels_[Slot(channel)].open) {
    Fail(kBadFileNameOrNumber, where);
  }
  return channels_[Slot(channel)];
}

int FileChannels::NextFreeChannel(Where where) const {
  for (int channel = 1; channel <= kMaxChannel; ++channel) {
    if (!channels_[Slot(channel)].open) return channel;
  }
  Fail(kTooManyFiles, where);
}

void FileChannels::OpenFile(const Text& name, int channel, FileMode mode, Where where) {
  InFile(name, [&] {
    if (!ValidChannelNumber(channel) || channels_[Slot(channel)].open) {
      Fail(kBadFileNameOrNumber, where);
    }
    // Os::Open matches the name without regard to case.
    OsOpenMode osMode =
        mode == FileMode::ForReading ? OsOpenMode::kRead : OsOpenMode::kReadWrite;
    int handle = os_.Open(name, osMode, where);

    Channel fresh;
    fresh.name = name;
    fresh.handle = handle;
    fresh.mode = mode;
    if (mode == FileMode::ForAppending) {
      try {
        fresh.position = AppendOffset(os_, handle, where);
      } catch (...) {
        os_.Close(handle);
        throw;
      }
    }
    fresh.open = true;
    channels_[Slot(channel)] = std::move(fresh);
    if (mode == FileMode::ForReading) {
      // A refused first read leaves the channel free.
      try {
        SkipByteOrderMark(os_, channels_[Slot(channel)], where);
      } catch (...) {
        CloseFile(channel);
        throw;
      }
    }
  });
}

namespace {

// The line at the position of a reading channel that has a byte left, into
// `line`.
void TakeLine(Os& os, Channel& ch, Text& line, Where where) {
  line.clear();
  for (;;) {
    // The run of ordinary bytes ahead in the buffer is taken in one piece;
    // only the bytes below need a look of their own.
    size_t run = FindLineControl(ch.buffer.get(), ch.next, ch.filled);
    line.append(ch.buffer.get() + ch.next, run - ch.next);
    ch.next = run;
    int c = PeekByte(os, ch, where);
    if (c < 0) break;
    ++ch.next;
    // A line ends at CR, at LF, or at the pair CR LF, so a file saved by a
    // DOS, a Unix or an old Mac editor reads as the same lines.
    if (c == kCarriageReturn) {
      if (PeekByte(os, ch, where) == kLineFeed) ++ch.next;
      break;
    }
    if (c == kLineFeed) break;
    if (c == kNul || c == kCtrlZ) continue;
    line += static_cast<char>(c);
  }
}

// The line at the position of a reading channel that has a byte left, as a
// view of the buffer when the line ends within it and drops no byte (nearly
// every line), else copied by TakeLine into the channel's lineCopy. The line
// end is taken in the buffer only when the byte after a CR is there too.
std::string_view TakeLineInPlace(Os& os, Channel& ch, Where where) {
  const char* data = ch.buffer.get();
  const size_t start = ch.next;
  const size_t at = FindLineControl(data, start, ch.filled);
  if (at < ch.filled) {
    const std::string_view line(data + start, at - start);
    switch (data[at]) {
      case kLineFeed:
        ch.next = at + 1;
        return line;
      case kCarriageReturn:
        if (at + 1 == ch.filled) break;
        ch.next = at + (data[at + 1] == kLineFeed ? 2 : 1);
        return line;
      case kCtrlZ:
        if (!ch.ctrlZEnds) break;
        ch.next = at;  // the end stays on the mark
        return line;
      default:
        break;
    }
  }
  TakeLine(os, ch, ch.lineCopy, where);
  return ch.lineCopy;
}

}  // namespace

void FileChannels::ReadPastCtrlZ(int channel, Where where) {
  Channel& ch = OpenChannel(channel, where);
  if (ch.mode != FileMode::ForReading) Fail(kBadFileMode, where);
  ch.ctrlZEnds = false;
}

Text FileChannels::ReadLine(int channel, Where where) {
  Channel& ch = OpenChannel(channel, where);
  return InFile(ch.name, [&] {
    if (ch.mode != FileMode::ForReading) Fail(kBadFileMode, where);
    if (PeekByte(os_, ch, where) < 0) Fail(kInputPastEndOfFile, where);
    Text line;
    TakeLine(os_, ch, line, where);
    return line;
  });
}

bool FileChannels::ReadNextLine(int channel, Text& line, Where where) {
  Channel& ch = OpenChannel(channel, where);
  return InFile(ch.name, [&] {
    if (ch.mode != FileMode::ForReading) Fail(kBadFileMode, where);
    if (PeekByte(os_, ch, where) < 0) {
      line.clear();
      return false;
    }
    TakeLine(os_, ch, line, where);
    return true;
  });
}

bool FileChannels::ReadNextLineInPlace(int channel, std::string_view& line, Where where) {
  Channel& ch = OpenChannel(channel, where);
  return InFile(ch.name, [&] {
    if (ch.mode != FileMode::ForReading) Fail(kBadFileMode, where);
    if (PeekByte(os_, ch, where) < 0) {
      line = std::string_view();
      return false;
    }
    line = TakeLineInPlace(os_, ch, where);
    return true;
  });
}

bool FileChannels::AtEndOfFile(int channel, Where where) {
  Channel& ch = OpenChannel(channel, where);
  return InFile(ch.name, [&] {
    switch (ch.mode) {
      case FileMode::ForReading:
        return PeekByte(os_, ch, where) < 0;
      case FileMode::ForAppending:
        Fail(kBadFileMode, where);
      case FileMode::ForBytes:
        break;
    }
    return ch.position >= os_.FileSize(ch.handle, where);
  });
}

int32_t FileChannels::NextBytePosition(int channel, Where where) {
  Channel& ch = OpenChannel(channel, where);
  int64_t offset = ch.mode == FileMode::ForReading
                       ? ch.bufferStart + static_cast<int64_t>(ch.next)
                       : ch.position;
  return static_cast<int32_t>(offset + 1);
}

void FileChannels::MoveToPosition(int channel, int32_t position, Where where) {
  Channel& ch = OpenChannel(channel, where);
  if (position < 1) Fail(kBadRecordNumber, where);
  // Text files are read strictly forward; only the positioned modes move.
  if (ch.mode == FileMode::ForReading) Fail(kBadFileMode, where);
  ch.position = static_cast<int64_t>(position) - 1;
}

namespace {

// Writes the bytes at `offset` of the file; a write that the disk cannot
// take leaves the file as it was, so a log line is there whole or not at
// all: the bytes it would write over are kept, and put back with the old
// length when the write fails. `knownSize` is the file's length when the
// caller has just learnt it (under the lock that keeps it so).
void WriteKeepingOnFailure(Os& os, int handle, int64_t offset, const Text& bytes, Where where,
                           std::optional<int64_t> knownSize = std::nullopt) {
  int64_t sizeBefore = knownSize ? *knownSize : os.FileSize(handle, where);
  std::string overwritten;
  if (offset < sizeBefore) {
    overwritten.resize(static_cast<size_t>(
        std::min<int64_t>(sizeBefore - offset, static_cast<int64_t>(bytes.size()))));
    overwritten.resize(os.ReadAt(handle, offset, overwritten.data(), overwritten.size(), where));
  }
  try {
    os.WriteAt(handle, offset, bytes.data(), bytes.size(), where);
  } catch (const RunError&) {
    try {
      if (!overwritten.empty())
        os.WriteAt(handle, offset, overwritten.data(), overwritten.size(), where);
      os.Truncate(handle, sizeBefore, where);
    } catch (const RunError&) {
      // The first refusal is the one reported.
    }
    throw;
  }
}

// Lets the lock go however the append ends.
class FileLock {
 public:
  FileLock(Os& os, int handle, Where where) : os_(os), handle_(handle) {
    os_.LockFile(handle, where);
  }
  ~FileLock() { os_.UnlockFile(handle_); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  Os& os_;
  int handle_;
};

}  // namespace

void FileChannels::WriteBytes(int channel, const Text& bytes, Where where) {
  Channel& ch = OpenChannel(channel, where);
  InFile(ch.name, [&] {
    if (ch.mode != FileMode::ForBytes) Fail(kBadFileMode, where);
    if (bytes.empty()) return;
    WriteKeepingOnFailure(os_, ch.handle, ch.position, bytes, where);
    ch.position += static_cast<int64_t>(bytes.size());
  });
}

void FileChannels::AppendAndSync(int channel, const Text& bytes, Where where) {
  Channel& ch = OpenChannel(channel, where);
  InFile(ch.name, [&] {
    if (ch.mode != FileMode::ForBytes) Fail(kBadFileMode, where);
    FileLock lock(os_, ch.handle, where);
    int64_t size = 0;
    int64_t offset = AppendOffset(os_, ch.handle, where, &size);
    if (!bytes.empty()) WriteKeepingOnFailure(os_, ch.handle, offset, bytes, where, size);
    ch.position = offset + static_cast<int64_t>(bytes.size());
    os_.SyncData(ch.handle, where);
  });
}

void FileChannels::CloseFile(int channel) {
  if (!ValidChannelNumber(channel) || !channels_[Slot(channel)].open) return;
  os_.Close(channels_[Slot(channel)].handle);
  channels_[Slot(channel)] = Channel();
}

void FileChannels::CloseAllFiles() {
  for (int channel = 1; channel <= kMaxChannel; ++channel) CloseFile(channel);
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
  InDirectory(directory, [&] { os.CheckWritableDirectory(os.ResolvePath(directory), where); });
}

RunLock::RunLock(Os& os, const Text& name, Where where) : os_(os), path_(name), handle_(-1) {
  handle_ = InFile(path_, [&] { return os_.TryLockRunFile(path_, where); });
}

RunLock::~RunLock() { os_.ReleaseRunFile(handle_, path_); }

}  // namespace tovan
