// SPDX-License-Identifier: GPL-2.0-or-later
// The operating system as one value: the clock, files and directories, the
// locks, and running a command. `main` makes the system's own (MakeSystemOs)
// and hands it down; every room above this one reaches the system only
// through the `Os&` it was given, so a test can hand in another one (see
// os/fault_os.h, which refuses chosen operations and plays a power cut).
//
// Refusals throw RunError with the program's error number, located at the
// `where` given. The numbers each operation can refuse with are the same on
// every platform; doc/porting.md lists what each platform does to keep them.
#ifndef TOVAN_OS_OS_H_
#define TOVAN_OS_OS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock_reading.h"
#include "base/error.h"
#include "os/screen_frame.h"

namespace tovan {

struct DirEntry {
  // The bare name, as stored: a view into the listing's own buffer, valid
  // until the listing's next Next or its end. A caller that keeps a name
  // copies it; one that only looks at it copies nothing.
  std::string_view name;
  bool regular = false; // an ordinary file (not a directory, device, ...)
  bool other = false;   // there, but no ordinary file: a directory, a device,
                        // a FIFO, a socket (a link counts as what it names)
  bool hidden = false;  // hidden from the file lookups ("." names on POSIX)
};

// The entries of one directory, one at a time, in the system's order,
// without "." and "..": only the entry being read is kept, so a directory of
// any size costs the same memory, and its name is handed out in place (see
// DirEntry::name), so a name is copied only by a caller that keeps it. A
// directory that cannot be read has none.
class DirectoryListing {
 public:
  virtual ~DirectoryListing() = default;
  // The next entry, written into `entry`; false at the end. The name of the
  // entry before it is no longer valid.
  virtual bool Next(DirEntry& entry) = 0;
};

enum class OsOpenMode {
  kRead,         // existing file, read only
  kReadWrite,    // read and write, created empty when missing, never cut
  kCreateNew,    // read and write, created under exactly this name (the
                 // directory part is matched without regard to case);
                 // fails when the name exists
};

// An open ordinary file (Os::Open), closed when it goes. Its operations
// refuse as the system does, with the program's error numbers.
class OsFile {
 public:
  virtual ~OsFile() = default;

  // Up to `size` bytes from the file's position; 0 at the end.
  virtual size_t Read(char* buffer, size_t size, Where where) = 0;
  // Up to `size` bytes at byte offset `offset` (from 0), leaving the
  // position alone; fewer at the end of the file.
  virtual size_t ReadAt(int64_t offset, char* buffer, size_t size, Where where) = 0;
  // All the bytes at byte offset `offset` (from 0), leaving the position
  // alone. 61 when the disk is full, 75 for other refusals.
  virtual void WriteAt(int64_t offset, const char* data, size_t size, Where where) = 0;
  virtual int64_t Size(Where where) = 0;
  // Cuts the file back to `size` bytes.
  virtual void Truncate(int64_t size, Where where) = 0;
  // Puts the bytes written to the file on the disk, with what is needed to
  // read them back (its size), before it returns: after a power cut the
  // file holds them. 61 when the disk turns out to be full, 75 for a write
  // error.
  virtual void SyncData(Where where) = 0;
  // An exclusive lock on the whole file, waiting while another process
  // holds one, and its release. A lock goes with the process that holds it,
  // however it ends, and with the file when it closes.
  virtual void Lock(Where where) = 0;
  virtual void Unlock() = 0;
};

// A file being written that no other program can find under a name it would
// read (Os::OpenDraft): on Linux a file without any name, elsewhere (or
// where the file system cannot hold one) a hidden name without the message
// extension. When it goes it is closed, and a hidden name still there is
// removed (a refusal is ignored: the error on its way to the report is the
// one to show).
class OsDraft {
 public:
  virtual ~OsDraft() = default;

