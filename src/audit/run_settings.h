// What start-up learned about this run, read by the audit: the version, the
// game whose directory this is, and which optional files are present. Only
// start-up writes it; it lives for the whole run.
#ifndef TOVAN_AUDIT_RUN_SETTINGS_H_
#define TOVAN_AUDIT_RUN_SETTINGS_H_

#include "base/text.h"

namespace tovan {

struct RunSettings {
  Text versionText;             // "v1.6"
  Text gameCode;                // "MO", "ZI" or "QZ"; set before the audit
  bool useAddressFile = false;  // email.dat present
  bool useHoldList = false;     // HOLD.DAT present
  bool dryRun = false;          // --dry-run: no message, log line or hold file written
};

RunSettings& Settings();

}  // namespace tovan

#endif  // TOVAN_AUDIT_RUN_SETTINGS_H_
