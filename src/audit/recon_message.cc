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

bool MatchAddressLine(const Text& line, const Text& matchName, AddressOverride& found) {
  if (IsRemark(line)) return false;
  int firstBar = FindText(line, "|");
  if (firstBar == 0) return false;
  if (TrimBlanksAndTabs(LeftPart(line, firstBar - 1)) != TrimBlanksAndTabs(matchName))
    return false;
  int secondBar = FindText(firstBar + 1, line, "|");
  if (secondBar == 0) return false;
  found.toName = TrimBlanksAndTabs(MidPart(line, firstBar + 1, secondBar - firstBar - 1));
  found.recipientAddress = TrimBlanksAndTabs(MidPart(line, secondBar + 1));
  return true;
}

bool MatchHoldLine(const Text& line, const Text& recipientAddress) {
  return !IsRemark(line) && TrimBlanksAndTabs(line) == TrimBlanksAndTabs(recipientAddress);
}

bool FindAddressOverride(Os& os, const Text& matchName, AddressOverride& found) {
  int channel = NextFreeChannel();
  OpenFile(os, kAddressFileName, channel, FileMode::ForReading);
  bool matched = false;
  Text line;
  while (!matched && ReadNextLine(channel, line)) matched = MatchAddressLine(line, matchName, found);
  CloseFile(channel);
  return matched;
}

bool IsOnHoldList(Os& os, const Text& recipientAddress) {
  int channel = NextFreeChannel();
  OpenFile(os, kHoldListName, channel, FileMode::ForReading);
  bool held = false;
  Text line;
  while (!held && ReadNextLine(channel, line)) held = MatchHoldLine(line, recipientAddress);
  CloseFile(channel);
  return held;
}

ReminderRecipient FindRecipient(const RunSettings& settings, const Text& leagueLabel,
                                const BbsFields& bbs) {
  ReminderRecipient recipient;
  Text matchName = bbs.bbsName;
  NodeEntry node = FindNodeEntry(settings.os, settings.gameCode, bbs.bbsNumber);
  if (node.found) {
    matchName = node.nameLine;
    recipient.recipientAddress = node.addressLine;
    recipient.addressSource = NodeListName(settings.gameCode);
  }
  recipient.toName = leagueLabel + " SysOp";
  if (settings.useAddressFile) {
    AddressOverride found;
    if (FindAddressOverride(settings.os, matchName, found)) {
      recipient.overridden = true;
      recipient.toName = found.toName;
      recipient.recipientAddress = found.recipientAddress;
      recipient.addressSource = kAddressFileName;
    }
  }
  recipient.destination = ParseNetAddress(recipient.recipientAddress);
  recipient.onHold = recipient.destination && settings.useHoldList &&
                     IsOnHoldList(settings.os, recipient.recipientAddress);
  return recipient;
}

ReminderOutcome SendReconMessage(const ReminderSender& sender, const BbsFields& bbs,
                                 const PlannedReminder& reminder, const LineTable& section,
                                 const Text& subject, const Text& reasonText) {
  const ReminderRecipient& recipient = reminder.recipient;
  if (recipient.overridden) {
    SetColour(15, 0);
    PrintLine("Using Email Address to Write");
    SetColour(10, 0);
  }
  // A BBS that neither the node list nor Email.dat gives a usable address
  // cannot be written to; say so, and what was found instead, and go on
  // with the next one rather than end the whole audit on it.
  if (!recipient.destination) {
    SetColour(12);
    PrintLine("    No valid netmail address for BBS " + bbs.bbsNumber + ", no message written!");
    SetColour(7);
    PrintLine(recipient.addressSource.empty()
                  ? "    BBS " + bbs.bbsNumber + " is not in " +
                        NodeListName(sender.settings.gameCode)
                  : "    " + recipient.addressSource + " gives \"" + recipient.recipientAddress +
                        "\" for BBS " + bbs.bbsNumber + ", which is not zone:net/node");
    return ReminderOutcome::kNoAddress;
  }
  float holdValue = 0;
  if (recipient.onHold) {
    PrintLine("    Putting Message on HOLD");
    holdValue = kHoldValue;
  }
  if (reminder.alreadySent) {
    SetColour(14);
    PrintLine("    Already reminded today, no message written!");
    return ReminderOutcome::kAlreadyReminded;
  }
  const ReminderOutcome outcome =
      recipient.onHold ? ReminderOutcome::kHeld : ReminderOutcome::kWritten;

  StoredMessage message;
  message.fromName = sender.leagueLabel + " League " + sender.config.leagueIdentifier + " LC";
  message.toName = recipient.toName;
  message.subject = subject;
  message.destination = *recipient.destination;
  message.origin = sender.origin;
  message.attribute = RoundToWhole(holdValue + kReconAttribute);
  message.text = kSpaceLine + "AUTO MESSAGE WRITTEN BY TOVAN Version " +
                 sender.settings.versionText + kSpaceLine + kSpaceLine +
                 BuildTemplateText(section);

  // A dry run goes this far, so everything but the writing is tried, and
  // says what it would have sent.
  if (sender.settings.dryRun) {
    SetColour(15);
    PrintText("    Message would be written to ");
    SetColour(10);
    PrintLine(recipient.toName + " " + recipient.recipientAddress);
    return outcome;
  }

  WriteNetmailMessage(sender.settings.os, sender.config.mailDirectory, message);

  SetColour(15);
  PrintText("    Message Written to ");
  SetColour(10);
  PrintLine(recipient.toName + " " + recipient.recipientAddress);

  LogMessageSent(sender.settings.os, reasonText,
                 recipient.toName + " at " + recipient.recipientAddress);
  return outcome;
}

}  // namespace tovan
