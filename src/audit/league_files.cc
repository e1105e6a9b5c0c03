// Reading bbs.cfg, bbsinfo.lst and the node list; cutting the report's
// fixed columns.
#include "audit/league_files.h"

#include "audit/file_names.h"
#include "files/files.h"

namespace tovan {

namespace {

// A column field of a BBS line: `width` characters from column `start`,
// trimmed of blanks and tabs. MidPart gives the empty text past the line's
// end.
Text ColumnField(const Text& line, int start, int width) {
  return TrimBlanksAndTabs(MidPart(line, start, width));
}

}  // namespace

BbsConfig ReadBbsConfig(FileChannels& files) {
  BbsConfig config;
  int channel = files.NextFreeChannel();
  files.OpenFile(kBbsConfigName, channel, FileMode::ForReading);
  for (Text* line : {&config.coordinatorName, &config.line2, &config.systemAddress, &config.line4,
                     &config.mailDirectory, &config.leagueIdentifier})
    *line = TrimBlanksAndTabs(files.ReadLine(channel));
  files.CloseFile(channel);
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

LeagueReportReader::LeagueReportReader(FileChannels& files)
    : files_(files), channel_(files.NextFreeChannel()) {
  files_.OpenFile(kLeagueReportName, channel_, FileMode::ForReading);
  try {
    files_.ReadLine(channel_);  // the header
  } catch (...) {
    files_.CloseFile(channel_);
    throw;
  }
}

LeagueReportReader::~LeagueReportReader() {
  files_.CloseFile(channel_);
}

std::optional<LeagueReportReader::Line> LeagueReportReader::NextBbsLine() {
  if (ended_) return std::nullopt;
  Line line;
  ended_ = !files_.ReadNextLine(channel_, line.text) || EndsBbsList(line.text);
  line.number = ++lineNumber_;
  if (ended_) return std::nullopt;
  return line;
}

Text NodeListName(const Text& gameCode) { return gameCode + kNodeListSuffix; }

namespace {

// Where the first word of a node-list line starts and ends: the line is
// trimmed of blanks and tabs, and the word runs to its first blank or tab,
// so that a tab behind the number is no part of it. Upper-casing
// turns no byte into a blank or a blank into another, so the word of the
// upper-cased line is the upper-cased word of the line: only the word needs
// upper-casing. Every line of the node list passes here, and its lines are
// short, so the blanks are found by plain loops.
struct WordBounds {
  size_t first = 0;
  size_t end = 0;
};

WordBounds FirstWordBounds(const Text& nodeListLine) {
  WordBounds word;
  size_t last = nodeListLine.size();
  while (last > 0 && IsBlankOrTab(nodeListLine[last - 1])) --last;
  while (word.first < last && IsBlankOrTab(nodeListLine[word.first])) ++word.first;
  word.end = word.first;
  while (word.end < last && !IsBlankOrTab(nodeListLine[word.end])) ++word.end;
  return word;
}

}  // namespace

Text FirstWordOf(const Text& nodeListLine) {
  WordBounds word = FirstWordBounds(nodeListLine);
  return UpperCase(nodeListLine.substr(word.first, word.end - word.first));
}

namespace {

// FirstWordOf(nodeListLine) == bbsNumber, without upper-casing a word that
// cannot be it for its length (nearly every line of the list).
bool FirstWordIs(const Text& nodeListLine, const Text& bbsNumber) {
  WordBounds word = FirstWordBounds(nodeListLine);
  if (word.end - word.first != bbsNumber.size()) return false;
  return UpperCase(nodeListLine.substr(word.first, word.end - word.first)) == bbsNumber;
}

}  // namespace

std::optional<NodeEntry> FindNodeEntry(FileChannels& files, const Text& gameCode,
                                       const Text& bbsNumber) {
  std::optional<NodeEntry> entry;
  int channel = files.NextFreeChannel();
  files.OpenFile(NodeListName(gameCode), channel, FileMode::ForReading);
  Text line;
  while (files.ReadNextLine(channel, line)) {
    // Every line is looked at, not only the number lines: the first line in
    // file order whose first word is the number wins.
    if (FirstWordIs(line, bbsNumber)) {
      Text nameLine = TrimBlanksAndTabs(files.ReadLine(channel));
      entry = NodeEntry{nameLine, TrimBlanksAndTabs(files.ReadLine(channel))};
      break;
    }
  }
  files.CloseFile(channel);
  return entry;
}

}  // namespace tovan
