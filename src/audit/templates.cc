// Loading TOVAN.CFG and turning its sections into message texts.
#include "audit/templates.h"

#include "audit/file_names.h"
#include "base/number.h"
#include "files/files.h"

namespace tovan {

const Text kSpaceLine = " \r\n";
const Text kOldReconMarker = ":OLDRECON:";
const Text kNoReconMarker = ":NORECON:";
const Text kVersionMarker = ":VERSION:";

namespace {

const Text kEndLine = "::";

// A line as the scan compares it with the markers and the end line: trimmed
// of blanks and tabs and upper-cased, so that :version: is :VERSION:.
Text MarkerOf(const Text& line) { return UpperCase(TrimBlanksAndTabs(line)); }

bool IsMarker(const Text& taken) {
  return taken == kOldReconMarker || taken == kNoReconMarker || taken == kVersionMarker;
}

// Reads the lines after the marker `sectionMarker` at `scanPosition` into
// `section` up to the end line, leaving `scanPosition` on the end line and
// `taken` holding it. Without an end line the section runs to the file's
// last line. Text lines lose their blanks at both ends and keep their tabs;
// a marker line among them is text too, and is noted in `swallowed`.
void ReadSection(const LineTable& templateTable, const Text& sectionMarker, int& scanPosition,
                 Text& taken, LineTable& section, std::vector<SwallowedMarker>& swallowed) {
  const int sectionLine = scanPosition;
  int entry = 0;
  while (scanPosition < templateTable.Size()) {
    ++entry;
    ++scanPosition;
    const Text& line = templateTable.Entry(scanPosition);
    taken = MarkerOf(line);
    if (taken == kEndLine) return;
    if (IsMarker(taken))
      swallowed.push_back(
          {scanPosition, TrimBlanksAndTabs(line), taken, sectionMarker, sectionLine});
    section.Store(entry, TrimBlanks(line));
  }
  taken.clear();
}

// Line 1 from its first character that is neither a blank nor a tab.
Text AgeLimitLine(const LineTable& templateTable) {
  const Text& line = templateTable.Entry(1);
  size_t first = 0;
  while (first < line.size() && IsBlankOrTab(line[first])) ++first;
  return line.substr(first);
}

// The age limit as written: the first three characters, trimmed.
Text AgeLimitText(const LineTable& templateTable) {
  return TrimBlanksAndTabs(LeftPart(AgeLimitLine(templateTable), 3));
}

// The limit as the sysop wrote it, for a refusal: line 1 up to its first
// blank or tab.
Text AgeLimitWord(const LineTable& templateTable) {
  return FirstWord(templateTable.Entry(1));
}

}  // namespace

Text SwallowedMarkerFate(const SwallowedMarker& swallowed) {
  return "text of the " + swallowed.sectionMarker + " section from line " +
         PlainNumberText(swallowed.sectionLine) + ", which has no \"::\" before it";
}

Templates LoadTemplates(FileChannels& files) {
  LineTable templateTable;
  int channel = files.NextFreeChannel();
  files.OpenFile(kTemplatesName, channel, FileMode::ForReading);
  int counter = 0;
  while (!files.AtEndOfFile(channel)) {
    ++counter;
    templateTable.Store(counter, files.ReadLine(channel));
  }
  files.CloseFile(channel);
  Templates templates = TemplatesFromLines(templateTable);
  // Only three characters count, so 1000 would be read as 100 and 14.5 as
  // 14: a limit that does not fit is refused rather than cut.
  if (templates.ageLimitTooLong) {
    Fail(kIllegalFunctionCall, kTemplatesName + Text(" line 1: the age limit \"") +
                                   AgeLimitWord(templateTable) +
                                   "\" is longer than three characters");
  }
  // With no age limit above 0 every BBS fails, the coordinator's own
  // included, and a reminder would go to the whole league: the run stops
  // before the audit begins.
  if (!(templates.maxAgeDays > 0)) {
    Fail(kIllegalFunctionCall, kTemplatesName + Text(" line 1: the age limit \"") +
                                   AgeLimitText(templateTable) +
                                   "\" is not a number of days above 0");
  }
  return templates;
}

Templates TemplatesFromLines(const LineTable& templateTable) {
  Templates templates;
  templates.templateTable = templateTable;
  // The three tests follow one another on the text taken last, so after a
  // section (which leaves the end line taken) none of the later ones fires
  // and the scan resumes behind the end line.
  int scanPosition = 0;
  while (scanPosition < templateTable.Size()) {
    ++scanPosition;
    Text taken = MarkerOf(templateTable.Entry(scanPosition));
    if (taken == kOldReconMarker) {
      templates.hasOldReconSection = true;
      ReadSection(templateTable, kOldReconMarker, scanPosition, taken, templates.oldReconSection,
                  templates.swallowedMarkers);
    }
    if (taken == kNoReconMarker) {
      templates.hasNoReconSection = true;
      ReadSection(templateTable, kNoReconMarker, scanPosition, taken, templates.noReconSection,
                  templates.swallowedMarkers);
    }
    if (taken == kVersionMarker) {
      templates.hasVersionSection = true;
      ReadSection(templateTable, kVersionMarker, scanPosition, taken, templates.versionSection,
                  templates.swallowedMarkers);
    }
  }
  templates.maxAgeDays = static_cast<float>(TextToNumber(AgeLimitText(templateTable)));
  const Text limitLine = AgeLimitLine(templateTable);
  templates.ageLimitTooLong =
      limitLine.size() > 3 && IsDigit(limitLine[3]);
  templates.oldReconSubject = TrimBlanksAndTabs(templateTable.Entry(2));
  templates.noReconSubject = TrimBlanksAndTabs(templateTable.Entry(3));
  templates.versionSubject = TrimBlanksAndTabs(templateTable.Entry(4));
  return templates;
}

Text BuildTemplateText(const LineTable& section) {
  Text text;
  int entry = 0;
  int emptyRun = 0;
  while (emptyRun != 3) {
    ++entry;
    const Text& line = section.Entry(entry);
    if (line.empty()) {
      text += kSpaceLine;
      ++emptyRun;
    } else {
      emptyRun = 0;
      text += line + "\r\n";
    }
  }
  return text;
}

}  // namespace tovan
