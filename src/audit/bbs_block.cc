// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing one BBS's block of the audit, its reminder sent on the way.
#include "audit/bbs_block.h"

#include "audit/league_files.h"
#include "base/date.h"
#include "base/number.h"
#include "console/console.h"

namespace tovan {

namespace {

// The colours of a block, on black.
constexpr int kLabel = 9;         // "BBS Number :", "Last Recon:", "Version # :"
constexpr int kValue = 15;        // the BBS's number, its recon date and version
constexpr int kNameOrNote = 14;   // its name, the age, and lines to take note of
constexpr int kPassing = 10;      // " - OK", the recipient
constexpr int kFailing = 12;      // " - Failed", the verdict lines, no address
constexpr int kExplanation = 7;   // what the node list or Email.dat gave instead

void ShowPart(Console& console, int colour, const Text& text) {
  console.SetColour(colour, 0);
  console.PrintText(text);
}

void ShowLine(Console& console, int colour, const Text& text) {
  console.SetColour(colour, 0);
  console.PrintLine(text);
}

// The first line: the BBS's number and name.
void ShowTitle(Console& console, const BbsFields& fields) {
  ShowPart(console, kLabel, "BBS Number : ");
  ShowPart(console, kValue, fields.bbsNumber + ") ");
  ShowLine(console, kNameOrNote, fields.bbsName);
}

// The judgement lines after the first, as many as the verdict shows: the
// last one shown fails a failing BBS.
void ShowJudgement(Console& console, const BbsJudgement& judgement) {
  const int shown = JudgementLinesOf(judgement.verdict);
  for (int line = 1; line <= shown; ++line) {
    if (line == 1) {
      ShowPart(console, kLabel, "   Last Recon: ");
      ShowPart(console, kValue, judgement.fields.lastReconText);
      ShowPart(console, kNameOrNote, NumberText(judgement.daysOld) + " Days old ");
    } else {
      ShowPart(console, kLabel, "   Version # : ");
      ShowPart(console, kValue, judgement.fields.bbsVersion);
    }
    if (judgement.verdict != Verdict::kPassed && line == shown)
      ShowLine(console, kFailing, " - Failed");
    else if (line == 2 && !judgement.versionChecked)
      ShowLine(console, kNameOrNote, " - not checked");
    else
      ShowLine(console, kPassing, " - OK");
  }
}

// What a verdict line puts between its texts.
Text VerdictValueText(VerdictValue value, const BbsJudgement& judgement, float maxAgeDays,
                      const Text& referenceVersion) {
  switch (value) {
    case VerdictValue::kNothing:
      return Text();
    case VerdictValue::kAgeLimitLessOne:
      return NumberText(static_cast<float>(maxAgeDays - 1));
    case VerdictValue::kBbsVersion:
      return judgement.fields.bbsVersion;
    case VerdictValue::kLeagueVersion:
      return referenceVersion;
  }
  return Text();
}

// The verdict lines of a failing BBS, its row's; the last ends in what
// becomes of the reminder (`writing`) when one is written (or, in a dry run,
// would be), and after the verdict when none is.
void ShowFailurePath(Console& console, const BbsJudgement& judgement, float maxAgeDays,
                     const Text& referenceVersion, const Text& writing) {
  const auto& lines = RowOf(judgement.verdict).lines;
  for (size_t at = 0; at < lines.size() && !lines[at].Unused(); ++at) {
    const VerdictLine& line = lines[at];
    const bool last = at + 1 == lines.size() || lines[at + 1].Unused();
    Text text = Text(line.before) +
                VerdictValueText(line.value, judgement, maxAgeDays, referenceVersion) +
                Text(line.after);
    if (last && !writing.empty()) text += " " + writing;
    ShowLine(console, kFailing, text);
  }
}

// A BBS that neither the node list nor Email.dat gives a usable address
// cannot be written to: the block says so, and what was found instead, and
// the audit goes on with the next one rather than end on it.
void ShowNoAddress(Console& console, const Text& gameCode, const BbsFields& bbs,
                   const ReminderRecipient& recipient) {
  ShowLine(console, kFailing,
           "    No valid netmail address for BBS " + bbs.bbsNumber + ", no message written!");
  // The node list's line is named: the entry found may be another BBS's
  // name line that begins with the number.
  const Text source = recipient.entryLine == 0 ? recipient.addressSource
                                               : recipient.addressSource + " line " +
                                                     PlainNumberText(recipient.entryLine);
  ShowLine(console, kExplanation,
           recipient.addressSource.empty()
               ? "    BBS " + bbs.bbsNumber + " is not in " + NodeListName(gameCode)
               : "    " + source + " gives \"" + recipient.recipientAddress + "\" for BBS " +
                     bbs.bbsNumber + ", which is not zone:net/node");
}

// The line that names the recipient: `done` says what became of the message.
void ShowRecipient(Console& console, const char* done, const ReminderRecipient& recipient) {
  ShowPart(console, kValue, done);
  ShowLine(console, kPassing, recipient.toName + " " + recipient.recipientAddress);
}

// The subject and the text of a message as it would go out, under the line
// that names its recipient: the text's lines after its control lines, each
// indented, a line of one blank shown empty.
void ShowMessageText(Console& console, const StoredMessage& message) {
  const Text indent = Blanks(8);
  ShowLine(console, kExplanation, indent + "Subject: " + message.subject);
  size_t at = 0;
  size_t end = 0;
  while ((end = message.text.find("\r\n", at)) != Text::npos) {
    const Text line = message.text.substr(at, end - at);
    console.PrintLine(line == " " ? Text() : indent + line);
    at = end + 2;
  }
}

// The lines that follow a failing BBS's verdict lines, the reminder written
// and logged as `reminder` plans it.
ReminderOutcome ShowReminder(const ReminderSender& sender, const BbsFields& bbs,
                             const PlannedReminder& reminder, const ReminderContent& content) {
  Console& console = sender.settings.console;
  const ReminderRecipient& recipient = reminder.recipient;
  // The override and the hold are told only of a message that is written
  // (or, in a dry run, would be): the lines of a block say what happened.
  const bool writes = reminder.Writes();
  // After the override's line the colour stays green up to the recipient's:
  // the hold line is green, and so is the report of a write refused.
  int holdColour = kFailing;
  if (recipient.overridden && writes) {
    ShowLine(console, kValue, "Using Email Address to Write");
    console.SetColour(kPassing, 0);
    holdColour = kPassing;
  }
  if (!recipient.destination) {
    ShowNoAddress(console, sender.settings.gameCode, bbs, recipient);
    return ReminderOutcome::kNoAddress;
  }
  if (recipient.onHold && writes) ShowLine(console, holdColour, "    Putting Message on HOLD");
  if (reminder.alreadySent) {
    const CalendarDay& day = *reminder.alreadySent;
    const CalendarDay& today = sender.today;
    const bool ofToday = day == today;
    ShowLine(console, kNameOrNote,
             "    Already reminded " + (ofToday ? Text("today") : "on " + SlashDayText(day)) +
                 ", no message written!");
    return ReminderOutcome::kAlreadyReminded;
  }
  if (reminder.foundMessage) {
    if (sender.settings.dryRun) {
      ShowLine(console, kNameOrNote, "    Found from an earlier run, no message would be written!");
    } else {
      ShowLine(console, kNameOrNote,
               "    Found from an earlier run, logged now, no message written!");
      LogReminder(sender, recipient, content, *reminder.foundMessage);
    }
    return ReminderOutcome::kFound;
  }
  const ReminderOutcome outcome =
      recipient.onHold ? ReminderOutcome::kHeld : ReminderOutcome::kWritten;
  const StoredMessage message = ComposeReminder(sender, recipient, content);
  const std::optional<Text> written = WriteReminder(sender, message);
  if (!written) {
    // A dry run says what it would have sent.
    ShowRecipient(console, "    Message would be written to ", recipient);
    if (sender.settings.showText) ShowMessageText(console, message);
    return outcome;
  }
  ShowRecipient(console, "    Message Written to ", recipient);
  LogReminder(sender, recipient, content, *written);
  return outcome;
}

// Blanks rows 6 to 23 with 75 blanks each (columns 76 to 80 keep what a long
// line put there) and puts the cursor back on row 6. The blanks take the
// colour the block ends in: white after a passed BBS, its last line's after
// a failing one.
void ClearListArea(Console& console) {
  console.PlaceCursor(6, 1);
  for (int row = 6; row <= 23; ++row) console.PrintLine(Blanks(75));
  console.PlaceCursor(6, 1);
}

// The verdict lines end in what becomes of the reminder.
Text WritingWords(bool dryRun) { return dryRun ? "Would write message!" : "Writing Message!"; }

}  // namespace

std::optional<ReminderOutcome> ShowBbsBlock(const ReminderSender& sender,
                                            const Templates& templates,
                                            const Text& referenceVersion,
                                            const BbsJudgement& judgement,
                                            const PlannedReminder& reminder) {
  Console& console = sender.settings.console;
  ShowTitle(console, judgement.fields);
  ShowJudgement(console, judgement);
  std::optional<ReminderOutcome> outcome;
  if (judgement.verdict == Verdict::kPassed) {
    console.SetColour(kValue, 0);
  } else {
    ShowFailurePath(console, judgement, templates.maxAgeDays, referenceVersion,
                    reminder.Writes() ? WritingWords(sender.settings.dryRun) : Text());
    outcome = ShowReminder(sender, judgement.fields, reminder,
                           ReminderFor(templates, sender.leagueCodes, judgement.fields,
                                       judgement.verdict, judgement.daysOld,
                                       reminder.recipient));
  }
  console.Pause(1);
  if (console.CursorRow() > 15) ClearListArea(console);
  return outcome;
}

}  // namespace tovan
