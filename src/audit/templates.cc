// Loading TOVAN.CFG and turning its sections into message texts.
#include "audit/templates.h"

#include <array>
#include <optional>

#include "audit/file_names.h"
#include "base/number.h"
#include "files/files.h"

namespace tovan {

const Text kSpaceLine = " \r\n";

namespace {

const Text kEndLine = "::";

// Where each failing verdict's reminder stands in the file, by FailingIndex.
struct SectionPlace {
  Text marker;
  int subjectLine;
};
const std::array<SectionPlace, kFailingVerdicts.size()> kSectionPlaces = {{
    {":NORECON:", 3},
    {":OLDRECON:", 2},
    {":VERSION:", 4},
}};

// A line as the scan compares it with the markers and the end line: trimmed
// of blanks and tabs and upper-cased, so that :version: is :VERSION:.
Text MarkerOf(const Text& line) { return UpperCase(TrimBlanksAndTabs(line)); }

// The failing verdict whose section a line (as MarkerOf gives it) opens.
std::optional<Verdict> SectionOpenedBy(const Text& taken) {
  for (Verdict failing : kFailingVerdicts)
    if (taken == SectionMarker(failing)) return failing;
  return std::nullopt;
}

// Reads the lines after the marker `sectionMarker` at `scanPosition` into
// `section` up to the end line, leaving `scanPosition` on the end line.
// Without an end line the section runs to the file's last line. Text lines
// lose their blanks at both ends and keep their tabs; a marker line among
// them is text too, and is noted in `swallowed`.
void ReadSection(const LineTable& templateTable, const Text& sectionMarker, int& scanPosition,
                 LineTable& section, std::vector<SwallowedMarker>& swallowed) {
  const int sectionLine = scanPosition;
  int entry = 0;
  while (scanPosition < templateTable.Size()) {
    ++entry;
    ++scanPosition;
    const Text& line = templateTable.Entry(scanPosition);
    const Text taken = MarkerOf(line);
    if (taken == kEndLine) return;
    if (SectionOpenedBy(taken))
      swallowed.push_back(
          {scanPosition, TrimBlanksAndTabs(line), taken, sectionMarker, sectionLine});
    section.Store(entry, TrimBlanks(line));
  }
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

const Text& SectionMarker(Verdict failing) { return kSectionPlaces[FailingIndex(failing)].marker; }

Text SwallowedMarkerFate(const SwallowedMarker& swallowed) {
  return "text of the " + swallowed.sectionMarker + " section from line " +
         PlainNumberText(swallowed.sectionLine) + ", which has no \"::\" before it";
}

Templates LoadTemplates(Os& os) {
  LineTable templateTable;
  {
    ReadingFile file(os, kTemplatesName, TextCoding::kCodePage437);
    int counter = 0;
    while (!file.AtEndOfFile()) {
      ++counter;
      templateTable.Store(counter, file.ReadLine());
    }
  }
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
  // After a section the scan resumes behind its end line.
  int scanPosition = 0;
  while (scanPosition < templateTable.Size()) {
    ++scanPosition;
    const std::optional<Verdict> opened =
        SectionOpenedBy(MarkerOf(templateTable.Entry(scanPosition)));
    if (!opened) continue;
    TemplateSection& section = templates.sections[FailingIndex(*opened)];
    section.present = true;
    ReadSection(templateTable, SectionMarker(*opened), scanPosition, section.lines,
                templates.swallowedMarkers);
  }
  templates.maxAgeDays = static_cast<float>(TextToNumber(AgeLimitText(templateTable)));
  const Text limitLine = AgeLimitLine(templateTable);
  templates.ageLimitTooLong =
      limitLine.size() > 3 && IsDigit(limitLine[3]);
  for (size_t place = 0; place < kSectionPlaces.size(); ++place)
    templates.sections[place].subject =
        TrimBlanksAndTabs(templateTable.Entry(kSectionPlaces[place].subjectLine));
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
