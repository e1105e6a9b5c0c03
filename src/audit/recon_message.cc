// Composing and writing the reminder to one failing BBS.
#include "audit/recon_message.h"

#include <optional>

#include "audit/activity_log.h"
#include "audit/file_names.h"
#include "audit/templates.h"
#include "base/console.h"
#include "base/files.h"
#include "base/number.h"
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

bool FindAddressOverride(const Text& matchName, AddressOverride& found) {
  int channel = NextFreeChannel();
  OpenFile(kAddressFileName, channel, FileMode::ForReading);
  bool matched = false;
  Text line;
  while (!matched && ReadNextLine(channel, line)) matched = MatchAddressLine(line, matchName, found);
  CloseFile(channel);
  return matched;
}

bool IsOnHoldList(const Text& recipientAddress) {
  int channel = NextFreeChannel();
  OpenFile(kHoldListName, channel, FileMode::ForReading);
  bool held = false;
  Text line;
  while (!held && ReadNextLine(channel, line)) held = MatchHoldLine(line, recipientAddress);
  CloseFile(channel);
  return held;
}

ReminderOutcome SendReconMessage(const RunSettings& settings, const BbsConfig& config,
                                 const Text& leagueLabel, const BbsFields& bbs,
                                 const LineTable& section, const Text& subject,
                                 const Text& reasonText) {
  Text matchName = bbs.bbsName;
  Text recipientAddress;
  // The file that gave the address: the node list, or Email.dat over it;
  // none when neither knows the BBS.
  Text addressSource;
  NodeEntry node = FindNodeEntry(settings.gameCode, bbs.bbsNumber);
  if (node.found) {
    matchName = node.nameLine;
    recipientAddress = node.addressLine;
    addressSource = NodeListName(settings.gameCode);
  }

  Text messageText = BuildTemplateText(section);
  Text toName = leagueLabel + " SysOp";

  if (settings.useAddressFile) {
    AddressOverride found;
    if (FindAddressOverride(matchName, found)) {
      SetColour(15, 0);
      PrintLine("Using Email Address to Write");
      SetColour(10, 0);
      toName = found.toName;
      recipientAddress = found.recipientAddress;
      addressSource = kAddressFileName;
    }
  }

  // A BBS that neither the node list nor Email.dat gives a usable address
  // cannot be written to; say so, and what was found instead, and go on
  // with the next one rather than end the whole audit on it.
  std::optional<NetAddress> destination = ParseNetAddress(recipientAddress);
  if (!destination) {
    SetColour(12);
    PrintLine("    No valid netmail address for BBS " + bbs.bbsNumber + ", no message written!");
    SetColour(7);
    PrintLine(addressSource.empty()
                  ? "    BBS " + bbs.bbsNumber + " is not in " + NodeListName(settings.gameCode)
                  : "    " + addressSource + " gives \"" + recipientAddress + "\" for BBS " +
                        bbs.bbsNumber + ", which is not zone:net/node");
    return ReminderOutcome::kNoAddress;
  }

  float holdValue = 0;
  if (settings.useHoldList && IsOnHoldList(recipientAddress)) {
    PrintLine("    Putting Message on HOLD");
    holdValue = kHoldValue;
  }

  messageText = kSpaceLine + "AUTO MESSAGE WRITTEN BY TOVAN Version " + settings.versionText +
                kSpaceLine + kSpaceLine + messageText;

  StoredMessage message;
  message.fromName = leagueLabel + " League " + config.leagueIdentifier + " LC";
  message.toName = toName;
  message.subject = subject;
  message.destination = *destination;
  // This system's own address is read leniently, as the game writes it; one
  // it cannot cut or whose parts overflow ends the run (error 5 or 6).
  message.origin = ParseSystemAddress(config.systemAddress);
  message.attribute = RoundToWhole(holdValue + kReconAttribute);
  message.text = messageText;
  const ReminderOutcome outcome =
      holdValue != 0 ? ReminderOutcome::kHeld : ReminderOutcome::kWritten;

  // A dry run goes this far, so everything but the writing is tried, and
  // says what it would have sent.
  if (settings.dryRun) {
    SetColour(15);
    PrintText("    Message would be written to ");
    SetColour(10);
    PrintLine(toName + " " + recipientAddress);
    return outcome;
  }

  WriteNetmailMessage(config.mailDirectory, message);

  SetColour(15);
  PrintText("    Message Written to ");
  SetColour(10);
  PrintLine(toName + " " + recipientAddress);

  LogMessageSent(reasonText, toName + " at " + recipientAddress);
  return outcome;
}

}  // namespace tovan
