// The audit loop: the header, one block per BBS with its verdict, the
// failure paths that send the reminders, and the clearing of the list area
// (rows 6 to 23) whenever a block leaves the cursor below row 15.
#include "audit/recon_audit.h"

#include "audit/file_names.h"
#include "audit/recon_message.h"
#include "audit/templates.h"
#include "base/console.h"
#include "base/number.h"

namespace tovan {

namespace {

const Text kNoReconName = "No Recons Recieved";

void ShowFailed() {
  SetColour(12, 0);
  PrintLine(" - Failed");
}

// Blanks rows 6 to 23 with 75 blanks each (columns 76 to 80 keep what a long
// line put there) and puts the cursor back on row 6.
void ClearListArea() {
  PlaceCursor(6, 1);
  for (int row = 6; row <= 23; ++row) PrintLine(Blanks(75));
  PlaceCursor(6, 1);
}

// The block's lines after the first, as far as the verdict goes.
void ShowJudgement(const BbsJudgement& judgement) {
  if (judgement.verdict == Verdict::kNoRecon) return;
  SetColour(9);
  PrintText("   Last Recon: ");
  SetColour(15);
  PrintText(judgement.fields.lastReconText);
  SetColour(14);
  PrintText(NumberText(judgement.daysOld) + " Days old ");
  if (judgement.verdict == Verdict::kOldRecon) {
    ShowFailed();
    return;
  }
  SetColour(10, 0);
  PrintLine(" - OK");
  SetColour(9);
  PrintText("   Version # : ");
  SetColour(15);
  PrintText(judgement.fields.bbsVersion);
  if (judgement.verdict == Verdict::kWrongVersion) {
    SetColour(12);
    PrintLine(" - Failed");
    return;
  }
  if (judgement.versionChecked) {
    SetColour(10);
    PrintLine(" - OK");
  } else {
    SetColour(14);
    PrintLine(" - not checked");
  }
  SetColour(15);
}

// "1 BBS", "2 BBSes"; "1 reminder", "2 reminders".
Text Counted(int count, const Text& one, const Text& many) {
  return PlainNumberText(count) + " " + (count == 1 ? one : many);
}

// The verdict lines end in what becomes of the reminder.
Text WritingWords(bool dryRun) { return dryRun ? "Would write message!" : "Writing Message!"; }

void CountOutcome(ReminderOutcome outcome, AuditTally& tally) {
  switch (outcome) {
    case ReminderOutcome::kHeld:
      ++tally.held;
      ++tally.reminders;
      break;
    case ReminderOutcome::kWritten:
      ++tally.reminders;
      break;
    case ReminderOutcome::kNoAddress:
      ++tally.withoutAddress;
      break;
  }
}

}  // namespace

Text SummaryLine(const AuditTally& tally, bool dryRun) {
  Text line = Counted(tally.bbses, "BBS", "BBSes") + ": " + PlainNumberText(tally.passed) +
              " passed, " + Counted(tally.reminders, "reminder", "reminders") +
              (dryRun ? " would be written" : " written");
  if (tally.held > 0) line += " (" + PlainNumberText(tally.held) + " held)";
  if (tally.withoutAddress > 0)
    line += ", " + PlainNumberText(tally.withoutAddress) + " without a netmail address";
  if (tally.alreadyReminded > 0)
    line += ", " + PlainNumberText(tally.alreadyReminded) + " already reminded today";
  if (tally.versionsNotChecked) line += "; versions not checked";
  return line;
}

Text LeagueLabel(const Text& gameCode) {
  if (gameCode == "MO") return "Mok";
  if (gameCode == "QZ") return "Qz";
  if (gameCode == "ZI") return "Zin";
  return "";
}

BbsJudgement JudgeBbsLine(const Text& bbsLine, const Text& referenceVersion, float maxAgeDays,
                          DateSerial todaySerial, int currentYear) {
  BbsJudgement judgement;
  judgement.fields = CutBbsFields(bbsLine);
  BbsFields& fields = judgement.fields;
  if (fields.bbsName == kNoReconName) {
    judgement.verdict = Verdict::kNoRecon;
    return judgement;
  }
  // The game writes day 00 for a recon of the first days of January.
  if (LeftPart(fields.lastReconText, 5) == "01/00")
    fields.lastReconText = "01/01/" + RightPart(fields.lastReconText, 4);
  judgement.daysOld =
      static_cast<float>(todaySerial - DateTextToSerialIn(fields.lastReconText, currentYear));
  judgement.versionChecked = !(judgement.daysOld >= maxAgeDays) && !referenceVersion.empty();
  if (judgement.daysOld >= maxAgeDays)
    judgement.verdict = Verdict::kOldRecon;
  else if (judgement.versionChecked && fields.bbsVersion != referenceVersion)
    judgement.verdict = Verdict::kWrongVersion;
  else
    judgement.verdict = Verdict::kPassed;
  return judgement;
}

void AuditLeague(const RunSettings& settings) {
  const Text leagueLabel = LeagueLabel(settings.gameCode);
  const BbsConfig config = ReadBbsConfig();
  const LineTable bbsTable = ReadLeagueReport();
  const Templates templates = LoadTemplates();
  Pause(1);

  PrintCentered("-We have the information starting to Process-", 15, 3);
  PrintCentered("Hello " + config.coordinatorName + " League Coord for league " +
                    config.leagueIdentifier,
                13, 4);
  PrintCentered(RepeatChar(76, '-'), 11, 5);

  const Text referenceVersion = ReferenceVersion(bbsTable);
  const Text writing = WritingWords(settings.dryRun);
  AuditTally tally;
  // The list ends at the first empty entry (or one of blanks), also when
  // lines follow it.
  for (int entry = 1; !EndsBbsList(bbsTable.Entry(entry)); ++entry) {
    const Text& bbsLine = bbsTable.Entry(entry);
    // A failure while this BBS is audited names its line of the report
    // (the header is line 1) and its text, without the trailing blanks of
    // the unused columns.
    ContextScope context(kLeagueReportName + Text(" line ") + PlainNumberText(entry + 1) + ": \"" +
                         TrimRight(bbsLine) + "\"");
    BbsFields fields = CutBbsFields(bbsLine);
    SetColour(9);
    PrintText("BBS Number : ");
    SetColour(15);
    PrintText(fields.bbsNumber + ") ");
    SetColour(14);
    PrintLine(fields.bbsName);

    const Text todayText = TodayText();
    const int currentYear = static_cast<int>(TextToNumber(RightPart(todayText, 4)));
    BbsJudgement judgement = JudgeBbsLine(bbsLine, referenceVersion, templates.maxAgeDays,
                                          DateTextToSerial(todayText), currentYear);
    ShowJudgement(judgement);
    ++tally.bbses;
    if (judgement.verdict == Verdict::kPassed && !judgement.versionChecked)
      tally.versionsNotChecked = true;

    switch (judgement.verdict) {
      case Verdict::kNoRecon:
        SetColour(12);
        PrintLine("    No Recons Recived. " + writing);
        CountOutcome(SendReconMessage(settings, config, leagueLabel, judgement.fields,
                                      templates.noReconSection, templates.noReconSubject,
                                      "No Recon's"),
                     tally);
        break;
      case Verdict::kOldRecon:
        SetColour(12);
        PrintLine("    Old Recon was dectected, Older than" +
                  NumberText(static_cast<float>(templates.maxAgeDays - 1)) + " days.");
        PrintLine("    Recon out of date. " + writing);
        CountOutcome(SendReconMessage(settings, config, leagueLabel, judgement.fields,
                                      templates.oldReconSection, templates.oldReconSubject,
                                      "Old Recon"),
                     tally);
        break;
      case Verdict::kWrongVersion:
        SetColour(12);
        PrintLine("    Sysop is Running Version " + judgement.fields.bbsVersion);
        PrintLine("    We are running Version " + referenceVersion);
        PrintLine("    Version Number is Wrong. " + writing);
        CountOutcome(SendReconMessage(settings, config, leagueLabel, judgement.fields,
                                      templates.versionSection, templates.versionSubject,
                                      "Wrong Version"),
                     tally);
        break;
      case Verdict::kPassed:
        ++tally.passed;
        break;
    }

    Pause(1);
    if (CursorRow() > 15) ClearListArea();
  }
  // Where the next block would have begun: the last line of plain output.
  SetColour(15, 0);
  PrintLine(SummaryLine(tally, settings.dryRun));
}

}  // namespace tovan