  // The draft's bytes, written and synced through it.
  virtual OsFile& File() = 0;
  // Gives the draft (written and synced by the caller) the name `path`, or
  // false when `path` exists already: an existing file is never replaced.
  // The name is not yet on the disk: Os::SyncDirectory does that.
  virtual bool Publish(const std::string& path, Where where) = 0;
  // The hidden name while the draft has one; "" for a file without a name,
  // and once published.
  virtual const std::string& HiddenPath() const = 0;
};

// The lock of one run on its lock file (Os::TryLockRunFile). When it goes,
// it removes the file while the lock is still held, then lets it go.
class OsRunLock {
 public:
  virtual ~OsRunLock() = default;
};

// A draft's hidden name: ".tovan-", numbers joined by "-" (the process, the
// moment, the draft), ".tmp". Only a run that ended before it could close
// its draft (killed, or the machine stopped) leaves one behind. Drafts are
// named so by os/hidden_draft.h.
inline constexpr char kHiddenDraftStart[] = ".tovan-";
inline constexpr char kHiddenDraftEnd[] = ".tmp";
// True when the bare name has exactly that form, byte for byte.
inline bool IsHiddenDraftName(std::string_view name) {
  const std::string_view start = kHiddenDraftStart, end = kHiddenDraftEnd;
  if (name.size() <= start.size() + end.size() || name.compare(0, start.size(), start) != 0 ||
      name.compare(name.size() - end.size(), end.size(), end) != 0)
    return false;
  bool digitBefore = false;
  for (size_t i = start.size(); i < name.size() - end.size(); ++i) {
    const char c = name[i];
    if (c >= '0' && c <= '9') {
      digitBefore = true;
    } else if (c == '-' && digitBefore) {
      digitBefore = false;
    } else {
      return false;
    }
  }
  return digitBefore;
}
// What running a command came to. `started` is false when the interpreter
// reports that the command could not be found or executed (POSIX shell
// status 127 or 126, cmd's 9009), also from inside a command file; any other
// outcome of the command is not looked at. `status` is that exit status.
// `errorText` is what the command wrote to standard error (its first
// kKeptErrorBytes), kept for the caller to pass on: the Os writes none of it.
inline constexpr size_t kKeptErrorBytes = size_t{1} << 20;
struct CommandOutcome {
  bool started = true;
  int status = 0;
  std::string errorText;
};

// The console's side of the system: standard input and output, the
// terminal's modes, and the steady clock pauses are timed by. Every Os is
// one; a console test makes one of its own over bytes in memory.
class ConsoleIo {
 public:
  virtual ~ConsoleIo() = default;

  // A steady count of milliseconds, for pauses.
  virtual int64_t SteadyMilliseconds() = 0;

  virtual bool StdinIsTerminal() = 0;
  virtual bool StdoutIsTerminal() = 0;
  // Whether standard output can take the 80x25 screen (cursor moves and
  // colours); false means plain text, as for a pipe. Asked once, at start.
  virtual bool StdoutTakesScreen() = 0;
  // Whether the screen may be drawn in colour (not with NO_COLOR set).
  virtual bool ColoursWanted() = 0;
  // On a terminal: keys arrive one at a time without echo, until
  // TerminalRestore. A signal or an abort restores the terminal (and leaves
  // the screen as SetScreenWayOut said) before the program dies.
  virtual void TerminalEnterRunMode() = 0;
  virtual void TerminalRestore() = 0;

  // The 80x25 screen, on an output that takes it (StdoutTakesScreen), in
  // run mode. Brings the terminal from showing `before` to showing `after`
  // (only what changed), the cursor where `after` has it. With `before` null
  // the terminal is cleared and every cell drawn. Without `colours` the
  // terminal's own colours stay and only the characters are drawn.
  virtual void ShowScreen(const ScreenFrame* before, const ScreenFrame& after,
                          bool colours) = 0;
  virtual void LeaveScreen(const ScreenLeave& leave) = 0;
  // How a signal, an interrupt or an abort leaves the screen on its way
  // out; nullopt: as it is. Safe to call at any time; the way out reads it
  // without waiting for the caller.
  virtual void SetScreenWayOut(const std::optional<ScreenLeave>& leave) = 0;

  // Writes all the bytes to standard output, or standard error, as they are.
  virtual void WriteOut(const std::string& bytes) = 0;
  virtual void WriteErr(const std::string& bytes) = 0;
  // True when standard input has something to read within `milliseconds`:
  // a key, data, or its end.
  virtual bool InputReady(int milliseconds) = 0;
  // The next byte of standard input, -1 at its end.
  virtual int ReadInputByte() = 0;
  // Drops whatever has been typed ahead on a terminal.
  virtual void DiscardTypeAhead() = 0;
};

// What an ordinary file is at one moment, to tell afterwards whether it was
// rewritten or replaced: its size, its modification time (to the system's
// finest unit, and as a local clock reading for the screen) and its
// identity on its volume (device and inode on POSIX, the volume's serial
// number and the file index on Windows).
struct FileStamp {
  int64_t size = 0;
  int64_t modifiedTicks = 0;  // nanoseconds since 1970 (POSIX), 100 ns since 1601 (Windows)
  ClockReading modified;      // the same moment, local time
  uint64_t volume = 0;
  uint64_t fileIndex = 0;
};
// The same file, untouched: size, modification time and identity all equal.
inline bool SameFileStamp(const FileStamp& a, const FileStamp& b) {
  return a.size == b.size && a.modifiedTicks == b.modifiedTicks && a.volume == b.volume &&
         a.fileIndex == b.fileIndex;
}

class Os : public ConsoleIo {
 public:
  // ---- Clock ------------------------------------------------------------

