// SPDX-License-Identifier: GPL-2.0-or-later
// What start-up learned about this run: the system and the console it works
// on, the version, the game whose directory this is, and which optional
// files are present. Run control builds one and hands it down to the
// coordinator check and the audit, which only read it.
#ifndef TOVAN_AUDIT_RUN_SETTINGS_H_
#define TOVAN_AUDIT_RUN_SETTINGS_H_

#include <vector>

#include "audit/mail_directory.h"
#include "base/clock_reading.h"
#include "base/text.h"
#include "console/console.h"
#include "os/os.h"

namespace tovan {

// What the league's game's refresh command did to bbsinfo.lst. The report
// counts as not refreshed only when it is still exactly the file that stood
// there before the command ran (its size, modification time and identity),
// never by its age: a copy that keeps its source's time is a new report.
struct ReportRefresh {
  Text command;           // the refresh command as it was run ("mok bbsinfo >>NUL")
  int status = 0;         // its exit status
  bool rewritten = true;  // false: bbsinfo.lst is the very file it was before
  ClockReading modified;  // bbsinfo.lst's modification time, local, when not rewritten
};

struct RunSettings {
  RunSettings(Os& system, Console& screen) : os(system), console(screen) {}

  Os& os;                       // the system the run works on, made in main
  Console& console;             // what the run draws on, over that system
  Text versionText;             // "v" and the number (run/version.h)
  Text gameCode;                // the league's game's code (kGames): "MO"
  bool useAddressFile = false;  // Email.dat present
  bool useHoldList = false;     // HOLD.dat present
  bool dryRun = false;          // --dry-run: no message, log line or hold file written
  bool resend = false;          // --resend: also the reminders already sent today
  bool oldReport = false;       // --old-report: audit a report not rewritten, from a failed
                                // refresh, or stale
  int everyDays = 1;            // --every: a reminder in the log's last days holds back another
  bool showText = false;        // --show-text: a dry run shows each reminder's subject and text
  ReportRefresh refresh;        // what the league's game's refresh did to the report
  std::vector<DriveMapping> drives;  // --drive: the emulator's drives on this system
};

}  // namespace tovan

#endif  // TOVAN_AUDIT_RUN_SETTINGS_H_
