// SPDX-License-Identifier: GPL-2.0-or-later
// Lines of the league's files that match nothing or cannot be right: an
// Email.dat line whose name is no BBS's of the report or that has no address
// field, a HOLD.dat line that is no BBS's address, a marker line that a
// section without its end line took as its text, a BBS that bbsinfo.lst
// lists again, a recon dated after today or with a two-digit year. Such a
// line changes nothing that is sent, which is what makes a slip in it easy
// to miss; the audit names each after its summary.
#ifndef TOVAN_AUDIT_UNMATCHED_LINES_H_
#define TOVAN_AUDIT_UNMATCHED_LINES_H_

#include <optional>
#include <vector>

#include "audit/league_files.h"
#include "audit/recon_audit.h"
#include "audit/recon_message.h"
#include "audit/run_settings.h"
#include "audit/templates.h"
#include "base/cp437.h"
#include "base/text.h"
#include "console/console.h"

namespace tovan {

// What the check needs of one BBS of the report.
struct KnownBbs {
  // The name an Email.dat line is matched with: the name line of its
  // node-list entry, or the report's name when the node list lacks it.
  Text matchName;
  Text nodeAddress;  // the entry's address line; empty without an entry
};
KnownBbs KnownBbsOf(const BbsFields& bbs, const std::optional<NodeEntry>& node);

// The named lines of Email.dat, in file order. A line that is no remark and
// not empty (once trimmed of blanks and tabs) but has no second "|", so that
// it cannot be cut into its three fields: `Email.dat line 4: "Blue Moon
// BBS|Moony" has no address field`, the line trimmed. A line that can, but
// whose name (field 1) is the match name of none of `bbses`, compared as the
// audit compares it (trimmed of blanks and tabs, case counted):
// `Email.dat line 3: "night shift" is the name of no BBS in this report
// ("Night Shift" differs only in case)`, the part in brackets naming the
// first BBS whose name differs only in ASCII letter case, when one does.
std::vector<Text> UnmatchedAddressLines(const std::vector<NumberedLine>& addressLines,
                                        const std::vector<KnownBbs>& bbses);

// The named lines of HOLD.dat, in file order: every line that is no remark,
// not empty once trimmed of blanks and tabs, and no BBS's address as
// SameAddressText compares them, a BBS's addresses being its node-list
// address and the address the first matching line of `addressLines`
// (Email.dat; none when the run does not use it) gives it:
// `HOLD.dat line 2: 1:124/99 is the address of no BBS in this report`.
std::vector<Text> UnmatchedHoldLines(const std::vector<NumberedLine>& holdLines,
                                     const std::vector<NumberedLine>& addressLines,
                                     const std::vector<KnownBbs>& bbses);

// The named lines of TOVAN.CFG: each marker line that stands inside another
// section's text, `TOVAN.CFG line 12: ":VERSION:" is text of the :NORECON:
// section from line 9, which has no "::" before it`.
std::vector<Text> SwallowedMarkerLines(const Templates& templates);

// The lines of a league text file read from UTF-8 whose characters code
// page 437 lacks were read as "?" (ReadingFile::Unmapped), one for each
// line: `TOVAN.CFG line 14: U+2014 has no code page 437 form; sent as "?"`.
std::vector<Text> UnmappedCharacterLines(const Text& fileName,
                                         const std::vector<UnmappedCharacter>& unmapped);

// The named lines of bbsinfo.lst, made by the audit's first pass as it reads
// the report. A line whose BBS number (trimmed, compared as text) an earlier
// line had, and which is not audited again:
// `bbsinfo.lst line 9: BBS 4 again (first on line 5); not audited`.
Text RepeatedBbsLine(int lineNumber, const Text& bbsNumber, int firstLine);
// A recon date that cannot be right, its verdict left as it is: one after
// today, `bbsinfo.lst line 7: BBS 6's last recon, 02/20/2027, is after today`,
// or one whose year was written below 100, `bbsinfo.lst line 8: BBS 7's last
// recon, 12/16/26, has a two-digit year (read as 1926)`. Nothing for another
// date and for a no-recon line.
std::optional<Text> OddReconDateLine(int lineNumber, const BbsJudgement& judgement);

// All of the named lines of a run, Email.dat's, HOLD.dat's (each file as
// `files` read it, and only when the run uses it) and TOVAN.CFG's, in that
// order, then those of the league's text files that had a character turned
// into "?" (bbs.cfg, the node list, bbsinfo.lst, TOVAN.CFG, and Email.dat and
// HOLD.dat when the run uses them, each read once more for it).
// `bbses` holds every BBS of the report, passing ones too; it is needed only
// when the run uses Email.dat or HOLD.dat.
std::vector<Text> UnmatchedLines(const RunSettings& settings, RecipientFiles& files,
                                 const Templates& templates, const std::vector<KnownBbs>& bbses);

// Draws the named lines below the summary, one each in colour 14, at most
// ten, then "and 4 more" for those left out.
void ShowUnmatchedLines(Console& console, const std::vector<Text>& lines);

}  // namespace tovan

#endif  // TOVAN_AUDIT_UNMATCHED_LINES_H_
