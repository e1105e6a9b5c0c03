// SPDX-License-Identifier: GPL-2.0-or-later
// The audit, in two steps. The first reads and judges every line of the
// report and settles each failing BBS's reminder, showing and writing
// nothing; then everything the reminders to be written need is checked. The
// second draws the header, then for each BBS its block (audit/bbs_block.h),
// which ends in what was decided for it and writes its reminder, and last
// the summary.
#include "audit/recon_audit.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "audit/activity_log.h"
#include "audit/bbs_block.h"
#include "audit/file_names.h"
#include "audit/games.h"
#include "audit/mail_directory.h"
#include "audit/recon_message.h"
#include "audit/report_refresh.h"
#include "audit/templates.h"
#include "audit/unmatched_lines.h"
#include "base/number.h"
#include "console/console.h"
#include "netmail/address.h"
#include "netmail/message_reader.h"
#include "netmail/message_writer.h"
#include "os/clock.h"

namespace tovan {

namespace {

const Text kNoReconName = "No Recons Recieved";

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
    case ReminderOutcome::kAlreadyReminded:
      ++tally.alreadyReminded;
      break;
    case ReminderOutcome::kFound:
      ++tally.found;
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
    line += ", " + PlainNumberText(tally.alreadyReminded) + " already reminded " +
            (tally.reminderDays == 1 ? Text("today")
                                     : "in the last " + PlainNumberText(tally.reminderDays) +
                                           " days");
  if (tally.found > 0)
    line += ", " + PlainNumberText(tally.found) + " found from an earlier run";
  if (tally.versionsNotChecked) line += "; versions not checked";
  if (tally.reportNotRefreshed) line += "; report not refreshed";
  if (tally.refreshFailed) line += "; refresh failed";
  if (tally.reportStale) line += "; report stale";
  return line;
}

void ReportAge::Count(const BbsJudgement& judgement) {
  if (!ReconDated(judgement.verdict)) return;
  if (datedLines == 0 || judgement.daysOld < newestDaysOld) {
    newestBbs = judgement.fields.bbsNumber;
    newestRecon = judgement.fields.lastReconText;
    newestDaysOld = judgement.daysOld;
  }
  ++datedLines;
}

bool ReportAge::LooksStale(float maxAgeDays) const {
  return datedLines >= 3 && newestDaysOld >= maxAgeDays;
}

namespace {

// "46 days", "1 day".
Text DaysText(float days) {
  return TrimBlanks(NumberText(days)) + (days == 1 ? " day" : " days");
}

}  // namespace

Text StaleReportDetail(const ReportAge& age, float maxAgeDays) {
  return "the newest recon in " + Text(kLeagueReportName) + ", BBS " + age.newestBbs + "'s of " +
         age.newestRecon + ", is " + DaysText(age.newestDaysOld) + " old; the age limit is " +
         DaysText(maxAgeDays);
}

Text StaleReportNote(const ReportAge& age) {
  return kLeagueReportName + Text(" looks stale: its newest recon is ") +
         DaysText(age.newestDaysOld) + " old";
}

Text LeagueLabel(const Text& gameCode) {
  for (const Game& game : kGames)
    if (gameCode == game.code) return game.label;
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
  const DateTextReading recon = ReadDateTextIn(fields.lastReconText, currentYear);
  judgement.daysOld = static_cast<float>(todaySerial - recon.serial);
  judgement.reconYear = recon.year;
  judgement.reconCenturyAssumed = recon.centuryAssumed;
  if (judgement.daysOld >= maxAgeDays) {
    judgement.verdict = Verdict::kOldRecon;
    return judgement;
  }
  // A recon in time has its version compared, when the league names one.
  judgement.versionChecked = !referenceVersion.empty();
  judgement.verdict = judgement.versionChecked && fields.bbsVersion != referenceVersion
                          ? Verdict::kWrongVersion
                          : Verdict::kPassed;
  return judgement;
}

namespace {

// One BBS line as the first step of the audit leaves it for the second: a
// few hundred bytes, whatever the line held.
struct AuditedBbs {
  int lineNumber = 0;  // in bbsinfo.lst, the header being line 1
  Text shownLine;      // its first 80 columns without trailing blanks, for a failure report
  BbsJudgement judgement;
  PlannedReminder reminder;  // for a failing verdict
};

// A failure while a BBS is audited names its line of the report and its
// text, without the trailing blanks of the unused columns.
Text LineContext(int lineNumber, const Text& shownLine) {
  return kLeagueReportName + Text(" line ") + PlainNumberText(lineNumber) + ": \"" + shownLine +
         "\"";
}

// Line 5 of bbs.cfg (read trimmed of blanks and tabs) names the netmail
// directory. Empty, it would name the root directory: refused.
void CheckMailDirectoryNamed(const BbsConfig& config) {
  if (config.mailDirectory.empty())
    Fail(kPathNotFound, kBbsConfigName + Text(" line 5 names no netmail directory"));
}

// What the first step reads and settles, for the second to show.
struct JudgedLeague {
  std::vector<AuditedBbs> bbses;
  Text referenceVersion;  // the first BBS line's, which every BBS is held to
  // Every BBS's name and node-list address, passing ones too, for naming
  // the lines of Email.dat and HOLD.dat that match none; only when the run
  // uses one of them.
  std::vector<KnownBbs> known;
  ReportAge age;
  // The lines of the report named after the summary, in report order: a
  // BBS listed again, a recon date that cannot be right.
  std::vector<Text> namedLines;
};

// A failing BBS's reminder: its recipient, and whether the log's lines of
// the days read already have it, in which case it goes out again only when
// asked for.
PlannedReminder PlanReminder(const RunSettings& settings, RecipientFiles& files,
                             const Text& leagueLabel,
                             const BbsJudgement& judgement, const std::optional<NodeEntry>& node,
                             LoggedReminders& logged) {
  PlannedReminder reminder;
  reminder.recipient = FindRecipient(settings, files, leagueLabel, judgement.fields, node);
  const ReminderRecipient& to = reminder.recipient;
  if (to.destination && !settings.resend)
    reminder.alreadySent = logged.Take(to.recipientAddress, judgement.verdict);
  return reminder;
}

// The first step: every BBS line read and judged, and each failing BBS's
// recipient found and its reminder settled, with nothing shown or written.
// A failing BBS is looked up in the node list, and so is every BBS when the
// run uses Email.dat or HOLD.dat; once each. A BBS is audited once: a line
// with the number of an earlier one is only named, its date not read.
JudgedLeague JudgeLeague(const RunSettings& settings, NodeList& nodeList,
                         RecipientFiles& files, const Text& leagueLabel,
                         const Templates& templates, const CalendarDay& today,
                         LoggedReminders& logged) {
  const DateSerial todaySerial = DaySerial(today);
  JudgedLeague league;
  std::map<Text, int> firstLines;  // each BBS number's first line
  LeagueReportReader report(settings.os);
  while (std::optional<LeagueReportReader::Line> line = report.NextBbsLine()) {
    const Text bbsNumber = CutBbsFields(line->text).bbsNumber;
    const auto [first, isNew] = firstLines.emplace(bbsNumber, line->number);
    if (!isNew) {
      league.namedLines.push_back(RepeatedBbsLine(line->number, bbsNumber, first->second));
      continue;
    }
    AuditedBbs bbs;
    bbs.lineNumber = line->number;
    bbs.shownLine = TrimRight(LeftPart(line->text, 80));
    InContext(LineContext(line->number, TrimRight(line->text)), [&] {
      if (league.bbses.empty()) league.referenceVersion = CutBbsFields(line->text).bbsVersion;
      bbs.judgement = JudgeBbsLine(line->text, league.referenceVersion, templates.maxAgeDays,
                                   todaySerial, today.year);
      const bool failing = bbs.judgement.verdict != Verdict::kPassed;
      const bool known = settings.useAddressFile || settings.useHoldList;
      std::optional<NodeEntry> node;
      if (failing || known)
        node = nodeList.FindNodeEntry(bbs.judgement.fields.bbsNumber,
                                      failing ? CutOffEntry::kStopsTheRun : CutOffEntry::kIsNoEntry);
      if (known) league.known.push_back(KnownBbsOf(bbs.judgement.fields, node));
      if (failing)
        bbs.reminder = PlanReminder(settings, files, leagueLabel, bbs.judgement, node, logged);
    });
    league.age.Count(bbs.judgement);
    if (std::optional<Text> odd = OddReconDateLine(bbs.lineNumber, bbs.judgement))
      league.namedLines.push_back(std::move(*odd));
    league.bbses.push_back(std::move(bbs));
  }
  return league;
}

// "TOVAN.CFG has no :VERSION: section", and, when the marker stands inside
// another section whose end line is missing, where it is; else the line
// that comes nearest to it, when one does: `(line 12 reads ":VERSION")`.
Text MissingSectionDetail(const Templates& templates, Verdict failing) {
  const Text marker = SectionMarker(failing);
  Text detail = kTemplatesName + Text(" has no ") + marker + " section";
  for (const SwallowedMarker& swallowed : templates.swallowedMarkers) {
    if (swallowed.marker == marker)
      return detail + ": line " + PlainNumberText(swallowed.lineNumber) + " is " +
             SwallowedMarkerFate(swallowed);
  }
  if (const std::optional<NearMissMarker> near = FindNearMissMarker(templates, failing))
    return detail + " (line " + PlainNumberText(near->lineNumber) + " reads \"" +
           near->lineText + "\")";
  return detail;
}

// A reminder among the messages found: its address's key (AddressKey), its
// subject as the header holds it.
Text FoundKey(const Text& addressKey, const Text& subject) {
  return addressKey + "\n" + HeaderText(subject, kMaxSubjectLength);
}

// The messages an earlier run of today left in the mail directory without a
// log line: every message of this program's of today (its date, its sender,
// its signature) that no line of `logLines` (today's) accounts for. A line
// accounts for one message to its address with the subject that a reminder
// of this run for its address and reason goes out with: with codes in the
// subject, two BBSes at one address may have two, tried in report order. A
// failing BBS still to be written to whose reminder such a message is (its
// address and its subject as it goes out) takes it, the first in report
// order first, and is logged instead of written again. Not asked for with
// --resend, which writes them anyway; the directory is read only when some
// reminder is to be written.
void TakeFoundMessages(const RunSettings& settings, const BbsConfig& config,
                       const Text& leagueLabel, const Templates& templates,
                       const TemplateCodes& leagueCodes, const CalendarDay& today,
                       const Text& mailDirectory,
                       const std::vector<LoggedReminders::Lines>& logLines,
                       JudgedLeague& league) {
  if (settings.resend) return;
  if (std::none_of(league.bbses.begin(), league.bbses.end(),
                   [](const AuditedBbs& bbs) { return bbs.reminder.Writes(); }))
    return;
  const MessageSignature signature{today, SenderName(leagueLabel, config),
                                   SignatureLine(settings.versionText)};
  // The subject of each failing BBS's reminder with an address, and the
  // subjects of each address and reason, in report order.
  std::vector<Text> subjects(league.bbses.size());
  std::map<ReminderKey, std::vector<Text>> subjectsOfKey;
  for (size_t i = 0; i < league.bbses.size(); ++i) {
    const AuditedBbs& bbs = league.bbses[i];
    if (bbs.judgement.verdict == Verdict::kPassed || !bbs.reminder.recipient.destination)
      continue;
    const BbsJudgement& judgement = bbs.judgement;
    subjects[i] = ReminderFor(templates, leagueCodes, judgement.fields, judgement.verdict,
                              judgement.daysOld, bbs.reminder.recipient)
                      .subject;
    std::vector<Text>& ofKey = subjectsOfKey[KeyOf(bbs.reminder.recipient.recipientAddress,
                                                   bbs.judgement.verdict)];
    if (std::find(ofKey.begin(), ofKey.end(), subjects[i]) == ofKey.end())
      ofKey.push_back(subjects[i]);
  }
  // The file names of each reminder's messages, in the order of their
  // numbers; the lines of the log account for the first ones.
  std::map<Text, std::vector<Text>> unlogged;
  for (FoundMessage& message : FindMessagesOfDay(settings.os, mailDirectory, signature))
    unlogged[FoundKey(AddressKey(message.destination), message.subject)].push_back(
        std::move(message.fileName));
  for (const LoggedReminders::Lines& lines : logLines) {
    auto ofKey = subjectsOfKey.find(lines.key);
    if (ofKey == subjectsOfKey.end()) continue;
    size_t left = static_cast<size_t>(lines.count);
    for (const Text& subject : ofKey->second) {
      auto messages = unlogged.find(FoundKey(lines.key.address, subject));
      if (messages == unlogged.end()) continue;
      std::vector<Text>& names = messages->second;
      const size_t accounted = std::min(left, names.size());
      names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(accounted));
      left -= accounted;
      if (left == 0) break;
    }
  }
  for (size_t i = 0; i < league.bbses.size(); ++i) {
    AuditedBbs& bbs = league.bbses[i];
    if (!bbs.reminder.Writes()) continue;
    const Text key = FoundKey(AddressKey(*bbs.reminder.recipient.destination), subjects[i]);
    auto messages = unlogged.find(key);
    if (messages == unlogged.end() || messages->second.empty()) continue;
    bbs.reminder.foundMessage = messages->second.front();
    messages->second.erase(messages->second.begin());
  }
}

// Everything a message to be written needs is checked before the first
// block: its section, this system's address (error 5 or 6 when it cannot be
// cut or its parts overflow), and a log that takes lines. Gives the origin
// of every message, parsed once here, and only when some reminder will be
// written (a dry run's would-be reminders included). A message found from
// an earlier run needs only the log. A run that will write nothing (a dry
// run, a report refused) checks the log as a dry run does, creating none.
NetAddress CheckBeforeTheFirstBlock(const RunSettings& settings, const BbsConfig& config,
                                    const Templates& templates, const JudgedLeague& league,
                                    bool writesNothing) {
  bool writes = false;
  bool logs = false;
  for (const AuditedBbs& bbs : league.bbses) {
    if (bbs.judgement.verdict == Verdict::kPassed || !bbs.reminder.Logs()) continue;
    logs = true;
    if (!bbs.reminder.Writes()) continue;
    if (!templates.Section(bbs.judgement.verdict).present)
      Fail(kIllegalFunctionCall, MissingSectionDetail(templates, bbs.judgement.verdict));
    writes = true;
  }
  NetAddress origin;
  if (writes) origin = ParseSystemAddress(config.systemAddress);
  if (logs) PrepareActivityLog(settings.os, writesNothing);
  return origin;
}

void ShowHeader(Console& console, const BbsConfig& config) {
  console.Pause(1);
  console.PrintCentered("-We have the information starting to Process-", 15, 3);
  console.PrintCentered(
      "Hello " + config.coordinatorName + " League Coord for league " + config.leagueIdentifier, 13,
      4);
  console.PrintCentered(RepeatChar(76, '-'), 11, 5);
}

// One BBS's block, counted into `tally`; a failing one's reminder is sent.
void ShowBlock(const ReminderSender& sender, const Templates& templates,
               const JudgedLeague& league, const AuditedBbs& bbs, AuditTally& tally) {
  // Only the disk can refuse from here on; its refusal names the BBS.
  InContext(LineContext(bbs.lineNumber, bbs.shownLine), [&] {
    const BbsJudgement& judgement = bbs.judgement;
    ++tally.bbses;
    if (const std::optional<ReminderOutcome> outcome =
            ShowBbsBlock(sender, templates, league.referenceVersion, judgement, bbs.reminder)) {
      CountOutcome(*outcome, tally);
    } else {
      ++tally.passed;
      if (!judgement.versionChecked) tally.versionsNotChecked = true;
    }
  });
}

// The lines under the summary, in colour 14: what the sysop should know
// about the run beyond its count.
void ShowAfterSummary(Console& console, const std::vector<Text>& notes) {
  console.SetColour(14);
  for (const Text& note : notes) console.PrintLine(note);
}

// A draft's path as the run shows it: in the directory as line 5 names it.
Text ShownDraftPath(const MailDirectory& mail, const Text& path) {
  if (mail.onHost == mail.written) return path;
  const Text name = path.substr(path.find_last_of("\\/") + 1);
  const char separator = mail.written.find('\\') != Text::npos ? '\\' : '/';
  const bool ends = !mail.written.empty() &&
                    (mail.written.back() == '\\' || mail.written.back() == '/');
  return mail.written + (ends ? "" : Text(1, separator)) + name;
}

// A line under the summary for each draft an earlier run left.
std::vector<Text> LeftoverDraftLines(const MailDirectory& mail,
                                     const std::vector<LeftoverDraft>& drafts) {
  std::vector<Text> lines;
  for (const LeftoverDraft& draft : drafts) {
    Text line = ShownDraftPath(mail, draft.path) + ", left by an earlier run, ";
    switch (draft.fate) {
      case LeftoverDraft::Fate::kRemoved:
        line += "removed";
        break;
      case LeftoverDraft::Fate::kWouldBeRemoved:
        line += "would be removed";
        break;
      case LeftoverDraft::Fate::kNotRemoved:
        line += "not removed";
        break;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

AuditEnd AuditLeague(const RunSettings& settings) {
  const Text leagueLabel = LeagueLabel(settings.gameCode);
  const BbsConfig config = ReadBbsConfig(settings.os);
  CheckMailDirectoryNamed(config);
  const MailDirectory mail = MailDirectoryOf(settings.os, config.mailDirectory, settings.drives);
  CheckMessageDirectory(settings.os, mail.onHost, mail.named);
  const Templates templates = LoadTemplates(settings.os);
  const CalendarDay today = DayOfMoment(CurrentMoment(settings.os));
  LoggedReminders logged = ReadRemindersOf(settings.os, today, settings.everyDays);
  const std::vector<LoggedReminders::Lines> logLines = logged.LinesOfToday();
  // The node list, Email.dat and HOLD.dat are each read once, at the first
  // BBS looked up in them, whatever the number of BBSes. The node list and
  // its index go once the league is judged, before the netmail directory is
  // listed: what the judgement needs of them it has copied.
  RecipientFiles recipientFiles(settings.os);
  JudgedLeague league = [&] {
    NodeList nodeList(settings.os, settings.gameCode);
    return JudgeLeague(settings, nodeList, recipientFiles, leagueLabel, templates, today, logged);
  }();
  const TemplateCodes leagueCodes =
      LeagueCodes(config, leagueLabel, league.referenceVersion, templates.maxAgeDays, today);
  TakeFoundMessages(settings, config, leagueLabel, templates, leagueCodes, today, mail.onHost,
                    logLines, league);
  std::vector<Text> named = std::move(league.namedLines);
  const std::vector<Text> unmatched =
      UnmatchedLines(settings, recipientFiles, templates, league.known);
  named.insert(named.end(), unmatched.begin(), unmatched.end());
  // A report that lists no BBS, or that looks stale, sends nothing (a stale
  // one only with --old-report); it is refused once everything a run checks
  // before its first block has been checked, so that a run that stops on
  // one of those stops as it would have.
  const bool looksStale = league.age.LooksStale(templates.maxAgeDays);
  const bool empty = league.bbses.empty();
  const bool refused = empty || (looksStale && !settings.oldReport);
  const ReminderSender sender{
      settings, config, mail, leagueLabel,
      CheckBeforeTheFirstBlock(settings, config, templates, league, settings.dryRun || refused),
      leagueCodes, today};

  ShowHeader(settings.console, config);
  if (empty) {
    ShowNothingSent(settings.console, kLeagueReportName + Text(" lists no BBS; nothing was sent."));
    return AuditEnd::kReportEmpty;
  }
  if (refused) {
    ShowNothingSent(settings.console, "The league report looks stale; nothing was sent.",
                    StaleReportDetail(league.age, templates.maxAgeDays));
    return AuditEnd::kReportStale;
  }
  AuditTally tally;
  tally.reportNotRefreshed = !settings.refresh.rewritten;
  tally.refreshFailed = settings.refresh.status != 0;
  tally.reportStale = looksStale;
  tally.reminderDays = settings.everyDays;
  for (const AuditedBbs& bbs : league.bbses) ShowBlock(sender, templates, league, bbs, tally);
  // Once the run's own messages are written, what earlier runs left of
  // theirs goes; the summary's notes name it.
  std::vector<Text> notes = RefreshNotes(settings.refresh);
  if (looksStale) notes.push_back(StaleReportNote(league.age));
  const std::vector<Text> drafts = LeftoverDraftLines(
      mail, RemoveLeftoverDrafts(settings.os, mail.onHost, settings.dryRun));
  notes.insert(notes.end(), drafts.begin(), drafts.end());
  // Where the next block would have begun, the lines that match nothing
  // under it: the last lines of plain output.
  settings.console.SetColour(15, 0);
  settings.console.PrintLine(SummaryLine(tally, settings.dryRun));
  ShowAfterSummary(settings.console, notes);
  ShowUnmatchedLines(settings.console, named);
  return AuditEnd::kAudited;
}

}  // namespace tovan
