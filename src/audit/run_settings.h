// What start-up learned about this run: the system, the file channels and
// the console it works on, the version, the game whose directory this is,
// and which optional files are present. Run control builds
// one and hands it down to the coordinator check and the audit, which only
// read it.
#ifndef TOVAN_AUDIT_RUN_SETTINGS_H_
#define TOVAN_AUDIT_RUN_SETTINGS_H_

#include "base/text.h"
#include "console/console.h"
#include "files/files.h"
#include "os/os.h"

namespace tovan {

struct RunSettings {
  RunSettings(Os& system, FileChannels& channels, Console& screen)
      : os(system), files(channels), console(screen) {}

  Os& os;                       // the system the run works on, made in main
  FileChannels& files;          // the run's file channels, over that system
  Console& console;             // what the run draws on, over that system
  Text versionText;             // "v" and the number (run/version.h)
  Text gameCode;                // "MO", "ZI" or "QZ"
  bool useAddressFile = false;  // Email.dat present
  bool useHoldList = false;     // HOLD.dat present
  bool dryRun = false;          // --dry-run: no message, log line or hold file written
  bool resend = false;          // --resend: also the reminders already sent today
};

}  // namespace tovan

#endif  // TOVAN_AUDIT_RUN_SETTINGS_H_
