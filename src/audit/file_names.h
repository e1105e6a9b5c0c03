// SPDX-License-Identifier: GPL-2.0-or-later
// The names of the files in the game's directory, one spelling each. Names
// are matched without regard to case, so a sysop's BBS.CFG is bbs.cfg; a
// file the program creates gets the spelling given here.
#ifndef TOVAN_AUDIT_FILE_NAMES_H_
#define TOVAN_AUDIT_FILE_NAMES_H_

namespace tovan {

// The league's own files, which the game writes.
inline constexpr char kBbsConfigName[] = "bbs.cfg";
inline constexpr char kLeagueReportName[] = "bbsinfo.lst";
inline constexpr char kNodeListSuffix[] = "nodes.dat";  // behind the game code: MOnodes.dat
// The coordinator's files.
inline constexpr char kCoordinatorKeyName[] = "coord.key";
inline constexpr char kTemplatesName[] = "TOVAN.CFG";
inline constexpr char kAddressFileName[] = "Email.dat";
inline constexpr char kHoldListName[] = "HOLD.dat";
// What the program writes: the activity log, and the hold file of RESET.
inline constexpr char kActivityLogName[] = "TOVAN.LOG";
inline constexpr char kHoldFileName[] = "TOVAN.rst";
// Held locked by a run while it works, so that a second run in the same
// directory does nothing; removed at the end.
inline constexpr char kRunLockName[] = "TOVAN.LCK";

}  // namespace tovan

#endif  // TOVAN_AUDIT_FILE_NAMES_H_
