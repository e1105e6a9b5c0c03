// SPDX-License-Identifier: GPL-2.0-or-later
// The verdict of one line of the league report.
#include "audit/recon_audit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audit/test_support.h"
#include "base/test_support.h"
#include "base/text.h"

namespace tovan {
namespace {

// Checks the audit's pure parts without a league on disk: the verdict on one report line, the
// closing summary, the stale-report test and the game labels. Report lines are built with
// ReportLine, judged by JudgeBbsLine against the fixed day kToday, and the resulting judgements
// are either compared field by field or fed to a ReportAge. Ages therefore depend on no clock:
// 03/01/1997 is 19 days before kToday in any run. Expected texts are spelled out in full, so a
// change of wording, order or plural shows up here.
const DateSerial kToday = 35509;  // 03/20/1997

// One line of the report and what JudgeBbsLine must make of it. The flag versionChecked comes last
// with a default so that rows whose version is compared can leave it out. Rows with an old recon,
// no recon or no reference version state false, because the comparison is not reached or has
// nothing to compare with.
struct JudgeCase {
  const char* remark;
  std::string line;
  std::string referenceVersion;
  float maxAgeDays;
  Verdict verdict;
  float daysOld;
  std::string shownDate;
  bool versionChecked = true;
};
// The rows around the limit fix its edge: with a limit of 14, 03/06/1997 is 14 days old and fails,
// while 03/07/1997 is 13 days old and passes. Hence a limit of 0 fails even today's recon, whose
// age 0 is not under 0, but a future date with its negative age still passes.
const JudgeCase kJudgeCases[] = {
    {"19 days with a limit of 14", ReportLine("12", "Pit", "03/01/1997", "2.1"), "2.1", 14,
     Verdict::kOldRecon, 19, "03/01/1997", false},
    {"exactly the limit is old", ReportLine("1", "A", "03/06/1997", "2.1"), "2.1", 14,
     Verdict::kOldRecon, 14, "03/06/1997", false},
    {"one day under the limit passes", ReportLine("1", "A", "03/07/1997", "2.1"), "2.1", 14,
     Verdict::kPassed, 13, "03/07/1997"},
    {"a limit of 0 fails a recon of today", ReportLine("1", "A", "03/20/1997", "2.1"), "2.1",
     0, Verdict::kOldRecon, 0, "03/20/1997", false},
    {"a recon in the future passes the age test",
     ReportLine("1", "A", "03/23/1997", "2.1"), "2.1", 14, Verdict::kPassed, -3,
     "03/23/1997"},
    {"another version", ReportLine("1", "A", "03/19/1997", "2.0"), "2.1", 14,
     Verdict::kWrongVersion, 1, "03/19/1997"},
    {"versions compare with case", ReportLine("1", "A", "03/19/1997", "V2"), "v2", 14,
     Verdict::kWrongVersion, 1, "03/19/1997"},
    {"no reference: the version is not checked", ReportLine("1", "A", "03/19/1997", "2.1"),
     "", 14, Verdict::kPassed, 1, "03/19/1997", false},
    {"no reference and an old recon", ReportLine("1", "A", "03/01/1997", "2.1"), "", 14,
     Verdict::kOldRecon, 19, "03/01/1997", false},
    {"day 00 of January is the first", ReportLine("1", "A", "01/00/1997", "2.1"), "2.1", 100,
     Verdict::kPassed, 78, "01/01/1997"},
    {"no recon: date and version not looked at",
     ReportLine("4", "No Recons Recieved", "", "x"), "2.1", 14, Verdict::kNoRecon, 0, "",
     false},
    {"the no-recon name in other case is a BBS name",
     ReportLine("4", "no recons recieved", "03/19/1997", "2.1"), "2.1", 14, Verdict::kPassed,
     1, "03/19/1997"},
    {"a two-digit year is in the 1900s", ReportLine("1", "A", "03/17/97", "2.1"), "2.1", 14,
     Verdict::kPassed, 3, "03/17/97"},
};

// The days are whole numbers, which a float holds exactly, so plain equality serves. The remark is
// printed with a failure because the rows share these four checks.
TEST(ReconAuditTest, JudgeBbsLine) {
  for (const JudgeCase& c : kJudgeCases) {
    BbsJudgement j = JudgeBbsLine(c.line, c.referenceVersion, c.maxAgeDays, kToday, 1997);
    EXPECT_EQ(c.verdict, j.verdict) << c.remark;
    EXPECT_EQ(c.daysOld, j.daysOld) << c.remark;
    EXPECT_EQ(c.shownDate, j.fields.lastReconText) << c.remark;
    // Tells a version that was compared and found equal from one that was never compared; both end
    // in the verdict kPassed.
    EXPECT_EQ(c.versionChecked, j.versionChecked) << c.remark;
  }
}

// A line that is not a no-recon line must have a date that can be read; an error is raised rather
// than a verdict guessed. The dates cover an empty field, plain words, a thirteenth month, 29
// February of 1900, which was no leap year, and a year beyond what is accepted. An empty date is
// harmless only on a no-recon line, as the table above shows.
TEST(ReconAuditTest, AnUnreadableDateStopsTheRun) {
  for (std::string date : {"", "yesterday", "13/01/1997", "02/29/1900", "01/01/2079"}) {
    std::string line = ReportLine("1", "A", date, "2.1");
    EXPECT_TRUE(RunErrorIs(kIllegalFunctionCall, [&] {
      JudgeBbsLine(line, "2.1", 14, kToday, 1997);
    })) << date;
  }
}

// The tallies are filled by position, in the order of AuditTally's fields, so a field added
// anywhere but at the end shifts the values here. Fields left out keep their defaults:
// reminderDays stays 1 and gives "today", while the row with 7 in twelfth place gives "in the last
// 7 days".
TEST(ReconAuditTest, SummaryLine) {
  struct Case {
    AuditTally tally;
    bool dryRun;
    std::string line;
  } cases[] = {
      {{9, 4, 4, 1, 1, 0, false}, false,
       "9 BBSes: 4 passed, 4 reminders written (1 held), 1 without a netmail address"},
      {{9, 4, 4, 1, 1, 0, false}, true,
       "9 BBSes: 4 passed, 4 reminders would be written (1 held), 1 without a netmail address"},
      {{5, 1, 2, 0, 0, 2, true}, false,
       "5 BBSes: 1 passed, 2 reminders written, 2 already reminded today; versions not checked"},
      {{6, 1, 2, 0, 0, 1, true, false, 2}, true,
       "6 BBSes: 1 passed, 2 reminders would be written, 1 already reminded today, 2 found "
       "from an earlier run; versions not checked"},
      {{8, 1, 2, 0, 0, 5, false, false, 0, false, false, 7}, false,
       "8 BBSes: 1 passed, 2 reminders written, 5 already reminded in the last 7 days"},
      {{1, 0, 1, 0, 0, 0, false}, false, "1 BBS: 0 passed, 1 reminder written"},
      {{2, 1, 1, 0, 0, 0, true, true}, true,
       "2 BBSes: 1 passed, 1 reminder would be written; versions not checked; report not "
       "refreshed"},
      {{}, false, "0 BBSes: 0 passed, 0 reminders written"},
      // With --old-report, each thing that holds of the report, in this order.
      {{3, 3, 0, 0, 0, 0, false, true, 0, true, true}, false,
       "3 BBSes: 3 passed, 0 reminders written; report not refreshed; refresh failed; report "
       "stale"},
      {{3, 3, 0, 0, 0, 0, true, false, 0, false, true}, false,
       "3 BBSes: 3 passed, 0 reminders written; versions not checked; report stale"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.line, SummaryLine(c.tally, c.dryRun));
}

// Both spellings give the year 1926, so only reconCenturyAssumed tells that "26" was completed and
// "1926" was read as written.
TEST(ReconAuditTest, TheRecordsYearAndAssumedCentury) {
  BbsJudgement j = JudgeBbsLine(ReportLine("7", "A", "12/16/26", "2.1"), "2.1", 14, kToday, 1997);
  EXPECT_EQ(1926, j.reconYear);
  EXPECT_TRUE(j.reconCenturyAssumed);
  j = JudgeBbsLine(ReportLine("7", "A", "12/16/1926", "2.1"), "2.1", 14, kToday, 1997);
  EXPECT_EQ(1926, j.reconYear);
  EXPECT_FALSE(j.reconCenturyAssumed);
}

// A report looks stale when three or more of its lines hold a recon date and
// none of them is within the age limit.
TEST(ReconAuditTest, AReportThatLooksStale) {
  // Stands for a line without a date. Count must pass over it, or its unset age of 0 would look
  // like a recon of today and hide a stale report.
  const BbsJudgement none = JudgeBbsLine(ReportLine("9", "No Recons Recieved", "", ""), "", 14,
                                         kToday, 1997);
  auto dated = [](const char* number, const char* date) {
    return JudgeBbsLine(ReportLine(number, "A", date, "2.1"), "2.1", 14, kToday, 1997);
  };
  // Against kToday these are 47, 28, 14, 13 and -12 days old. With the limit of 14 used below,
  // old3 is just old and recent is just within it.
  const BbsJudgement old1 = dated("2", "02/01/1997"), old2 = dated("3", "02/20/1997"),
                     old3 = dated("4", "03/06/1997"), recent = dated("5", "03/07/1997"),
                     future = dated("6", "04/01/1997");
  const struct {
    const char* remark;
    std::vector<BbsJudgement> lines;
    bool stale;
  } cases[] = {
      {"three old recons", {old1, old2, old3}, true},
      {"two old recons are too few to tell", {old1, old2}, false},
      {"no-recon lines are not dated", {none, old1, none, old2, none}, false},
      {"only no-recon lines", {none, none, none, none}, false},
      {"one recent among old ones", {old1, old2, recent, old3}, false},
      {"a recon after today is within the limit", {old1, old2, future}, false},
      {"no line at all", {}, false},
  };
  for (const auto& c : cases) {
    // Count accumulates, so each case needs a ReportAge of its own.
    ReportAge age;
    for (const BbsJudgement& j : c.lines) age.Count(j);
    EXPECT_EQ(c.stale, age.LooksStale(14)) << c.remark;
  }
  ReportAge age;
  // BBS 4 and BBS 8 share the newest date, 14 days back, and the expected text names BBS 4, which
  // was counted first. BBS 2 comes before it but is older, so a newer line must replace the one
  // held.
  for (const BbsJudgement& j : {old1, none, old3, old2, dated("8", "03/06/1997")}) age.Count(j);
  EXPECT_EQ("the newest recon in bbsinfo.lst, BBS 4's of 03/06/1997, is 14 days old; the age "
            "limit is 14 days",
            StaleReportDetail(age, 14));
  EXPECT_EQ("bbsinfo.lst looks stale: its newest recon is 14 days old", StaleReportNote(age));
  // The same age is worded again with another limit, which changes only the last part and must
  // give "1 day" in the singular.
  EXPECT_EQ("the newest recon in bbsinfo.lst, BBS 4's of 03/06/1997, is 14 days old; the age "
            "limit is 1 day",
            StaleReportDetail(age, 1));
}

TEST(ReconAuditTest, LeagueLabel) {
  EXPECT_EQ("Mok", LeagueLabel("MO"));
  EXPECT_EQ("Zin", LeagueLabel("ZI"));
  EXPECT_EQ("Qz", LeagueLabel("QZ"));
  // Game codes are matched with case, so a lower-case code belongs to no game.
  EXPECT_EQ("", LeagueLabel("mo"));
}

}  // namespace
}  // namespace tovan
