// SPDX-License-Identifier: GPL-2.0-or-later
// The netmail directory as line 5 of bbs.cfg names it, found on this
// system. The game is a DOS program that runs in an emulator (dosemu2,
// DOSBox-X), so line 5 speaks DOS: `C:\FIDO\NETMAIL`, on a drive the
// emulator maps onto a directory of the host. `--drive X=DIR` says which;
// the path is then that DIR and the rest of line 5, each part matched
// without regard to case where it is looked up, as the emulator shows the
// host's names. The screen, the log and the messages show line 5 as
// written; only a failure report names the host's directory, after it.
#ifndef TOVAN_AUDIT_MAIL_DIRECTORY_H_
#define TOVAN_AUDIT_MAIL_DIRECTORY_H_

#include <optional>
#include <vector>

#include "base/text.h"
#include "os/os.h"

namespace tovan {

// One --drive X=DIR: the drive letter, upper case, and the host directory,
// as given (absolute, or relative to the game's directory).
struct DriveMapping {
  char letter = 'C';
  Text directory;
};

// "C=DIR" read as a drive: one letter A to Z in either case, "=", and a
// directory that is not empty; nothing for anything else.
std::optional<DriveMapping> ReadDriveMapping(const Text& given);

// Every --drive's directory is there, and a directory, before anything is
// written: else 76 with "--drive C=drive_c: drive_c is no directory".
void CheckDrives(Os& os, const std::vector<DriveMapping>& drives);

struct MailDirectory {
  Text written;  // line 5 as the game wrote it (trimmed): what the run shows
  Text onHost;   // where the messages go on this system
  Text named;    // what a failure report names: line 5, and the host's form
                 // in brackets when it is another text
};

// Line 5 as the game means it, on this system:
//  - "C:..." whose letter (in either case) has a --drive is that drive's
//    directory followed by the rest of the path; "." parts are dropped, a
//    ".." takes the part before it away, and one that would climb above the
//    drive's directory is refused (76);
//  - on a system whose separator is "/", "\" separates parts as "/" does:
//    "netmail\" and ".\netmail" are the game directory's "netmail"; a path
//    that begins with "/" is the host's own; a drive path without its
//    --drive, and one that begins with "\" (the root of a drive it does not
//    name), are refused (76), with a line that says what to give;
//  - on Windows, every other path is the host's own, as written.
// A trailing separator is dropped.
MailDirectory MailDirectoryOf(Os& os, const Text& line5, const std::vector<DriveMapping>& drives);

}  // namespace tovan

#endif  // TOVAN_AUDIT_MAIL_DIRECTORY_H_
