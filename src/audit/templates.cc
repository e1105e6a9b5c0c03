// Loading TOVAN.CFG and turning its sections into message texts.
#include "audit/templates.h"

#include "audit/file_names.h"
#include "base/number.h"
#include "files/files.h"

namespace tovan {

const Text kSpaceLine = " \r\n";

namespace {

const Text kOldReconMarker = ":OLDRECON:";
const Text kNoReconMarker = ":NORECON:";
const Text kVersionMarker = ":VERSION:";
const Text kEndLine = "::";

// Reads the lines after the marker at `scanPosition` into `section` up to the
// end line, leaving `scanPosition` on the end line and `taken` holding it.
// Without an end line the section runs to the file's last line.
void ReadSection(const LineTable& templateTable, int& scanPosition, Text& taken,
                 LineTable& section) {
  int entry = 0;
  while (scanPosition < templateTable.Size()) {
    ++entry;
    ++scanPosition;
    taken = TrimBlanks(templateTable.Entry(scanPosition));
    if (taken == kEndLine) return;
    section.Store(entry, taken);
  }
  taken.clear();
}

// The age limit as written: the first three characters of line 1, trimmed.
Text AgeLimitText(const LineTable& templateTable) {
  return TrimBlanks(LeftPart(templateTable.Entry(1), 3));
}

}  // namespace

Templates LoadTemplates() {
  LineTable templateTable;
  int channel = NextFreeChannel();
  OpenFile(kTemplatesName, channel, FileMode::ForReading);
  int counter = 0;
  while (!AtEndOfFile(channel)) {
    ++counter;
    templateTable.Store(counter, ReadLine(channel));
  }
  CloseFile(channel);
  Templates templates = TemplatesFromLines(templateTable);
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
    Text taken = TrimBlanks(templateTable.Entry(scanPosition));
    if (taken == kOldReconMarker) {
      templates.hasOldReconSection = true;
      ReadSection(templateTable, scanPosition, taken, templates.oldReconSection);
    }
    if (taken == kNoReconMarker) {
      templates.hasNoReconSection = true;
      ReadSection(templateTable, scanPosition, taken, templates.noReconSection);
    }
    if (taken == kVersionMarker) {
      templates.hasVersionSection = true;
      ReadSection(templateTable, scanPosition, taken, templates.versionSection);
    }
  }
  templates.maxAgeDays = static_cast<float>(TextToNumber(AgeLimitText(templateTable)));
  templates.oldReconSubject = TrimBlanks(templateTable.Entry(2));
  templates.noReconSubject = TrimBlanks(templateTable.Entry(3));
  templates.versionSubject = TrimBlanks(templateTable.Entry(4));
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
