// SPDX-License-Identifier: GPL-2.0-or-later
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

// How the audit ended: the whole league audited, or a report that sends
// nothing refused under the header, in place of the first block.
enum class AuditEnd {
  kAudited,
  kReportEmpty,  // bbsinfo.lst lists no BBS
  kReportStale,  // every dated BBS an old recon, three or more of them (not with --old-report)
};

// Runs the audit on the screen left by the hand-over (title on row 2, cursor
// in column 1 of row 4) and returns when the last BBS has been audited, or
// when the report is refused after every check before the first block.
AuditEnd AuditLeague(const RunSettings& settings);

struct BbsJudgement {
  BbsFields fields;  // lastReconText as shown and used: 01/00/yyyy made 01/01/yyyy
  Verdict verdict = Verdict::kPassed;
  float daysOld = 0;  // today minus the last recon, in days; unset for no recon
  // Whether the version was compared: only when the recon passed and the
  // league has a version (the first BBS line names one).
  bool versionChecked = false;
  int reconYear = 0;                // the year the date was read in; unset for no recon
  bool reconCenturyAssumed = false;  // its year was written below 100 and taken as 19xx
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
  bool refreshFailed = false;  // the refresh ended with another status than 0 (--old-report)
  bool reportStale = false;    // bbsinfo.lst looked stale and was audited (--old-report)
  int reminderDays = 1;  // the days a reminder holds back another (--every)
};

// "9 BBSes: 4 passed, 4 reminders written (1 held), 1 without a netmail
// address": the held, without-address, already-reminded and found parts
// only when there are any ("already reminded today", or "in the last 7
// days" for 7 reminderDays), then "; versions not checked", "; report not
// refreshed", "; refresh failed" and "; report stale", each when so;
// "would be written" in a dry run.
Text SummaryLine(const AuditTally& tally, bool dryRun);

// What the dated lines of the report (those that are no no-recon line) say
// of its age. A live league of three or more BBSes that send recons always
// has a recent one; when none of three or more is within the age limit, the
// report is more likely an old copy, or from a game or mailer that stopped,
// than true of every BBS at once.
struct ReportAge {
  int datedLines = 0;
  // The newest recon, the first in report order among equals.
  Text newestBbs;
  Text newestRecon;  // its date as shown
  float newestDaysOld = 0;

  void Count(const BbsJudgement& judgement);
  bool LooksStale(float maxAgeDays) const;
};

// The line under the stale report's refusal: "the newest recon in
// bbsinfo.lst, BBS 4's of 11/20/2026, is 46 days old; the age limit is 14
// days".
Text StaleReportDetail(const ReportAge& age, float maxAgeDays);
// The note after the summary of a stale report audited all the same:
// "bbsinfo.lst looks stale: its newest recon is 46 days old".
Text StaleReportNote(const ReportAge& age);

// The label of the game whose code is `gameCode` (kGames: "Mok" for MO);
// empty for a code of no game.
Text LeagueLabel(const Text& gameCode);

}  // namespace tovan

#endif  // TOVAN_AUDIT_RECON_AUDIT_H_
