// Composing and writing the reminder to one failing BBS.
#include "audit/recon_message.h"

#include <algorithm>

#include "audit/activity_log.h"
#include "audit/run_settings.h"
#include "audit/templates.h"
#include "base/console.h"
#include "base/files.h"
#include "base/number.h"
#include "netmail/address.h"
#include "netmail/message_writer.h"

namespace tovan {

namespace {

bool IsRemark(const Text& line) { return !line.empty() && line[0] == ';'; }

// A part of an address: an optional sign and digits, blanks or tabs around
// them, and a value that a 16-bit number holds. The sign and digits must lie
// within the 128 characters that TextToNumber reads after the leading
// blanks, or a long run of leading zeros would turn the part into another
// number when it is converted.
constexpr size_t kNumberWindow = 128;

bool IsWholeNumberPart(const Text& part) {
  size_t first = part.find_first_not_of(" \t");
  if (first == Text::npos) return false;
  size_t last = part.find_last_not_of(" \t");
  if (last - first + 1 > kNumberWindow) return false;
  Text digits = part.substr(first, last - first + 1);
  bool negative = false;
  if (digits[0] == '+' || digits[0] == '-') {
    negative = digits[0] == '-';
    digits.erase(0, 1);
  }
  if (digits.empty()) return false;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = std::min(value * 10 + (c - '0'), 100000L);
  }
  return negative ? value <= 32768 : value <= 32767;
}

int16_t PartNumber(const Text& part, Where where = Where::current()) {
  return RoundToWhole(TextToNumber(part), where);
}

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
  OpenFile("Email.dat", channel, FileMode::ForReading);
  bool matched = false;
  while (!matched && !AtEndOfFile(channel))
    matched = MatchAddressLine(ReadLine(channel), matchName, found);
  CloseFile(channel);
  return matched;
}

bool IsOnHoldList(const Text& recipientAddress) {
  int channel = NextFreeChannel();
  OpenFile("HOLD.dat", channel, FileMode::ForReading);
  bool held = false;
  while (!held && !AtEndOfFile(channel)) held = MatchHoldLine(ReadLine(channel), recipientAddress);
  CloseFile(channel);
  return held;
}

bool IsValidNetAddress(const Text& addressText) {
  size_t colon = addressText.rfind(':');
  size_t slash = addressText.rfind('/');
  size_t dot = addressText.rfind('.');
  if (colon == Text::npos || slash == Text::npos || slash < colon) return false;
  if (dot != Text::npos && dot < slash) return false;
  size_t nodeEnd = dot == Text::npos ? addressText.size() : dot;
  if (!IsWholeNumberPart(addressText.substr(0, colon)) ||
      !IsWholeNumberPart(addressText.substr(colon + 1, slash - colon - 1)) ||
      !IsWholeNumberPart(addressText.substr(slash + 1, nodeEnd - slash - 1)))
    return false;
  return dot == Text::npos || IsWholeNumberPart(addressText.substr(dot + 1));
}

void SendReconMessage(const BbsConfig& config, const Text& leagueLabel, const BbsFields& bbs,
                      const LineTable& section, const Text& subject, const Text& reasonText) {
  const RunSettings& settings = Settings();

  Text matchName = bbs.bbsName;
  Text recipientAddress;
  NodeEntry node = FindNodeEntry(bbs.bbsNumber);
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
  if (!IsValidNetAddress(recipientAddress)) {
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

  Text destZoneText, destNetText, destNodeText, destPointText;
  SplitAddress4D(recipientAddress, destZoneText, destNetText, destNodeText, destPointText);
  Text origZoneText, origNetText, origNodeText;
  SplitAddress3D(config.systemAddress, origZoneText, origNetText, origNodeText);
  // The destination was checked above; this system's own address may still
  // overflow, which ends the run (error 6) as any refused conversion does.
  int16_t destZone = PartNumber(destZoneText);
  int16_t destNet = PartNumber(destNetText);
  int16_t destNode = PartNumber(destNodeText);
  int16_t destPoint = PartNumber(destPointText);
  int16_t origZone = PartNumber(origZoneText);
  int16_t origNet = PartNumber(origNetText);
  int16_t origNode = PartNumber(origNodeText);
  int16_t attribute = RoundToWhole(holdValue + kReconAttribute);

  // A dry run goes this far, so everything but the writing is tried, and
  // says what it would have sent.
  if (settings.dryRun) {
    SetColour(15);
    PrintText("    Message would be written to ");
    SetColour(10);
    PrintLine(toName + " " + recipientAddress);
    return;
  }

  WriteNetmailMessage(config.mailDirectory, messageText,
                      leagueLabel + " League " + config.leagueIdentifier + " LC", toName, subject,
                      destZone, destNet, destNode, destPoint, origZone, origNet, origNode,
                      attribute, "");

  SetColour(15);
  PrintText("    Message Written to ");
  SetColour(10);
  PrintLine(toName + " " + recipientAddress);

  LogMessageSent(reasonText, toName + " at " + recipientAddress);
}

}  // namespace tovan