  // Local date and time, to the hundredth where the system gives it.
  virtual ClockReading ReadClock() = 0;

  // ---- Names ------------------------------------------------------------

  // The directory separator: '/' on POSIX, '\' on Windows.
  virtual char PathSeparator() = 0;
  // The path with each component matched without regard to case: an
  // existing entry in another case is the one named. Components that match
  // nothing stay as given (so a new file gets the name the program asked for).
  virtual std::string ResolvePath(const std::string& path) = 0;
  // True when two bare names in one directory name the same entry: byte for
  // byte on POSIX, without regard to letter case on Windows.
  virtual bool SameEntryName(const std::string& a, const std::string& b) = 0;
  // `directory` as the system spells it ("" is the current one).
  virtual std::unique_ptr<DirectoryListing> ListDirectory(const std::string& directory) = 0;
  // The full path of the current directory, for the screen: as the system
  // spells it (on Windows in the DOS character set); "." when it cannot be
  // learned.
  virtual std::string CurrentDirectory() = 0;
  // Whether new files can be made in the directory: 76 when it does not
  // exist, 75 when it is no directory or cannot be written.
  virtual void CheckWritableDirectory(const std::string& directory, Where where) = 0;
  // Whether `path` names a directory (a link counts as what it names), as
  // the system spells it; false for anything else or nothing. Never fails.
  virtual bool IsDirectory(const std::string& path) = 0;

  // ---- Files ------------------------------------------------------------

  // The stamp of the ordinary file `path` names (a link is followed), as
  // the system spells it; nothing when there is none (missing, or a
  // directory, device, FIFO or socket). Never fails.
  virtual std::optional<FileStamp> StampOf(const std::string& path) = 0;

  // An open ordinary file, closed when it goes. Refusals: 53 missing file,
  // 76 missing directory, 75 refused access (read-only), 70 a file locked by
  // another program, 67 out of handles. Only an ordinary file is opened: a
  // directory, a device, a FIFO or a socket under the name (a link is
  // followed) is refused with 75 and NotRegularFileDetail(path), without
  // waiting for a FIFO's other end.
  virtual std::unique_ptr<OsFile> Open(const std::string& path, OsOpenMode mode,
                                       Where where) = 0;
  // Deletes a file; 75 when refused, 53 when missing.
  virtual void Remove(const std::string& path, Where where) = 0;
  // Puts the entries of the directory (a name just given or taken away) on
  // the disk before it returns. `directory` as the system spells it ("" is
  // the current one). 76 for a missing directory, 75 for a write error.
  virtual void SyncDirectory(const std::string& directory, Where where) = 0;

  // ---- Publishing a file under a name of its own -------------------------

  // A new draft (OsDraft, above) in the directory `prefix` names ("" or
  // ending in a separator, as the system spells it), open for reading and
  // writing. The name is not matched: 76 when no directory has exactly that
  // name (in any case where the system ignores it), 61 when the disk is
  // full, 75 when refused.
  virtual std::unique_ptr<OsDraft> OpenDraft(const std::string& prefix, Where where) = 0;

  // ---- Locks ------------------------------------------------------------

  // The lock file of a run (OsRunLock, above): opened (created when
  // missing) and locked exclusively without waiting; null when another
  // process holds the lock. The file locked is always the one the path
  // names.
  virtual std::unique_ptr<OsRunLock> TryLockRunFile(const std::string& path, Where where) = 0;

  // ---- Processes --------------------------------------------------------

  // The arguments after the program's name, as main received them.
  virtual const std::vector<std::string>& ProgramArguments() = 0;
  // The extension of a command file a sysop writes for the interpreter, such
  // as a wrapper that starts the game: "" on POSIX, ".bat" on Windows.
  virtual const char* CommandFileExtension() = 0;
  // True when the current directory holds a command file of exactly this
  // name that the interpreter can start.
  virtual bool CommandFileRunnable(const std::string& name) = 0;
  // Runs one command line through the system's command interpreter in the
  // current directory and waits for it. The current directory comes first on
  // the program search path, and "NUL" as a redirection target is the null
  // device. Error 7 when memory is short for starting the interpreter, else
  // error 5 when it cannot be started.
  virtual CommandOutcome RunCommand(const std::string& commandLine, Where where) = 0;
};

// The running system's own, for `main`: the arguments are main's. Each
// platform file defines it over its Os (PosixOs, WindowsOs); CMake compiles
// exactly one.
std::unique_ptr<Os> MakeSystemOs(int argc, char** argv);

}  // namespace tovan

#endif  // TOVAN_OS_OS_H_
