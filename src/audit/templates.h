// SPDX-License-Identifier: GPL-2.0-or-later
// The coordinator's message templates, TOVAN.CFG: line 1 holds the age limit
// in days, and each failing verdict has a subject line and a section, the
// lines between its marker and the end line "::", which holds the text of
// its reminder; its row (audit/verdict.h) names both: line 2 and
// :OLDRECON: for an old recon, line 3 and :NORECON: for none, line 4 and
// :VERSION: for the wrong version.
#ifndef TOVAN_AUDIT_TEMPLATES_H_
#define TOVAN_AUDIT_TEMPLATES_H_

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "audit/line_table.h"
#include "audit/verdict.h"
#include "base/text.h"
#include "files/files.h"

namespace tovan {

// A blank, CR, LF: what an empty line of a template section becomes in the
// message, so that the reader's editor keeps the gap.
extern const Text kSpaceLine;

// The marker line that opens a failing verdict's section, in upper case
// (":OLDRECON:").
Text SectionMarker(Verdict failing);

// A marker line that the scan took as text of another section, because that
// section's end line "::" is missing before it.
struct SwallowedMarker {
  int lineNumber = 0;   // the marker line's, in TOVAN.CFG
  Text lineText;        // as written, trimmed of blanks and tabs
  Text marker;          // the marker it is, in upper case (SectionMarker)
  Text sectionMarker;   // the marker of the section that took it
  int sectionLine = 0;  // that section's marker line
};

// What became of a swallowed marker: "text of the :NORECON: section from
// line 9, which has no "::" before it".
Text SwallowedMarkerFate(const SwallowedMarker& swallowed);

// What the templates hold for one failing verdict.
struct TemplateSection {
  bool present = false;  // the file has its marker line (the section may be empty)
  LineTable lines;       // the section's lines, blanks trimmed (tabs kept)
  Text subject;          // its subject line, trimmed of blanks and tabs
};

struct Templates {
  LineTable templateTable;  // every line of the file, untrimmed
  // By FailingIndex; Section gives a verdict's.
  std::array<TemplateSection, kFailingVerdictCount> sections;
  const TemplateSection& Section(Verdict failing) const {
    return sections[FailingIndex(failing)];
  }
  // Marker lines inside sections, in file order. They stay text of the
  // section they stand in.
  std::vector<SwallowedMarker> swallowedMarkers;
  // The first three characters of line 1 after its leading blanks and tabs,
  // as a number; too long when a digit follows them (1000, 14.5).
  float maxAgeDays = 0;
  bool ageLimitTooLong = false;
};

// A line of TOVAN.CFG that comes near a section's marker without being it.
struct NearMissMarker {
  int lineNumber = 0;
  Text lineText;  // as written, trimmed of blanks and tabs
};

// The first line of the file that holds a colon and differs from the marker
// of `failing`'s section only in letter case, in colons missing or extra at
// either end, or in blanks and tabs between the colons and the name (":VERSION",
// "VERSION:", ": version :", "::VERSION::"); nothing when no line does. For
// naming the line a sysop meant as the marker when the section is missing.
std::optional<NearMissMarker> FindNearMissMarker(const Templates& templates, Verdict failing);

// Reads TOVAN.CFG (53 when it is missing) and takes everything from it. An
// age limit that is too long, or not above 0 (letters, 0, a negative number,
// an empty line 1), is error 5, with a detail naming the file and the line.
Templates LoadTemplates(Os& os);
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

// A code of a reminder's subject or text, its name between two "@"
// ("@BBS@"), and the value that replaces it.
struct TemplateCode {
  Text name;  // in upper case, without the "@"s: "BBS"
  Text value;
};
using TemplateCodes = std::vector<TemplateCode>;

// The text with each code of `codes` replaced by its value, the names
// compared with case counted. Anything else between two "@" stays as
// written, and an "@" that closes no code may open one, so that
// "joe@example.com about @BBS@" keeps the address and replaces "@BBS@". A
// value is not scanned for codes again.
Text ReplaceCodes(std::string_view text, const TemplateCodes& codes);

}  // namespace tovan

#endif  // TOVAN_AUDIT_TEMPLATES_H_
