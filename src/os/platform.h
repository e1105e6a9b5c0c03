// The inside of the operating-system seam: what each platform file defines
// (platform_posix.cc, platform_windows.cc; CMake compiles exactly one), for
// the system's Os (os/system_os.cc). Only os/ includes it: every room above
// reaches the system through an Os, and no other file includes an OS header. Failures the OS reports come back as
// RunError with the program's error number (see OsErrorNumber in each
// platform file). doc/porting.md lists the duties.
#ifndef TOVAN_OS_PLATFORM_H_
#define TOVAN_OS_PLATFORM_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/clock_reading.h"
#include "base/error.h"
#include "os/os.h"

namespace tovan {

// ---- Clock --------------------------------------------------------------

// Local date and time, to the hundredth where the system gives it.
ClockReading ReadClock();
// A steady count of milliseconds, for pauses.
int64_t SteadyMilliseconds();

// ---- Files and directories ----------------------------------------------

// The directory separator ("/" on POSIX, "\" on Windows).
char PathSeparator();

// The path with each component matched without regard to case: an existing
// entry in another case is the one named. Components that match nothing stay
// as given (so a new file gets the name the program asked for).
std::string ResolvePath(const std::string& path);

// True when two bare names in one directory name the same entry: byte for
// byte on POSIX, without regard to letter case on Windows.
bool SameEntryName(const std::string& a, const std::string& b);

// Reads the entries of a directory ("" is the current one) one at a time,
// in the system's order, without "." and "..". A directory that cannot be
// read has no entries. Nothing is kept but the entry being read, so a
// directory of any size costs the same memory.
class DirectoryReader {
 public:
  explicit DirectoryReader(const std::string& directory);
  ~DirectoryReader();
  DirectoryReader(const DirectoryReader&) = delete;
  DirectoryReader& operator=(const DirectoryReader&) = delete;

  // The next entry, written into `entry` (whose storage is reused); false
  // at the end.
  bool Next(DirEntry& entry);

