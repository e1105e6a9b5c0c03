// SPDX-License-Identifier: GPL-2.0-or-later
// Loading TOVAN.CFG and turning its sections into message texts.
#include "audit/templates.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "audit/file_names.h"
#include "base/number.h"
#include "files/files.h"

namespace tovan {

const Text kSpaceLine = " \r\n";

namespace {

const Text kEndLine = "::";

// A line as the scan compares it with the markers and the end line: trimmed
// of blanks and tabs and upper-cased, so that :version: is :VERSION:.
Text MarkerOf(const Text& line) { return UpperCase(TrimBlanksAndTabs(line)); }

// The failing verdict whose section a line (as MarkerOf gives it) opens.
std::optional<Verdict> SectionOpenedBy(const Text& taken) {
  for (Verdict failing : kFailingVerdicts)
    if (taken == RowOf(failing).sectionMarker) return failing;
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

Text SectionMarker(Verdict failing) { return Text(RowOf(failing).sectionMarker); }

Text SwallowedMarkerFate(const SwallowedMarker& swallowed) {
  return "text of the " + swallowed.sectionMarker + " section from line " +
         PlainNumberText(swallowed.sectionLine) + ", which has no \"::\" before it";
}

std::optional<NearMissMarker> FindNearMissMarker(const Templates& templates, Verdict failing) {
  const Text marker = SectionMarker(failing);
  const Text name = marker.substr(1, marker.size() - 2);  // "VERSION"
  constexpr const char* kAroundTheName = ": \t";
  for (int number = 1; number <= templates.templateTable.Size(); ++number) {
    const Text taken = MarkerOf(templates.templateTable.Entry(number));
    if (taken.find(':') == Text::npos) continue;
    const size_t first = taken.find_first_not_of(kAroundTheName);
    if (first == Text::npos) continue;
    const size_t last = taken.find_last_not_of(kAroundTheName);
    if (taken.compare(first, last - first + 1, name) == 0)
      return NearMissMarker{number, TrimBlanksAndTabs(templates.templateTable.Entry(number))};
  }
  return std::nullopt;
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
  for (const FailingVerdictRow& row : kFailingVerdictRows)
    templates.sections[FailingIndex(row.verdict)].subject =
        TrimBlanksAndTabs(templateTable.Entry(row.subjectLine));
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

Text ReplaceCodes(std::string_view text, const TemplateCodes& codes) {
  Text replaced;
  size_t at = 0;
  for (;;) {
    const size_t open = text.find('@', at);
    if (open == std::string_view::npos) break;
    const size_t close = text.find('@', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const auto code = std::find_if(codes.begin(), codes.end(),
                                   [&](const TemplateCode& c) { return c.name == name; });
    if (code == codes.end()) {
      // No code: the text stays up to the "@" that closed it, which may
      // open the next one.
      replaced.append(text.substr(at, close - at));
      at = close;
      continue;
    }
    replaced.append(text.substr(at, open - at));
    replaced += code->value;
    at = close + 1;
  }
  replaced.append(text.substr(at));
  return replaced;
}

}  // namespace tovan
