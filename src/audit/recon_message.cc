// SPDX-License-Identifier: GPL-2.0-or-later
// Composing and writing the reminder to one failing BBS.
#include "audit/recon_message.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "audit/activity_log.h"
#include "audit/file_names.h"
#include "audit/templates.h"
#include "base/date.h"
#include "base/number.h"
#include "files/files.h"
#include "netmail/address.h"
#include "netmail/message_writer.h"

namespace tovan {

namespace {

// MatchAddressLine for a name already trimmed of blanks and tabs: field 1
// is compared where it stands, and only the line that matches is cut up.
std::optional<AddressOverride> MatchTrimmedName(const Text& line, std::string_view trimmedName) {
  // A remark and a line without "|" give no name here, so past the next check the first bar is
  // known to exist.
  const std::optional<std::string_view> name = AddressLineName(line);
  if (!name || *name != trimmedName) return std::nullopt;
  const size_t firstBar = line.find('|');
  const size_t secondBar = line.find('|', firstBar + 1);
  if (secondBar == Text::npos) return std::nullopt;
  // The third field is not cut at a further bar: "Pit| Jo |1:124/12|x" gives the recipient "Jo"
  // and the address text "1:124/12|x".
  return AddressOverride{TrimBlanksAndTabs(line.substr(firstBar + 1, secondBar - firstBar - 1)),
                         TrimBlanksAndTabs(line.substr(secondBar + 1))};
}

}  // namespace

// The test for an empty line comes first because line[0] needs a character. A ";" after a blank
// makes no remark.
bool IsRemarkLine(std::string_view line) { return !line.empty() && line[0] == ';'; }

// The view returned points into `line` and is good only as long as that text lives. A line that
// starts with "|" gives an empty name, which is not the same as nothing.
std::optional<std::string_view> AddressLineName(std::string_view line) {
  if (IsRemarkLine(line)) return std::nullopt;
  const size_t bar = line.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  return TrimmedOfBlanksAndTabs(line.substr(0, bar));
}

bool HasAddressField(std::string_view line) {
  const size_t firstBar = line.find('|');
  return firstBar != std::string_view::npos && line.find('|', firstBar + 1) != std::string_view::npos;
}

// Judges a single line, while RecipientFiles looks names up in a map built with the same
// MatchTrimmedName; a change to the matching belongs there, so that both keep agreeing.
std::optional<AddressOverride> MatchAddressLine(const Text& line, const Text& matchName) {
  return MatchTrimmedName(line, TrimmedOfBlanksAndTabs(matchName));
}

// The comparison here goes through SameAddressText, that of IsOnHoldList through AddressKey. The
// two must treat the same addresses as equal.
bool MatchHoldLine(const Text& line, const Text& recipientAddress) {
  return !IsRemarkLine(line) && SameAddressText(line, recipientAddress);
}

const std::vector<NumberedLine>& RecipientFiles::AddressLines() {
  if (!addressLines_) {
    // The optional itself marks the file as read, so an empty file is not read again at the next
    // call.
    addressLines_ = ReadNumberedLines(os_, kAddressFileName);
    for (const NumberedLine& line : *addressLines_) {
      const std::optional<std::string_view> name = AddressLineName(line.text);
      // The first usable line of a name wins. A line without a second bar never enters the map, so
      // it does not block a later one: after "Pit|Jo", the line "Pit|Al|1:124/12" still supplies
      // Al.
      if (!name || overrides_.contains(Text(*name))) continue;
      if (std::optional<AddressOverride> found = MatchTrimmedName(line.text, *name))
        overrides_.emplace(*name, std::move(*found));
    }
  }
  return *addressLines_;
}

const std::vector<NumberedLine>& RecipientFiles::HoldLines() {
  if (!holdLines_) {
    holdLines_ = ReadNumberedLines(os_, kHoldListName);
    // Different spellings of one address fall together in the set, so repeated lines do no harm.
    // The lines themselves stay in holdLines_ for callers that need them one by one.
    for (const NumberedLine& line : *holdLines_)
      if (!IsRemarkLine(line.text)) heldKeys_.insert(AddressKey(line.text));
  }
  return *holdLines_;
}

std::optional<AddressOverride> RecipientFiles::FindAddressOverride(const Text& matchName) {
  // Called for its side effect: it fills overrides_ at the first lookup. Without it the search
  // below would run on an empty map.
  AddressLines();
  auto found = overrides_.find(Text(TrimmedOfBlanksAndTabs(matchName)));
  if (found == overrides_.end()) return std::nullopt;
  return found->second;
}

bool RecipientFiles::IsOnHoldList(const Text& recipientAddress) {
  // Fills heldKeys_ at first use, as AddressLines does for the names.
  HoldLines();
  return heldKeys_.contains(AddressKey(recipientAddress));
}

ReminderRecipient FindRecipient(const RunSettings& settings, RecipientFiles& files,
                                const Text& leagueLabel, const BbsFields& bbs,
                                const std::optional<NodeEntry>& node) {
  ReminderRecipient recipient;
  recipient.bbsName = bbs.bbsName;
  // The node list's name must be in place before the Email.dat lookup below, which searches for
  // recipient.bbsName and not for the report's name.
  if (node) {
    recipient.bbsName = node->nameLine;
    recipient.recipientAddress = node->addressLine;
    recipient.addressSource = NodeListName(settings.gameCode);
    recipient.entryLine = node->lineNumber;
  }
  recipient.toName = leagueLabel + " SysOp";
  if (settings.useAddressFile) {
    // A matching line replaces name and address together, even when its address turns out invalid.
    // There is no falling back to the node list's address then; the destination stays empty and no
    // message is written.
    if (std::optional<AddressOverride> found = files.FindAddressOverride(recipient.bbsName)) {
      recipient.overridden = true;
      recipient.toName = found->toName;
      recipient.recipientAddress = found->recipientAddress;
      recipient.addressSource = kAddressFileName;
      // The line number belonged to the node list and would mislead beside the name of Email.dat.
      recipient.entryLine = 0;
    }
  }
  // Parsed only now, so that the address which won is the one checked.
  recipient.destination = ParseNetAddress(recipient.recipientAddress);
  // The order of the tests keeps HOLD.dat unread when the run does not use it or the address is
  // invalid.
  recipient.onHold = recipient.destination && settings.useHoldList &&
                     files.IsOnHoldList(recipient.recipientAddress);
  return recipient;
}

namespace {

Text SenderNameOf(const ReminderSender& sender) {
  return SenderName(sender.leagueLabel, sender.config);
}

// A number as the screen shows it, without its sign position.
Text ShownNumber(float value) { return TrimBlanks(NumberText(value)); }

const Text kNone = "none";

Text OrNone(const Text& value) { return value.empty() ? kNone : value; }

}  // namespace

TemplateCodes LeagueCodes(const BbsConfig& config, const Text& leagueLabel,
                          const Text& referenceVersion, float maxAgeDays,
                          const CalendarDay& today) {
  return {{"LEAGUE", config.leagueIdentifier},
          {"GAME", leagueLabel},
          {"COORDINATOR", config.coordinatorName},
          {"LEAGUEVERSION", OrNone(referenceVersion)},
          {"LIMIT", ShownNumber(maxAgeDays)},
          {"TODAY", SlashDayText(today)}};
}

TemplateCodes ReminderCodes(const TemplateCodes& leagueCodes, const BbsFields& bbs,
                            Verdict failing, float daysOld, const ReminderRecipient& recipient) {
  // The verdict, not the text of the date, decides whether there is a recon to show; daysOld is
  // unset for a BBS without one.
  const bool recon = ReconDated(failing);
  TemplateCodes codes = {{"BBS", recipient.bbsName},
                         {"NUMBER", bbs.bbsNumber},
                         {"LASTRECON", recon ? bbs.lastReconText : kNone},
                         {"DAYS", recon ? ShownNumber(daysOld) : kNone},
                         {"VERSION", OrNone(bbs.bbsVersion)},
                         {"SYSOP", recipient.toName},
                         {"ADDRESS", recipient.recipientAddress}};
  // The names in the two lists are all different, so the order in which they are joined hides no
  // code.
  codes.insert(codes.end(), leagueCodes.begin(), leagueCodes.end());
  return codes;
}

StoredMessage ComposeReminder(const ReminderSender& sender, const ReminderRecipient& recipient,
                              const ReminderContent& content) {
  StoredMessage message;
  message.fromName = SenderNameOf(sender);
  message.toName = recipient.toName;
  message.subject = content.subject;
  // Requires a recipient with a destination; reading an empty optional is undefined.
  // PlannedReminder::Writes is true only when there is one.
  message.destination = *recipient.destination;
  message.origin = sender.origin;
  const float holdValue = recipient.onHold ? kHoldValue : 0;
  // Adding works like setting a bit, since 385 is 256 + 128 + 1 and does not contain 512: a held
  // reminder gets 897, any other 385.
  message.attribute = RoundToWhole(holdValue + kReconAttribute);
  message.text = kSpaceLine + SignatureLine(sender.settings.versionText) + kSpaceLine +
                 kSpaceLine + ReplaceCodes(BuildTemplateText(content.section), content.codes);
  return message;
}

namespace {

// The message's own name in the path the writer gives back.
Text FileNameOf(const Text& path) {
  // Both kinds of separator are looked for, so "mail\12.msg" and "mail/12.msg" both give "12.msg".
  const size_t separator = path.find_last_of("/\\");
  return separator == Text::npos ? path : path.substr(separator + 1);
}

}  // namespace

Text SenderName(const Text& leagueLabel, const BbsConfig& config) {
  return leagueLabel + " League " + config.leagueIdentifier + " LC";
}

Text SignatureLine(const Text& versionText) {
  return "AUTO MESSAGE WRITTEN BY TOVAN Version " + versionText;
}

ReminderContent ReminderFor(const Templates& templates, const TemplateCodes& leagueCodes,
                            const BbsFields& bbs, Verdict failing, float daysOld,
                            const ReminderRecipient& recipient) {
  // Held by reference, and the content returned keeps a reference to its lines, so `templates`
  // must outlive every ReminderContent made from it.
  const TemplateSection& section = templates.Section(failing);
  TemplateCodes codes = ReminderCodes(leagueCodes, bbs, failing, daysOld, recipient);
  // Codes are replaced before the cut, so the length limit applies to the subject as sent and
  // cannot split a code. This must also come before `codes` is moved away below.
  Text subject = HeaderText(ReplaceCodes(section.subject, codes), kMaxSubjectLength);
  return {section.lines, std::move(subject), std::move(codes), failing};
}

std::optional<Text> WriteReminder(const ReminderSender& sender, const StoredMessage& message) {
  // A dry run goes this far, so everything but the writing is tried.
  if (sender.settings.dryRun) return std::nullopt;
  const MailDirectory& mail = sender.mailDirectory;
  return FileNameOf(WriteNetmailMessage(sender.settings.os, mail.onHost, mail.named, message));
}

void LogReminder(const ReminderSender& sender, const ReminderRecipient& recipient,
                 const ReminderContent& content, const Text& fileName) {
  // Should the log refuse the line, the report says which message is there
  // without it.
  const Text unlogged = "(" + fileName + " to " + recipient.recipientAddress +
                        " is written but not logged)";
  // The BBS's line, where the audit names it, goes in front.
  InContext(unlogged, [&] {
    // To be called only once the message is on the disk. Later runs go by this line to hold back
    // another reminder, which is why a refused line must be reported together with the message it
    // leaves unlogged.
    LogMessageSent(sender.settings.os,
                   RecordOfNow(sender.settings.os, recipient.toName, recipient.recipientAddress,
                               content.reason));
  });
}

}  // namespace tovan
