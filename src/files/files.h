// SPDX-License-Identifier: GPL-2.0-or-later
// Files as the program reads and writes them, each an object that owns the
// file the Os opened (os/os.h's OsFile), can be moved, knows its name (errors raised while it
// is in use name it, InFile) and closes itself when it goes, however the
// step that opened it ends. Names are matched without regard to case. A
// text file is taken one line at a time (a line ends at CR, at LF or at CR
// LF; NULs are dropped; Ctrl-Z ends the file; a UTF-8 byte-order mark at its
// start is skipped); files are written as raw bytes only. The lookups by
// name below need no open file and work on the Os directly.
#ifndef TOVAN_FILES_FILES_H_
#define TOVAN_FILES_FILES_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "os/os.h"

namespace tovan {

// The offset of the first byte in data[from, to) that a text file's lines
// treat apart from their text (CR, LF, NUL, Ctrl-Z), or `to`: for a reader
// that cuts lines by its own rule, the log's.
size_t FindLineControl(const char* data, size_t from, size_t to);

// An open file of the Os (Os::Open, whose refusals it raises), closed when
// it goes: what the file objects below are built on, and on its own the
// file for a look at a few bytes of it (a message's header).
class FileHandle {
 public:
  FileHandle(Os& os, const Text& name, OsOpenMode mode, Where where = Where::current());

  OsFile& file() const { return *file_; }
  // The name as the program gave it, for the failure report.
  const Text& name() const { return name_; }

  // OsFile::Read and OsFile::ReadAt.
  size_t Read(char* buffer, size_t size, Where where = Where::current());
  size_t ReadAt(int64_t offset, char* buffer, size_t size, Where where = Where::current());

 private:
  Text name_;
  std::unique_ptr<OsFile> file_;
};

// An exclusive lock on the whole of an open file (OsFile::Lock: it waits
// while another process holds one), let go however the step that took it
// ends.
class FileLock {
 public:
  explicit FileLock(const FileHandle& file, Where where = Where::current());
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  OsFile& file_;
};

// An existing file read line by line from its start, through a buffer of its
// own, so that a long file costs a few large reads, not one call per byte.
// Opening refuses as Os::Open does (os/os.h): 53 for a missing file, and 75
// for anything of the name that is no ordinary file, which is never read.
//
// The league's text files may have been saved by a Unix editor, in UTF-8:
// read with TextCoding::kCodePage437, such a file is read whole when it is
// opened, and when all of it up to a Ctrl-Z, beyond a leading byte-order
// mark, is UTF-8 with a byte above 7Fh, turned into code page 437 before
// a line with such a byte is read (base/cp437.h); else its bytes are taken
// as they stand. Lines of ASCII only read the same either way, so the file
// is looked at no further than its lines are read until its first byte above
// 7Fh, in the same look that finds their ends: a search that stops early
// looks at nothing more than it read.
enum class TextCoding { kAsStored, kCodePage437 };
class ReadingFile {
 public:
  ReadingFile(Os& os, const Text& name, Where where = Where::current());
  ReadingFile(Os& os, const Text& name, TextCoding coding, Where where = Where::current());

  const Text& name() const { return file_.name(); }

  // The next line; 62 when nothing is left (end of file or a Ctrl-Z).
  Text ReadLine(Where where = Where::current());
  // The next line into `line` (whose storage is reused), or false, leaving
  // `line` empty, when nothing is left: AtEndOfFile and ReadLine in one
  // call, for a loop over every line of a file.
  bool ReadNextLine(Text& line, Where where = Where::current());
  // ReadNextLine without a copy: `line` views the line where the buffer
  // holds it (or a copy the file keeps, for a line that runs past the buffer
  // or drops a byte) and stays valid until the next read. For a search that
  // looks at every line of a file and keeps few.
  bool ReadNextLineInPlace(std::string_view& line, Where where = Where::current());
  // True when the next ReadLine would find nothing.
  bool AtEndOfFile(Where where = Where::current());
  // The next byte to be read, counted from 1 (of the bytes as read: a file
  // turned into code page 437 counts its new bytes).
  int32_t NextBytePosition() const;
  // The characters that code page 437 lacks, each read as "?", with their
  // lines: none unless the file is turned into code page 437 (which this
  // settles, reading the file to its end).
  const std::vector<UnmappedCharacter>& Unmapped();

 private:
  int PeekByte(Where where);
  void SkipByteOrderMark(Where where);
  void ReadWhole(Where where);
  void SettleCoding();
  size_t LineControlFrom(size_t from);
  void TakeLine(Text& line, Where where);
  std::string_view TakeLineInPlace(Where where);

  FileHandle file_;
  // The file offset of buffer_[0], the bytes of the file the buffer holds,
  // and the next unread one. The buffer is allocated without being cleared:
  // a refill only ever looks at the bytes the read gave it.
  int64_t bufferStart_ = 0;
  size_t next_ = 0;
  size_t filled_ = 0;
  std::unique_ptr<char[]> buffer_;
  // A line that ReadNextLineInPlace could not show in the buffer.
  Text lineCopy_;
  // Reading with TextCoding::kCodePage437: whether the file's coding is
  // still to be settled (every byte read so far was ASCII).
  bool codingOpen_ = false;
  std::vector<UnmappedCharacter> unmapped_;
};

// A file that grows at its end, made when missing and never cut: the log.
// Opening refuses as a ReadingFile does, except that a
// missing file is made.
class AppendingFile {
 public:
  AppendingFile(Os& os, const Text& name, Where where = Where::current());