 private:
  void* handle_;  // the platform's open directory, or null
};

// An open file handle; -1 is none. Refusals throw RunError: 53 missing file,
// 76 missing directory, 75 refused access (read-only), 70 a file locked by
// another program, 67 out of handles. Only an ordinary file is opened: a
// directory, a device, a FIFO or a socket under the name (a link is
// followed) is refused with 75 and NotRegularFileDetail(path), without
// waiting for a FIFO's other end.
int OsOpen(const std::string& path, OsOpenMode mode, Where where = Where::current());
// Reads up to `size` bytes from the handle's position; 0 at the end.
size_t OsRead(int handle, char* buffer, size_t size, Where where = Where::current());
// Reads up to `size` bytes at byte offset `offset` (from 0), leaving the
// handle's position alone; fewer at the end of the file.
size_t OsReadAt(int handle, int64_t offset, char* buffer, size_t size,
                Where where = Where::current());
// Writes all the bytes at byte offset `offset` (from 0). 61 when the disk is
// full, 75 for other refusals.
void OsWriteAt(int handle, int64_t offset, const char* data, size_t size,
               Where where = Where::current());
int64_t OsFileSize(int handle, Where where = Where::current());
// Cuts the file back to `size` bytes.
void OsTruncate(int handle, int64_t size, Where where = Where::current());
void OsClose(int handle);
// Os::StampOf (os/os.h).
std::optional<FileStamp> OsStampOf(const std::string& path);
// Deletes a file; 75 when refused, 53 when missing.
void OsRemove(const std::string& path, Where where = Where::current());
// Gives the existing file `from` the further name `to`, failing (false)
// when `to` exists already; never replaces a file. Other failures throw.
bool OsLinkNoReplace(const std::string& from, const std::string& to,
                     Where where = Where::current());
// Os::OpenDraft and Os::PublishDraft as this platform makes them (see
// os/os.h); the hidden-name form both platforms can fall back on is
// OpenHiddenDraft and PublishHiddenDraft (os/system_os.cc).
DraftFile OsOpenDraft(const std::string& prefix, Where where = Where::current());
bool OsPublishDraft(DraftFile& draft, const std::string& path, Where where = Where::current());
DraftFile OpenHiddenDraft(const std::string& prefix, Where where);
bool PublishHiddenDraft(DraftFile& draft, const std::string& path, Where where);
// Puts the bytes written to the file open on `handle` on the disk, with
// what is needed to read them back (its size), before it returns: after a
// power cut the file holds them. Metadata that reading does not need (times)
// may stay behind. A file system that cannot sync is taken as it is. 61 when
// the disk turns out to be full, 75 for a write error.
void OsSyncData(int handle, Where where = Where::current());
// Puts the entries of the directory (a name just given or taken away) on the
// disk before it returns. `directory` is the path as the system spells it (no
// matching of case; "" is the current directory). A file system that cannot
// sync a directory, or that makes every name durable by itself, is taken as
// it is. 76 for a missing directory, 75 for a write error.
void OsSyncDirectory(const std::string& directory, Where where = Where::current());
// The full path of the current directory, for the screen: as the system
// spells it (on Windows in the DOS character set); "." when it cannot be
// learned.
std::string CurrentDirectory();
// A number unique to this process, for temporary names.
long OsProcessId();
// Whether new files can be made in the directory: 76 when it does not
// exist, 75 when it is no directory or cannot be written.
void OsCheckWritableDirectory(const std::string& directory, Where where = Where::current());

// ---- Locks --------------------------------------------------------------

// An exclusive lock on the whole file open on `handle`, waiting while
// another process holds one (flock on POSIX, LockFileEx on Windows), and its
// release. A lock goes with the process that holds it, however it ends.
void OsLockFile(int handle, Where where = Where::current());
void OsUnlockFile(int handle);
// The lock file of a run, `path`: opened (created when missing) and locked
// exclusively without waiting. -1 when another process holds the lock. The
// file locked is always the one the path names: a lock won on a file that
// its last holder removed meanwhile is given up and the new file taken.
int OsTryLockRunFile(const std::string& path, Where where = Where::current());
// Removes the lock file while its lock is still held, then lets it go.
void OsReleaseRunFile(int handle, const std::string& path);

// ---- Process ------------------------------------------------------------

// Prepares the process (a reader that goes away must not end it) and gives
// the arguments after the program's name as main received them.
std::vector<std::string> OsStartProcess(int argc, char** argv);
// The extension of a command file a sysop writes for the interpreter, such
// as a wrapper that starts the game: "" on POSIX (an executable script),
// ".bat" on Windows.
const char* CommandFileExtension();
// True when the current directory holds a command file of exactly this name
// that the interpreter can start: an ordinary file with execute permission
// on POSIX, an ordinary file on Windows (cmd starts a .bat by its name).
bool CommandFileRunnable(const std::string& name);
// Runs one command line through the system's command interpreter in the
// current directory and waits for it. The current directory comes first on
// the program search path, and "NUL" as a redirection target is the null
// device. Error 7 when memory is short for starting the interpreter, else
// error 5 when it cannot be started.
CommandOutcome OsRunCommand(const std::string& commandLine, Where where = Where::current());

// ---- Terminal -----------------------------------------------------------

bool StdinIsTerminal();
bool StdoutIsTerminal();
// Whether standard output can take the 80x25 screen (cursor moves and
// colours): a terminal that does not say it cannot. On POSIX a terminal
// whose TERM is "dumb" or unset cannot. Asked once, at start-up; false means
// plain text, as for a pipe.
bool StdoutTakesScreen();
// Whether the screen may be drawn in colour: not when the environment
// variable NO_COLOR is set and not empty.
bool ColoursWanted();
// On a terminal: keys arrive one at a time without echo, until
// TerminalRestore. Ctrl-C, SIGTERM and the like, and an abort, restore the
// terminal (and leave the screen as SetScreenWayOut said) before the
// program dies.
void TerminalEnterRunMode();
void TerminalRestore();
// The screen, as ConsoleIo describes them (os/os.h): on POSIX through the
// terminal's escape sequences, on Windows through the console's cell
// functions.
void ShowScreen(const ScreenFrame* before, const ScreenFrame& after, bool colours);
void LeaveScreen(const ScreenLeave& leave);
void SetScreenWayOut(const std::optional<ScreenLeave>& leave);
// Writes all the bytes to standard output.
void WriteOut(const std::string& bytes);
// Writes all the bytes to standard error, as they are (no line ends added).
void WriteErr(const std::string& bytes);
// True when standard input has something to read within `milliseconds`:
// a key, data, or its end (a closed or exhausted input counts as ready).
bool InputReady(int milliseconds);
// The next byte of standard input, -1 at its end (or when it is closed).
int ReadInputByte();
// Drops whatever has been typed ahead on a terminal.
void DiscardTypeAhead();

}  // namespace tovan

#endif  // TOVAN_OS_PLATFORM_H_
