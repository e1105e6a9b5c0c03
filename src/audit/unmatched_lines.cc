// SPDX-License-Identifier: GPL-2.0-or-later
// Naming the lines of Email.dat, HOLD.dat and TOVAN.CFG that match nothing.
#include "audit/unmatched_lines.h"

#include <map>
#include <set>

#include "audit/file_names.h"
#include "audit/recon_message.h"
#include "base/ascii_case.h"
#include "base/number.h"
#include "files/files.h"
#include "netmail/address.h"

namespace tovan {

namespace {

// Compares the lines of the recipient files and the template scan with the BBSes of the report,
// and turns each one left over into a single text that opens with its file name and line number.
// UnmatchedLines gathers the texts of whole files in a fixed order, while RepeatedBbsLine and
// OddReconDateLine each word one report line for a caller that passes its number. The comparisons
// need the complete list of KnownBbs, since a BBS left out of it would make its own lines look
// unmatched. Printing is left to ShowUnmatchedLines.
constexpr size_t kLinesShown = 10;

Text LineLabel(const char* fileName, int number) {
  return Text(fileName) + " line " + PlainNumberText(number) + ": ";
}

// The league's text files as the run read them, in the order it read them.
std::vector<Text> LeagueTextFiles(const RunSettings& settings) {
  std::vector<Text> names = {kBbsConfigName, NodeListName(settings.gameCode), kLeagueReportName,
                             kTemplatesName};
  // Added only when in use, so that UnmatchedLines does not open a file the run did without.
  if (settings.useAddressFile) names.emplace_back(kAddressFileName);
  if (settings.useHoldList) names.emplace_back(kHoldListName);
  return names;
}

}  // namespace

KnownBbs KnownBbsOf(const BbsFields& bbs, const std::optional<NodeEntry>& node) {
  // Without an entry the address stays empty, which UnmatchedHoldLines takes as "no address to
  // compare".
  if (node) return {node->nameLine, node->addressLine};
  return {bbs.bbsName, ""};
}

std::vector<Text> UnmatchedAddressLines(const std::vector<NumberedLine>& addressLines,
                                        const std::vector<KnownBbs>& bbses) {
  std::set<Text> names;
  // The first BBS's name, in report order, by its name in ASCII upper case:
  // the near miss the sysop sees as the same name.
  std::map<Text, Text> foldedNames;
  for (const KnownBbs& bbs : bbses) {
    const Text name = TrimBlanksAndTabs(bbs.matchName);
    names.insert(name);
    // emplace keeps the entry already there, so of "Night Shift" and a later "NIGHT SHIFT" the
    // hint names "Night Shift". Only `names` decides whether a line matches.
    foldedNames.emplace(AsciiUpperCase(name), name);
  }
  std::vector<Text> named;
  for (const NumberedLine& line : addressLines) {
    // Must come before the field check, or a remark without "|" would be named as lacking its
    // address field.
    if (IsRemarkLine(line.text)) continue;
    if (!HasAddressField(line.text)) {
      const Text text = TrimBlanksAndTabs(line.text);
      if (!text.empty())
        named.push_back(LineLabel(kAddressFileName, line.number) + "\"" + text +
                        "\" has no address field");
      continue;
    }
    const std::optional<Text> name(AddressLineName(line.text));
    if (!name || names.contains(*name)) continue;
    Text text = LineLabel(kAddressFileName, line.number) + "\"" + *name +
                "\" is the name of no BBS in this report";
    // The exact name was ruled out above, so a hit here can differ only in case: "night shift" and
    // "Night Shift" both fold to "NIGHT SHIFT".
    auto nearMiss = foldedNames.find(AsciiUpperCase(*name));
    if (nearMiss != foldedNames.end())
      text += " (\"" + nearMiss->second + "\" differs only in case)";
    named.push_back(text);
  }
  return named;
}

std::vector<Text> UnmatchedHoldLines(const std::vector<NumberedLine>& holdLines,
                                     const std::vector<NumberedLine>& addressLines,
                                     const std::vector<KnownBbs>& bbses) {
  // Each name's address as the first Email.dat line that matches it gives
  // it (MatchAddressLine against the line's own name: the same line wins).
  std::map<Text, Text> overrides;
  for (const NumberedLine& line : addressLines) {
    const std::optional<Text> name(AddressLineName(line.text));
    // The first address found for a name stands. A line that MatchAddressLine turns down stores
    // nothing, so a later line with the same name can still supply one.
    if (!name || overrides.contains(*name)) continue;
    if (std::optional<AddressOverride> found = MatchAddressLine(line.text, *name))
      overrides.emplace(*name, found->recipientAddress);
  }
  std::set<Text> addresses;  // AddressKey: one key for the texts of one address
  for (const KnownBbs& bbs : bbses) {
    // Both of a BBS's addresses go into the set, so a hold on the node-list address still counts
    // as matched when Email.dat gives another.
    if (!bbs.nodeAddress.empty()) addresses.insert(AddressKey(bbs.nodeAddress));
    auto found = overrides.find(TrimBlanksAndTabs(bbs.matchName));
    if (found != overrides.end()) addresses.insert(AddressKey(found->second));
  }
  std::vector<Text> named;
  for (const NumberedLine& line : holdLines) {
    const Text address = TrimBlanksAndTabs(line.text);
    if (IsRemarkLine(line.text) || address.empty() || addresses.contains(AddressKey(address)))
      continue;
    named.push_back(LineLabel(kHoldListName, line.number) + address +
                    " is the address of no BBS in this report");
  }
  return named;
}

std::vector<Text> SwallowedMarkerLines(const Templates& templates) {
  std::vector<Text> named;
  for (const SwallowedMarker& swallowed : templates.swallowedMarkers)
    named.push_back(LineLabel(kTemplatesName, swallowed.lineNumber) + "\"" +
                    swallowed.lineText + "\" is " + SwallowedMarkerFate(swallowed));
  return named;
}

std::vector<Text> UnmappedCharacterLines(const Text& fileName,
                                         const std::vector<UnmappedCharacter>& unmapped) {
  std::vector<Text> named;
  for (size_t i = 0; i < unmapped.size();) {
    const int line = unmapped[i].lineNumber;
    Text characters;
    size_t count = 0;
    for (; i < unmapped.size() && unmapped[i].lineNumber == line; ++i, ++count)
      characters += (count > 0 ? ", " : "") + CodePointName(unmapped[i].codePoint);
    named.push_back(LineLabel(fileName.c_str(), line) + characters +
                    (count > 1 ? " have" : " has") + " no code page 437 form; sent as \"?\"");
  }
  return named;
}

Text RepeatedBbsLine(int lineNumber, const Text& bbsNumber, int firstLine) {
  return LineLabel(kLeagueReportName, lineNumber) + "BBS " + bbsNumber + " again (first on line " +
         PlainNumberText(firstLine) + "); not audited";
}

std::optional<Text> OddReconDateLine(int lineNumber, const BbsJudgement& judgement) {
  // The day count and year are looked at only for a verdict that rests on a dated recon.
  if (!ReconDated(judgement.verdict)) return std::nullopt;
  const BbsFields& bbs = judgement.fields;
  const Text recon = LineLabel(kLeagueReportName, lineNumber) + "BBS " + bbs.bbsNumber +
                     "'s last recon, " + bbs.lastReconText + ", ";
  // Tested first, so a date that is both after today and written with two digits is named once, as
  // after today. A recon of today (0 days) is not named here.
  if (judgement.daysOld < 0) return recon + "is after today";
  if (judgement.reconCenturyAssumed)
    return recon + "has a two-digit year (read as " + PlainNumberText(judgement.reconYear) + ")";
  return std::nullopt;
}

std::vector<Text> UnmatchedLines(const RunSettings& settings, RecipientFiles& files,
                                 const Templates& templates, const std::vector<KnownBbs>& bbses) {
  // Takes the place of Email.dat's lines when the run does not use that file; the hold check then
  // goes by node-list addresses alone.
  const std::vector<NumberedLine> none;
  const std::vector<NumberedLine>& addressLines =
      settings.useAddressFile ? files.AddressLines() : none;
  std::vector<Text> named;
  if (settings.useAddressFile) named = UnmatchedAddressLines(addressLines, bbses);
  if (settings.useHoldList) {
    const std::vector<Text> hold = UnmatchedHoldLines(files.HoldLines(), addressLines, bbses);
    named.insert(named.end(), hold.begin(), hold.end());
  }
  const std::vector<Text> markers = SwallowedMarkerLines(templates);
  named.insert(named.end(), markers.begin(), markers.end());
  for (const Text& fileName : LeagueTextFiles(settings)) {
    // The temporary reader lives until the call returns, and the texts made from its list are the
    // caller's own.
    const std::vector<Text> unmapped = UnmappedCharacterLines(
        fileName, ReadingFile(settings.os, fileName, TextCoding::kCodePage437).Unmapped());
    named.insert(named.end(), unmapped.begin(), unmapped.end());
  }
  return named;
}

void ShowUnmatchedLines(Console& console, const std::vector<Text>& lines) {
  // Returns before the colour is set, so an empty list leaves the console as it was.
  if (lines.empty()) return;
  console.SetColour(14, 0);
  for (size_t i = 0; i < lines.size() && i < kLinesShown; ++i) console.PrintLine(lines[i]);
  // The test also keeps the unsigned subtraction from wrapping: 14 lines print ten and "and 4
  // more", exactly ten print no closing line.
  if (lines.size() > kLinesShown)
    console.PrintLine("and " + PlainNumberText(static_cast<int32_t>(lines.size() - kLinesShown)) +
                      " more");
}

}  // namespace tovan
