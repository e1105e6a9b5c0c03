// Files by channel, as every part of the program reads and writes them: a
// FileChannels holds the numbered channels of one run, each an open file of
// the Os the table was made over. Names are matched without regard to case.
// A text file is taken one line at a time (a line ends at CR, at LF or at CR
// LF; NULs are dropped; Ctrl-Z ends the file; a UTF-8 byte-order mark at its
// start is skipped); files are written as raw bytes only. Errors raised while
// a file is in use name it (InFile). The lookups by name need no channel
// and work on the Os directly.
#ifndef TOVAN_FILES_FILES_H_
#define TOVAN_FILES_FILES_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/text.h"
#include "os/os.h"

namespace tovan {

enum class FileMode {
  ForReading,    // an existing file, read line by line from its start
  ForAppending,  // created when missing; only for learning the append position
  ForBytes,      // created when missing, never cut; raw writes at a position
};

constexpr int kMaxChannel = 255;

// The channels 1..255 of one run (or of one test), all free when it is made.
// Every file is opened on the table's Os, and every operation on a channel
// goes to it. Two tables share nothing: a channel open in one is free in the
// other. Whatever is still open when the table goes is closed.
class FileChannels {
 public:
  explicit FileChannels(Os& os);
  ~FileChannels();
  FileChannels(const FileChannels&) = delete;
  FileChannels& operator=(const FileChannels&) = delete;

  // Every operation below on a channel outside 1..255, or not open, is 52.

  // The lowest channel from 1 up that no open file uses; 67 when all are open.
  int NextFreeChannel(Where where = Where::current()) const;
  // 52 for a channel outside 1..255 or already open, 53 missing file
  // (reading), 76 missing directory, 75 refused, 70 locked, 67 no handle.
  // Only an ordinary file opens: a directory, a device, a FIFO or a socket
  // of the name is 75 with the line "File: <name> is not a regular file",
  // and nothing is read from it.
  void OpenFile(const Text& name, int channel, FileMode mode, Where where = Where::current());
  // From here on the reading channel takes a Ctrl-Z for no end of the file:
  // it is dropped like a NUL and the lines after it are read. For the log,
  // where lines follow a Ctrl-Z that lies further back than the append
  // position looks. 54 on a channel not opened ForReading.
  void ReadPastCtrlZ(int channel, Where where = Where::current());
  // The next line; 62 when nothing is left (end of file or a Ctrl-Z), 54 on
  // a channel not opened ForReading.
  Text ReadLine(int channel, Where where = Where::current());
  // The next line into `line` (whose storage is reused), or false, leaving
  // `line` empty, when nothing is left: AtEndOfFile and ReadLine in one
  // call, for a loop over every line of a file. 54 on a channel not opened
  // ForReading.
  bool ReadNextLine(int channel, Text& line, Where where = Where::current());
  // ReadNextLine without a copy: `line` views the line where the channel's
  // buffer holds it (or a copy the channel keeps, for a line that runs past
  // the buffer or drops a byte) and stays valid until the next operation on
  // the channel. For a search that looks at every line of a file and keeps
  // few.
  bool ReadNextLineInPlace(int channel, std::string_view& line, Where where = Where::current());
  // True when the next ReadLine would find nothing; 54 on an append channel.
  // On a ForBytes channel: the position is at or past the file's end.
  bool AtEndOfFile(int channel, Where where = Where::current());
  // Where the next byte goes, counted from 1. Right after a ForAppending
  // open that is the file's length plus one or, when a Ctrl-Z lies in the
  // last 128 bytes, the position of the earliest such mark, which the next
  // write covers.
  int32_t NextBytePosition(int channel, Where where = Where::current());
  // The next write goes to byte `position` (from 1); below 1 is error 63.
  // Text files are read forward only: 54 on a ForReading channel.
  void MoveToPosition(int channel, int32_t position, Where where = Where::current());
  // Writes exactly the bytes; 54 when not opened ForBytes, 61 disk full.
  void WriteBytes(int channel, const Text& bytes, Where where = Where::current());
  // Adds the bytes to a file opened ForBytes at its append position (where
  // NextBytePosition puts it after an append open, so a Ctrl-Z near the end
  // is written over rather than left in front of the bytes), under an
  // exclusive lock held from finding that position to the write, so that
  // another program appending the same way never writes over them; one
  // write, then the file is put on the disk before the lock goes. 54 when
  // not opened ForBytes, 61 disk full (the file is left as it was), 75
  // write error.
  void AppendAndSync(int channel, const Text& bytes, Where where = Where::current());
  // Frees the channel; a channel that is not open is ignored.
  void CloseFile(int channel);
  void CloseAllFiles();

  // What the table holds for one channel (files.cc has its fields).
  struct Channel;

 private:
  Channel& OpenChannel(int channel, Where where);

  Os& os_;
  // Index 0 is never used: channels count from 1.
  std::vector<Channel> channels_;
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

// One run at a time: while a RunLock is held, no other process gets one on
// the same file. The file is made when missing and removed again when the
// lock is let go; the lock itself goes with the process, however it ends.
class RunLock {
 public:
  // Tries to take the lock at once: Held() says whether it was won. 75 when
  // the file cannot be made (the error names it).
  RunLock(Os& os, const Text& name, Where where = Where::current());
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  bool Held() const { return handle_ >= 0; }

 private:
  Os& os_;
  Text path_;
  int handle_;
};

}  // namespace tovan

#endif  // TOVAN_FILES_FILES_H_
