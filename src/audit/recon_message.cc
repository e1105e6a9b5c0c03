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
  if (TrimBlanks(LeftPart(line, firstBar - 1)) != TrimBlanks(matchName)) return false;
  int secondBar = FindText(firstBar + 1, line, "|");
  if (secondBar == 0) return false;
  found.toName = MidPart(line, firstBar + 1, secondBar - firstBar - 1);
  found.recipientAddress = MidPart(line, secondBar + 1);
  return true;
}

bool MatchHoldLine(const Text& line, const Text& recipientAddress) {
  return !IsRemark(line) && TrimBlanks(line) == TrimBlanks(recipientAddress);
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

void SendReconMessage(const RunSettings& settings, const BbsConfig& config, const Text& leagueLabel,
                      const BbsFields& bbs, const LineTable& section, const Text& subject,
                      const Text& reasonText) {
  Text matchName = bbs.bbsName;
  Text recipientAddress;
  NodeEntry node = FindNodeEntry(settings.gameCode, bbs.bbsNumber);
  if (node.found) {
    matchName = node.nameLine;
    recipientAddress = node.addressLine;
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
    }
  }

  // A BBS that neither the node list nor Email.dat gives a usable address
  // cannot be written to; say so and go on with the next one rather than
  // end the whole audit on it.
  std::optional<NetAddress> destination = ParseNetAddress(recipientAddress);
  if (!destination) {
    SetColour(12);
    PrintLine("    No valid netmail address for BBS " + bbs.bbsNumber + ", no message written!");
    return;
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

  // A dry run goes this far, so everything but the writing is tried, and
  // says what it would have sent.
  if (settings.dryRun) {
    SetColour(15);
    PrintText("    Message would be written to ");
    SetColour(10);
    PrintLine(toName + " " + recipientAddress);
    return;
  }

  WriteNetmailMessage(config.mailDirectory, message);

  SetColour(15);
  PrintText("    Message Written to ");
  SetColour(10);
  PrintLine(toName + " " + recipientAddress);

  LogMessageSent(reasonText, toName + " at " + recipientAddress);
}

}  // namespace tovan
