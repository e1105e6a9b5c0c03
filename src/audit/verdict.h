// SPDX-License-Identifier: GPL-2.0-or-later
// What the audit finds of one BBS, and what each failing verdict brings with
// it: every verdict but kPassed fails the BBS and has one row of
// kFailingVerdictRows, from which the templates take its section and
// subject, the block its lines and the log its reason. A new failing verdict
// is a value before kPassed and its row.
#ifndef TOVAN_AUDIT_VERDICT_H_
#define TOVAN_AUDIT_VERDICT_H_

#include <array>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace tovan {

// The verdicts, tested in this order; a BBS gets the first that applies.
enum class Verdict {
  kNoRecon,       // the report names no recon received from it
  kOldRecon,      // its last recon is at least maxAgeDays days old
  kWrongVersion,  // it runs another version than the report's first BBS
  kPassed,
};

// The judgement lines under a block's first line, in this order: "Last
// Recon:" with the recon's date and age, then "Version # :" with the BBS's
// version. A verdict shows the first so many of them.
inline constexpr int kJudgementLines = 2;

// What a verdict line of a block puts between its two texts.
enum class VerdictValue {
  kNothing,
  kAgeLimitLessOne,  // the age limit less one day
  kBbsVersion,       // the version the BBS runs
  kLeagueVersion,    // the version of the report's first BBS
};

// One verdict line of a failing BBS's block: `before`, the value, `after`.
// The last line of a verdict ends in what becomes of its reminder.
struct VerdictLine {
  std::string_view before{};
  VerdictValue value = VerdictValue::kNothing;
  std::string_view after{};
  constexpr bool Unused() const {
    return before.empty() && value == VerdictValue::kNothing && after.empty();
  }
};
inline constexpr size_t kMostVerdictLines = 3;

struct FailingVerdictRow {
  Verdict verdict;
  std::string_view sectionMarker;  // the marker line of its section in TOVAN.CFG, upper case
  int subjectLine;                 // the line of TOVAN.CFG that holds its subject
  std::string_view reasonText;     // what its log lines, and --history, say for it
  // How many judgement lines its block shows; the last of them, when it
  // shows any, says " - Failed".
  int judgementLines;
  // Its verdict lines, the unused ones left empty at the end.
  std::array<VerdictLine, kMostVerdictLines> lines;
};

// In the order of the verdicts; a row's place is its verdict's FailingIndex.
inline constexpr FailingVerdictRow kFailingVerdictRows[] = {
    {Verdict::kNoRecon, ":NORECON:", 3, "No Recon's", 0,
     {{{"    No Recons Recived."}}}},
    {Verdict::kOldRecon, ":OLDRECON:", 2, "Old Recon", 1,
     {{{"    Old Recon was dectected, Older than", VerdictValue::kAgeLimitLessOne, " days."},
       {"    Recon out of date."}}}},
    {Verdict::kWrongVersion, ":VERSION:", 4, "Wrong Version", 2,
     {{{"    Sysop is Running Version ", VerdictValue::kBbsVersion},
       {"    We are running Version ", VerdictValue::kLeagueVersion},
       {"    Version Number is Wrong."}}}},
};
inline constexpr size_t kFailingVerdictCount = std::size(kFailingVerdictRows);

namespace verdict_rows {

constexpr bool InVerdictOrder() {
  for (size_t place = 0; place < kFailingVerdictCount; ++place)
    if (static_cast<size_t>(kFailingVerdictRows[place].verdict) != place) return false;
  return static_cast<size_t>(Verdict::kPassed) == kFailingVerdictCount;
}

constexpr bool TextsDistinct() {
  for (size_t a = 0; a < kFailingVerdictCount; ++a)
    for (size_t b = a + 1; b < kFailingVerdictCount; ++b) {
      const FailingVerdictRow& first = kFailingVerdictRows[a];
      const FailingVerdictRow& second = kFailingVerdictRows[b];
      if (first.sectionMarker == second.sectionMarker || first.reasonText == second.reasonText ||
          first.subjectLine == second.subjectLine)
        return false;
    }
  return true;
}

constexpr bool IsUpper(std::string_view text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return false;
  return true;
}

constexpr bool RowsWellFormed() {
  for (const FailingVerdictRow& row : kFailingVerdictRows) {
    // A marker is a name between two colons, as the scan compares it:
    // upper case, without blanks or tabs; no subject on line 1, the age
    // limit's.
    const std::string_view marker = row.sectionMarker;
    if (marker.size() < 3 || marker.front() != ':' || marker.back() != ':' ||
        marker.find_first_of(" \t") != std::string_view::npos || !IsUpper(marker) ||
        row.subjectLine < 2)
      return false;
    // The log reads a reason back as the text after " For:", trimmed of
    // blanks.
    const std::string_view reason = row.reasonText;
    if (reason.empty() || reason.front() == ' ' || reason.back() == ' ' ||
        reason.find(" For:") != std::string_view::npos)
      return false;
    if (row.judgementLines < 0 || row.judgementLines > kJudgementLines) return false;
    // The lines in use come first, and there is one at least.
    bool ended = false;
    for (const VerdictLine& line : row.lines) {
      if (ended && !line.Unused()) return false;
      ended = ended || line.Unused();
    }
    if (row.lines[0].Unused()) return false;
  }
  return true;
}

}  // namespace verdict_rows

static_assert(verdict_rows::InVerdictOrder(),
              "a row for every failing verdict, in their order, and kPassed last");
static_assert(verdict_rows::TextsDistinct(),
              "each failing verdict has a marker, a subject line and a reason of its own");
static_assert(verdict_rows::RowsWellFormed(),
              "markers as the scan reads them, reasons as the log reads them back");

// The failing verdicts, in the order of their places in arrays by verdict
// (FailingIndex).
inline constexpr std::array<Verdict, kFailingVerdictCount> kFailingVerdicts = [] {
  std::array<Verdict, kFailingVerdictCount> verdicts{};
  for (size_t place = 0; place < kFailingVerdictCount; ++place)
    verdicts[place] = kFailingVerdictRows[place].verdict;
  return verdicts;
}();

// A failing verdict's place in an array of kFailingVerdictCount entries.
// A passed BBS has no reminder: asking for its place is a fault of the
// program, not a refusal.
inline size_t FailingIndex(Verdict failing) {
  if (failing == Verdict::kPassed) throw std::logic_error("a passed BBS has no reminder");
  return static_cast<size_t>(failing);
}

// A failing verdict's row.
inline const FailingVerdictRow& RowOf(Verdict failing) {
  return kFailingVerdictRows[FailingIndex(failing)];
}

// How many judgement lines a block shows for the verdict: all of them for a
// passed BBS.
inline int JudgementLinesOf(Verdict verdict) {
  return verdict == Verdict::kPassed ? kJudgementLines : RowOf(verdict).judgementLines;
}

// Whether the report gives the BBS's recon a date (daysOld is set): every
// verdict whose block shows the "Last Recon:" line.
inline bool ReconDated(Verdict verdict) { return JudgementLinesOf(verdict) > 0; }

}  // namespace tovan

#endif  // TOVAN_AUDIT_VERDICT_H_
