// Composing and writing the reminder to one failing BBS.
#include "audit/recon_message.h"

#include <optional>

#include "audit/activity_log.h"
#include "audit/file_names.h"
#include "audit/templates.h"
#include "base/number.h"
#include "console/console.h"
#include "files/files.h"
#include "netmail/address.h"
#include "netmail/message_writer.h"

namespace tovan {

namespace {

bool IsRemark(const Text& line) { return !line.empty() && line[0] == ';'; }

}  // namespace

std::optional<AddressOverride> MatchAddressLine(const Text& line, const Text& matchName) {
  if (IsRemark(line)) return std::nullopt;
  int firstBar = FindText(line, "|");
  if (firstBar == 0) return std::nullopt;
  if (TrimBlanksAndTabs(LeftPart(line, firstBar - 1)) != TrimBlanksAndTabs(matchName))
    return std::nullopt;
  int secondBar = FindText(firstBar + 1, line, "|");
  if (secondBar == 0) return std::nullopt;
  return AddressOverride{
      TrimBlanksAndTabs(MidPart(line, firstBar + 1, secondBar - firstBar - 1)),
      TrimBlanksAndTabs(MidPart(line, secondBar + 1))};
}

bool MatchHoldLine(const Text& line, const Text& recipientAddress) {
  return !IsRemark(line) && SameAddressText(line, recipientAddress);
}

std::optional<AddressOverride> FindAddressOverride(FileChannels& files, const Text& matchName) {
  int channel = files.NextFreeChannel();
  files.OpenFile(kAddressFileName, channel, FileMode::ForReading);
  std::optional<AddressOverride> found;
  Text line;
  while (!found && files.ReadNextLine(channel, line)) found = MatchAddressLine(line, matchName);
  files.CloseFile(channel);
  return found;
}

bool IsOnHoldList(FileChannels& files, const Text& recipientAddress) {
  int channel = files.NextFreeChannel();
  files.OpenFile(kHoldListName, channel, FileMode::ForReading);
  bool held = false;
  Text line;
  while (!held && files.ReadNextLine(channel, line)) held = MatchHoldLine(line, recipientAddress);
  files.CloseFile(channel);
  return held;
}

ReminderRecipient FindRecipient(const RunSettings& settings, const Text& leagueLabel,
                                const BbsFields& bbs, const std::optional<NodeEntry>& node) {
  ReminderRecipient recipient;
  Text matchName = bbs.bbsName;
  if (node) {
    matchName = node->nameLine;
    recipient.recipientAddress = node->addressLine;
    recipient.addressSource = NodeListName(settings.gameCode);
    recipient.entryLine = node->lineNumber;
  }
  recipient.toName = leagueLabel + " SysOp";
  if (settings.useAddressFile) {
    if (std::optional<AddressOverride> found = FindAddressOverride(settings.files, matchName)) {
      recipient.overridden = true;
      recipient.toName = found->toName;
      recipient.recipientAddress = found->recipientAddress;
      recipient.addressSource = kAddressFileName;
      recipient.entryLine = 0;
    }
  }
  recipient.destination = ParseNetAddress(recipient.recipientAddress);
  recipient.onHold = recipient.destination && settings.useHoldList &&
                     IsOnHoldList(settings.files, recipient.recipientAddress);
  return recipient;
}

namespace {

// A BBS that neither the node list nor Email.dat gives a usable address
// cannot be written to: the block says so, and what was found instead, and
// the audit goes on with the next one rather than end on it.
void ShowNoAddress(const ReminderSender& sender, const BbsFields& bbs,
                   const ReminderRecipient& recipient) {
  Console& console = sender.settings.console;
  console.SetColour(12);
  console.PrintLine("    No valid netmail address for BBS " + bbs.bbsNumber +
                    ", no message written!");
  console.SetColour(7);
  // The node list's line is named: the entry found may be another BBS's
  // name line that begins with the number.
  const Text source = recipient.entryLine == 0 ? recipient.addressSource
                                               : recipient.addressSource + " line " +
                                                     PlainNumberText(recipient.entryLine);
  console.PrintLine(
      recipient.addressSource.empty()
          ? "    BBS " + bbs.bbsNumber + " is not in " + NodeListName(sender.settings.gameCode)
          : "    " + source + " gives \"" + recipient.recipientAddress + "\" for BBS " +
                bbs.bbsNumber + ", which is not zone:net/node");
}

Text SenderNameOf(const ReminderSender& sender) {
  return SenderName(sender.leagueLabel, sender.config);
}

StoredMessage ComposeReminder(const ReminderSender& sender, const ReminderRecipient& recipient,
                              const ReminderContent& content) {
  StoredMessage message;
  message.fromName = SenderNameOf(sender);
  message.toName = recipient.toName;
  message.subject = content.subject;
  message.destination = *recipient.destination;
  message.origin = sender.origin;
  const float holdValue = recipient.onHold ? kHoldValue : 0;
  message.attribute = RoundToWhole(holdValue + kReconAttribute);
  message.text = kSpaceLine + SignatureLine(sender.settings.versionText) + kSpaceLine +
                 kSpaceLine + BuildTemplateText(content.section);
  return message;
}

// The line under the verdict that names the recipient: `done` says what
// became of the message.
void ShowRecipient(Console& console, const char* done, const ReminderRecipient& recipient) {
  console.SetColour(15);
  console.PrintText(done);
  console.SetColour(10);
  console.PrintLine(recipient.toName + " " + recipient.recipientAddress);
}

// The log line of a message on the disk. Should the log refuse it, the
// report says which message is there without its line.
void LogReminder(const ReminderSender& sender, const ReminderRecipient& recipient,
                 const ReminderContent& content, const Text& fileName) {
  const Text unlogged = "(" + fileName + " to " + recipient.recipientAddress +
                        " is written but not logged)";
  // The BBS's line, where the audit names it, goes in front.
  InContext(unlogged, [&] {
    LogMessageSent(sender.settings.os, sender.settings.files,
                   recipient.toName + " at " + recipient.recipientAddress, content.reasonText);
  });
}

// The message's own name in the path the writer gives back.
Text FileNameOf(const Text& path) {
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

ReminderOutcome SendReconMessage(const ReminderSender& sender, const BbsFields& bbs,
                                 const PlannedReminder& reminder,
                                 const ReminderContent& content) {
  Console& console = sender.settings.console;
  const ReminderRecipient& recipient = reminder.recipient;
  // The override and the hold are told only of a message that is written
  // (or, in a dry run, would be): the lines of a block say what happened.
  const bool writes = reminder.Writes();
  if (recipient.overridden && writes) {
    console.SetColour(15, 0);
    console.PrintLine("Using Email Address to Write");
    console.SetColour(10, 0);
  }
  if (!recipient.destination) {
    ShowNoAddress(sender, bbs, recipient);
    return ReminderOutcome::kNoAddress;
  }
  if (recipient.onHold && writes) console.PrintLine("    Putting Message on HOLD");
  if (reminder.alreadySent) {
    console.SetColour(14);
    console.PrintLine("    Already reminded today, no message written!");
    return ReminderOutcome::kAlreadyReminded;
  }
  if (reminder.foundMessage) {
    console.SetColour(14);
    if (sender.settings.dryRun) {
      console.PrintLine("    Found from an earlier run, no message would be written!");
    } else {
      console.PrintLine("    Found from an earlier run, logged now, no message written!");
      LogReminder(sender, recipient, content, *reminder.foundMessage);
    }
    return ReminderOutcome::kFound;
  }
  const ReminderOutcome outcome =
      recipient.onHold ? ReminderOutcome::kHeld : ReminderOutcome::kWritten;
  const StoredMessage message = ComposeReminder(sender, recipient, content);
  // A dry run goes this far, so everything but the writing is tried, and
  // says what it would have sent.
  if (sender.settings.dryRun) {
    ShowRecipient(console, "    Message would be written to ", recipient);
    return outcome;
  }
  const Text path = WriteNetmailMessage(sender.settings.os, sender.config.mailDirectory, message);
  ShowRecipient(console, "    Message Written to ", recipient);
  LogReminder(sender, recipient, content, FileNameOf(path));
  return outcome;
}

}  // namespace tovan