  const Text& name() const { return file_.name(); }

  // Where the next byte goes, counted from 1: before anything is written,
  // the file's length plus one or, when a Ctrl-Z lies in the last 128
  // bytes, the position of the earliest such mark, which the next write
  // covers.
  int32_t NextBytePosition(Where where = Where::current());
  // Writes exactly the bytes at that position; 61 disk full, 75 write
  // error. A write the disk cannot take leaves the file as it was.
  void WriteBytes(const Text& bytes, Where where = Where::current());
  // Adds the line (its bytes, line end included) at the append position
  // under an exclusive lock held from finding that position to the write,
  // so that another program appending the same way never writes over it;
  // one write, then the file is put on the disk before the lock goes. The
  // line starts a line of its own: after bytes that end in no CR or LF, a
  // CR LF goes first. 61 disk full (the file is left as it was), 75 write
  // error.
  void AppendLineAndSync(const Text& line, Where where = Where::current());

 private:
  FileHandle file_;
  std::optional<int64_t> position_;  // the offset (from 0) of the next byte, once known
};

// A file being written that no other program can find under a name it would
// read (Os::OpenDraft), in the directory `prefix` names ("" or ending in a
// separator, as the system spells it), until it is published under a name
// of its own; closed, and a hidden name removed, when it goes unpublished.
// 76 for a missing directory, 61 when the disk is full, 75 when refused.
class Draft {
 public:
  Draft(Os& os, const Text& prefix, Where where = Where::current());

  // Writes all the bytes from the start and puts them on the disk before
  // any name is given to them: a file system that writes data late (ext4
  // does, by up to half a minute) could otherwise keep the name through a
  // power cut and lose the bytes. A disk that turns out full only now is
  // refused here, before there is a name.
  void WriteAllAndSync(const std::string& bytes, Where where = Where::current());
  // Gives the draft the name `path` and puts the name on the disk; false
  // when `path` exists already: an existing file is never replaced.
  bool Publish(const Text& path, Where where = Where::current());

 private:
  Os* os_;
  Text directory_;  // as the system spells it
  std::unique_ptr<OsDraft> draft_;
};

// Whether `name` is an ordinary, not hidden file (not a directory or
// device; a link counts as what it names). The name is matched without
// regard to case, and so is a directory it may start with (up to its last
// separator); no character is a wildcard.
bool FileExists(Os& os, const Text& name);
// The same, but an entry of that name that is there and no ordinary file
// (a directory, a device, a FIFO, a socket) is 75 with the line
// "File: <name> is not a regular file": for the league's own files, which
// must not be passed over as missing.
bool RegularFileExists(Os& os, const Text& name, Where where = Where::current());
// FileExists and RegularFileExists for several names at once, from one
// listing of each directory they name (one for names in the same
// directory) in place of one listing per question: for a step that asks
// about several files while nothing changes the directory. The answers are
// those of the directory as it was listed.
class NamesLookedUp {
 public:
  NamesLookedUp(Os& os, const std::vector<Text>& names);
  // As FileExists and RegularFileExists (the same refusal, 75 for an entry
  // of the name that is no ordinary file); `name` is one of the names looked
  // up, spelled as it was given (any other is a fault of the program).
  bool FileExists(const Text& name) const;
  bool RegularFileExists(const Text& name, Where where = Where::current()) const;

 private:
  struct Found {
    Text name;
    bool regular = false;
    bool other = false;
  };
  const Found& Of(const Text& name) const;

  std::vector<Found> found_;
};

// The stamp (os/os.h) of the ordinary file `name`, matched without regard to
// case as an open matches it; nothing when there is none.
std::optional<FileStamp> StampOfFile(Os& os, const Text& name);
// Deletes every ordinary, not hidden file whose name matches `name` in any
// letter case (a case-sensitive file system may hold several such names):
// 53 when none does, 75 when a deletion is refused.
void DeleteFiles(Os& os, const Text& name, Where where = Where::current());

// Puts the entries of the directory holding `name` (the current one for a
// bare name) on the disk, as after creating the file: 76 missing, 75 refused.
void SyncDirectoryOf(Os& os, const Text& name, Where where = Where::current());
// Whether new files can be made in `directory` (named as the sysop wrote
// it): 76 when it does not exist, 75 when it is no directory or cannot be
// written; errors name the directory.
void CheckWritableDirectory(Os& os, const Text& directory, Where where = Where::current());
// The same, errors naming the directory as `shownName` (the game's own
// name for it, say, with the host's).
void CheckWritableDirectory(Os& os, const Text& directory, const Text& shownName,
                            Where where = Where::current());

// One run at a time: while a RunLock is held, no other process gets one on
// the same file. The file is made when missing and removed again when the
// lock is let go; the lock itself goes with the process, however it ends.
class RunLock {
 public:
  // Tries to take the lock at once: Held() says whether it was won. 75 when
  // the file cannot be made (the error names it).
  RunLock(Os& os, const Text& name, Where where = Where::current());

  bool Held() const { return lock_ != nullptr; }

 private:
  std::unique_ptr<OsRunLock> lock_;
};

}  // namespace tovan

#endif  // TOVAN_FILES_FILES_H_
