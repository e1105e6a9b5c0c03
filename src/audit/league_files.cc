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

namespace {

// FirstWordOf(nodeListLine) == bbsNumber, looked at where the line is: no
// word is copied or upper-cased, and one of another length is passed over
// at once (nearly every line of the list).
bool FirstWordIs(std::string_view nodeListLine, const Text& bbsNumber) {
  return UpperCaseIs(FirstWordIn(nodeListLine), bbsNumber);
}

}  // namespace

std::optional<NodeEntry> FindNodeEntry(Os& os, const Text& gameCode, const Text& bbsNumber,
                                       CutOffEntry cutOff) {
  std::optional<NodeEntry> entry, firstWithoutAddress;
  ReadingFile file(os, NodeListName(gameCode), TextCoding::kCodePage437);
  // The lines read past the one looked at, in file order: a passed-over
  // line's name and address lines are read before their turn comes. The
  // line looked at is a view of the file's buffer, or of `taken` when it
  // was read ahead; the view goes as soon as lines are read ahead of it.
  Text ahead[2];
  int aheadCount = 0;
  Text taken;
  std::string_view line;
  int lineNumber = 0;
  auto nextLine = [&] {
    if (aheadCount == 0) return file.ReadNextLineInPlace(line);
    taken.swap(ahead[0]);
    ahead[0].swap(ahead[1]);
    --aheadCount;
    line = taken;
    return true;
  };
  while (nextLine()) {
    ++lineNumber;
    // Every line is looked at, not only the number lines: the first line in
    // file order whose first word is the number, and that has an address,
    // wins.
    if (!FirstWordIs(line, bbsNumber)) continue;
    // An entry cut off by the end of the list stops the run, unless a line
    // with the number was found before it (the lookup then gives that one,
    // as it did before lines were passed over) or the lookup is only asked
    // to know the BBS.
    if (firstWithoutAddress || cutOff == CutOffEntry::kIsNoEntry) {
      bool whole = true;
      while (whole && aheadCount < 2) whole = file.ReadNextLine(ahead[aheadCount++]);
      if (!whole) break;
    }
    while (aheadCount < 2) ahead[aheadCount++] = file.ReadLine();
    NodeEntry candidate{TrimBlanksAndTabs(ahead[0]), TrimBlanksAndTabs(ahead[1]), lineNumber};
    if (ParseNetAddress(candidate.addressLine)) {
      entry = std::move(candidate);
      break;
    }
    if (!firstWithoutAddress) firstWithoutAddress = std::move(candidate);
  }
  return entry ? entry : firstWithoutAddress;
}

}  // namespace tovan
