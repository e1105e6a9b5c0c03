// SPDX-License-Identifier: GPL-2.0-or-later
// Reading bbs.cfg, bbsinfo.lst and the node list; cutting the report's
// fixed columns.
#include "audit/league_files.h"

#include <string_view>
#include <utility>

#include "audit/file_names.h"
#include "files/files.h"
#include "netmail/address.h"

namespace tovan {

namespace {

// A column field of a BBS line: `width` characters from column `start`,
// trimmed of blanks and tabs. MidPart gives the empty text past the line's
// end.
Text ColumnField(const Text& line, int start, int width) {
  return TrimBlanksAndTabs(MidPart(line, start, width));
}

}  // namespace

BbsConfig ReadBbsConfig(Os& os) {
  BbsConfig config;
  ReadingFile file(os, kBbsConfigName, TextCoding::kCodePage437);
  for (Text* line : {&config.coordinatorName, &config.line2, &config.systemAddress, &config.line4,
                     &config.mailDirectory, &config.leagueIdentifier})
    *line = TrimBlanksAndTabs(file.ReadLine());
  return config;
}

bool EndsBbsList(const Text& bbsLine) {
  return bbsLine.find_first_not_of(" \t") == Text::npos;
}

BbsFields CutBbsFields(const Text& bbsLine) {
  BbsFields fields;
  fields.bbsNumber = ColumnField(bbsLine, 1, 3);
  fields.bbsName = ColumnField(bbsLine, 5, 30);
  fields.lastReconText = ColumnField(bbsLine, 40, 12);
  fields.bbsVersion = ColumnField(bbsLine, 66, 10);
  return fields;
}

LeagueReportReader::LeagueReportReader(Os& os) : file_(os, kLeagueReportName, TextCoding::kCodePage437) {
  file_.ReadLine();  // the header
}

std::optional<LeagueReportReader::Line> LeagueReportReader::NextBbsLine() {
  if (ended_) return std::nullopt;
  Line line;
  ended_ = !file_.ReadNextLine(line.text) || EndsBbsList(line.text);
  line.number = ++lineNumber_;
  if (ended_) return std::nullopt;
  return line;
}

Text NodeListName(const Text& gameCode) { return gameCode + kNodeListSuffix; }

// Upper-casing turns no byte into a blank or a blank into another, so the
// word of the upper-cased line is the upper-cased word of the line: only the
// word needs upper-casing.
Text FirstWordOf(const Text& nodeListLine) {
  return UpperCase(FirstWord(nodeListLine));
}

NodeList::NodeList(Os& os, const Text& gameCode) : os_(os), name_(NodeListName(gameCode)) {}

void NodeList::Read() {
  ReadingFile file(os_, name_, TextCoding::kCodePage437);
  std::string_view line;
  while (file.ReadNextLineInPlace(line)) {
    linesOfWord_[UpperCase(Text(FirstWordIn(line)))].push_back(static_cast<int>(lines_.size()));
    lines_.emplace_back(line);
  }
  read_ = true;
}

std::optional<NodeEntry> NodeList::FindNodeEntry(const Text& bbsNumber, CutOffEntry cutOff) {
  if (!read_) Read();
  auto candidates = linesOfWord_.find(bbsNumber);
  if (candidates == linesOfWord_.end()) return std::nullopt;
  std::optional<NodeEntry> firstWithoutAddress;
  for (const int at : candidates->second) {
    const size_t index = static_cast<size_t>(at);
    if (index + 2 >= lines_.size()) {
      // An entry cut off by the end of the list stops the run, unless a
      // line with the number was found before it (the lookup then gives
      // that one, as it did before lines were passed over) or the lookup is
      // only asked to know the BBS. Its lines are the list's last: no later
      // candidate is whole either.
      if (firstWithoutAddress || cutOff == CutOffEntry::kIsNoEntry) break;
      InFile(name_, [] { Fail(kInputPastEndOfFile); });
    }
    NodeEntry candidate{TrimBlanksAndTabs(lines_[index + 1]), TrimBlanksAndTabs(lines_[index + 2]),
                        at + 1};
    if (ParseNetAddress(candidate.addressLine)) return candidate;
    if (!firstWithoutAddress) firstWithoutAddress = std::move(candidate);
  }
  return firstWithoutAddress;
}

std::optional<NodeEntry> FindNodeEntry(Os& os, const Text& gameCode, const Text& bbsNumber,
                                       CutOffEntry cutOff) {
  return NodeList(os, gameCode).FindNodeEntry(bbsNumber, cutOff);
}

std::vector<NumberedLine> ReadNumberedLines(Os& os, const Text& name) {
  std::vector<NumberedLine> lines;
  ReadingFile file(os, name, TextCoding::kCodePage437);
  Text line;
  while (file.ReadNextLine(line)) lines.push_back({static_cast<int>(lines.size()) + 1, line});
  return lines;
}

}  // namespace tovan
