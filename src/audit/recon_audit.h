// The recon audit: reads the league's files and the message templates,
// judges every BBS of the league report, shows one block per BBS and sends
// each failing BBS its reminder.
#ifndef TOVAN_AUDIT_RECON_AUDIT_H_
#define TOVAN_AUDIT_RECON_AUDIT_H_

#include "audit/league_files.h"
#include "audit/run_settings.h"
#include "audit/verdict.h"
#include "base/date.h"
#include "base/text.h"

namespace tovan {

// Runs the audit on the screen left by the hand-over (title on row 2, cursor
// in column 1 of row 4) and returns when the last BBS has been audited.
void AuditLeague(const RunSettings& settings);

struct BbsJudgement {
  BbsFields fields;  // lastReconText as shown and used: 01/00/yyyy made 01/01/yyyy
  Verdict verdict = Verdict::kPassed;
  float daysOld = 0;  // today minus the last recon, in days; unset for no recon
  // Whether the version was compared: only when the recon passed and the
  // league has a version (the first BBS line names one).
  bool versionChecked = false;
};

// The verdict of one line of the league report against the reference
// version, the age limit and today's whole-day serial; `currentYear` is the
// year of a date written without one. The date is read only when the line
// is no no-recon line: 5 when it cannot be read. With an empty reference
// version there is nothing to compare with, and a recon that passes passes.
BbsJudgement JudgeBbsLine(const Text& bbsLine, const Text& referenceVersion, float maxAgeDays,
                          DateSerial todaySerial, int currentYear);

// What the audit did, for the line that ends it.
struct AuditTally {
  int bbses = 0;
  int passed = 0;
  int reminders = 0;         // written, or in a dry run that would be
  int held = 0;              // of those, with Hold for pickup
  int withoutAddress = 0;    // failing, but with no valid netmail address
  int alreadyReminded = 0;   // failing, but reminded in the last reminderDays days already
  bool versionsNotChecked = false;  // a version line said " - not checked"
  bool reportNotRefreshed = false;  // bbsinfo.lst audited as the refresh left it, unchanged
  int found = 0;  // failing, its message found from an earlier run of today and logged
  int reminderDays = 1;  // the days a reminder holds back another (--every)
};

// "9 BBSes: 4 passed, 4 reminders written (1 held), 1 without a netmail
// address": the held, without-address, already-reminded and found parts
// only when there are any ("already reminded today", or "in the last 7
// days" for 7 reminderDays), "; versions not checked" and "; report not
// refreshed" when so; "would be written" in a dry run.
Text SummaryLine(const AuditTally& tally, bool dryRun);

// "Mok", "Zin" or "Qz" for the game codes MO, ZI and QZ; else empty.
Text LeagueLabel(const Text& gameCode);

}  // namespace tovan

#endif  // TOVAN_AUDIT_RECON_AUDIT_H_
