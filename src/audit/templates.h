// The coordinator's message templates, TOVAN.CFG: line 1 holds the age limit
// in days, lines 2 to 4 the three subjects, and the sections between the
// markers :OLDRECON:, :NORECON: and :VERSION: and their end line "::" hold
// the texts of the three kinds of reminder.
#ifndef TOVAN_AUDIT_TEMPLATES_H_
#define TOVAN_AUDIT_TEMPLATES_H_

#include <vector>

#include "audit/line_table.h"
#include "base/text.h"
#include "files/files.h"

namespace tovan {

// A blank, CR, LF: what an empty line of a template section becomes in the
// message, so that the reader's editor keeps the gap.
extern const Text kSpaceLine;

// The marker lines that open the three sections.
extern const Text kOldReconMarker;
extern const Text kNoReconMarker;
extern const Text kVersionMarker;

// A marker line that the scan took as text of another section, because that
// section's end line "::" is missing before it.
struct SwallowedMarker {
  int lineNumber = 0;   // the marker line's, in TOVAN.CFG
  Text lineText;        // as written, trimmed of blanks and tabs
  Text marker;          // the marker it is, in upper case (kVersionMarker ...)
  Text sectionMarker;   // the marker of the section that took it
  int sectionLine = 0;  // that section's marker line
};

// What became of a swallowed marker: "text of the :NORECON: section from
// line 9, which has no "::" before it".
Text SwallowedMarkerFate(const SwallowedMarker& swallowed);

struct Templates {
  LineTable templateTable;    // every line of the file, untrimmed
  LineTable oldReconSection;  // section lines, blanks trimmed (tabs kept)
  LineTable noReconSection;
  LineTable versionSection;
  // Whether the file has each marker line at all (a section may be empty).
  bool hasOldReconSection = false;
  bool hasNoReconSection = false;
  bool hasVersionSection = false;
  // Marker lines inside sections, in file order. They stay text of the
  // section they stand in.
  std::vector<SwallowedMarker> swallowedMarkers;
  // The first three characters of line 1 after its leading blanks and tabs,
  // as a number; too long when a digit follows them (1000, 14.5).
  float maxAgeDays = 0;
  bool ageLimitTooLong = false;
  Text oldReconSubject;       // lines 2, 3 and 4, trimmed of blanks and tabs
  Text noReconSubject;
  Text versionSubject;
};

// Reads TOVAN.CFG (53 when it is missing) and takes everything from it. An
// age limit that is too long, or not above 0 (letters, 0, a negative number,
// an empty line 1), is error 5, with a detail naming the file and the line.
Templates LoadTemplates(FileChannels& files);
// The same from lines already read: the section scan and the fixed lines.
// Markers and the end line are recognised trimmed of blanks and tabs, in any
// letter case.
// A section occurring twice writes over the entries of the first from entry
// 1 on; lines inside a section are never taken as markers (a marker line
// there is noted in swallowedMarkers); a section whose end line is missing
// runs to the next end line, or to the end of the file.
Templates TemplatesFromLines(const LineTable& templateTable);

// The message text of a section: its lines in order, each ended by CR LF,
// kSpaceLine for each empty entry; it ends at the third empty entry in a row
// (entries past the section's end are empty), so it always closes with three
// kSpaceLine lines.
Text BuildTemplateText(const LineTable& section);

}  // namespace tovan

#endif  // TOVAN_AUDIT_TEMPLATES_H_
