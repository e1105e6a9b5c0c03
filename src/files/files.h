// Files by channel, as every part of the program reads and writes them.
// Names are matched without regard to case. Text files are read line by line
// (a line ends at CR, at LF or at CR LF; NULs are dropped; Ctrl-Z ends the
// file; a UTF-8 byte-order mark at its start is skipped); files are written
// as raw bytes only. Errors raised while a file is in use name it (FileScope).
#ifndef TOVAN_FILES_FILES_H_
#define TOVAN_FILES_FILES_H_

#include <cstdint>

#include "base/error.h"
#include "base/text.h"

namespace tovan {

enum class FileMode {
  ForReading,    // an existing file, read line by line from its start
  ForAppending,  // created when missing; only for learning the append position
  ForBytes,      // created when missing, never cut; raw writes at a position
};

constexpr int kMaxChannel = 255;
// Every operation below on a channel outside 1..255, or not open, is 52.

// The lowest channel from 1 up that no open file uses; 67 when all are open.
int NextFreeChannel(Where where = Where::current());
// 52 for a channel outside 1..255 or already open, 53 missing file (reading),
// 76 missing directory, 75 refused, 70 locked, 67 no handle.
void OpenFile(const Text& name, int channel, FileMode mode, Where where = Where::current());
// The next line; 62 when nothing is left (end of file or a Ctrl-Z), 54 on a
// channel not opened ForReading.
Text ReadLine(int channel, Where where = Where::current());
// The next line into `line` (whose storage is reused), or false, leaving
// `line` empty, when nothing is left: AtEndOfFile and ReadLine in one call,
// for a loop over every line of a file. 54 on a channel not opened
// ForReading.
bool ReadNextLine(int channel, Text& line, Where where = Where::current());
// True when the next ReadLine would find nothing; 54 on an append channel.
// On a ForBytes channel: the position is at or past the file's end.
bool AtEndOfFile(int channel, Where where = Where::current());
// 1-based position of the next byte. On a file just opened ForAppending: its
// length plus one, or the first Ctrl-Z among its last 128 bytes plus one.
int32_t NextBytePosition(int channel, Where where = Where::current());
// The next write goes to byte `position` (from 1); below 1 is error 63.
// Text files are read forward only: 54 on a ForReading channel.
void MoveToPosition(int channel, int32_t position, Where where = Where::current());
// Writes exactly the bytes; 54 when not opened ForBytes, 61 disk full.
void WriteBytes(int channel, const Text& bytes, Where where = Where::current());
// Frees the channel; a channel that is not open is ignored.
void CloseFile(int channel);
void CloseAllFiles();

// Whether `name` is an ordinary, not hidden file (not a directory or
// device; a link counts as what it names). The name is matched without
// regard to case, and so is a directory it may start with (up to its last
// separator); no character is a wildcard.
bool FileExists(const Text& name);
// Deletes every ordinary, not hidden file whose name matches `name` without
// regard to case (on a file system that tells cases apart there may be
// several): 53 when none does, 75 when a deletion is refused.
void DeleteFiles(const Text& name, Where where = Where::current());

}  // namespace tovan

#endif  // TOVAN_FILES_FILES_H_
