// SPDX-License-Identifier: GPL-2.0-or-later
// One line of the league report: its fields cut by their columns, and its
// verdict against a reference version, an age limit read as line 1 of
// TOVAN.CFG gives it (three characters through TextToNumber) and a day
// within the calendar's range. The verdict never fails but for an
// unreadable date (error 5), which a no-recon line never reads.
#include <cmath>
#include <cstdint>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "audit/league_files.h"
#include "audit/recon_audit.h"
#include "base/number.h"
#include "fuzz_support.h"

namespace {

using tovan::FuzzCheck;
using tovan::Text;

// The field is the line's columns start..start+width-1, blanks and tabs
// trimmed.
void CheckField(const Text& line, const Text& field, size_t start, size_t width) {
  FuzzCheck(field.size() <= width, "a field is wider than its columns");
  FuzzCheck(field == tovan::TrimBlanksAndTabs(field), "a field kept a blank or a tab at one end");
  Text columns = start - 1 < line.size() ? line.substr(start - 1, width) : Text();
  FuzzCheck(columns.find(field) != Text::npos, "a field is not cut from its columns");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tovan;
  FuzzedDataProvider input(data, size);
  const float maxAgeDays =
      static_cast<float>(TextToNumber(TrimBlanks(input.ConsumeBytesAsString(3))));
  const Text referenceVersion = TrimBlanks(input.ConsumeRandomLengthString(12));
  // 1 January 1753 to 31 December 2078, as today's date text gives them.
  const double today = input.ConsumeIntegralInRange<int>(-53690, 65380);
  const Text line = input.ConsumeRemainingBytesAsString();

  const BbsFields fields = CutBbsFields(line);
  CheckField(line, fields.bbsNumber, 1, 3);
  CheckField(line, fields.bbsName, 5, 30);
  CheckField(line, fields.lastReconText, 40, 12);
  CheckField(line, fields.bbsVersion, 66, 10);

  BbsJudgement judgement;
  int error = RunErrorOf(
      [&] { judgement = JudgeBbsLine(line, referenceVersion, maxAgeDays, today, 1997); });
  if (fields.bbsName == "No Recons Recieved") {
    FuzzCheck(error == 0 && judgement.verdict == Verdict::kNoRecon,
              "a no-recon line did not get the no-recon verdict");
    return 0;
  }
  FuzzCheck(error == 0 || error == kIllegalFunctionCall,
            "a verdict stopped with another error than 5");
  if (error != 0) return 0;
  FuzzCheck(judgement.fields.bbsNumber == fields.bbsNumber &&
                judgement.fields.bbsName == fields.bbsName &&
                judgement.fields.bbsVersion == fields.bbsVersion,
            "the verdict's fields are not the line's");
  FuzzCheck(judgement.daysOld == std::floor(judgement.daysOld), "days old is not whole");
  bool old = judgement.daysOld >= maxAgeDays;
  // With no reference version there is nothing to compare with.
  bool checked = !old && !referenceVersion.empty();
  FuzzCheck(judgement.versionChecked == checked, "the version was compared, or not, wrongly");
  Verdict expected = old ? Verdict::kOldRecon
                     : checked && fields.bbsVersion != referenceVersion ? Verdict::kWrongVersion
                                                                        : Verdict::kPassed;
  FuzzCheck(judgement.verdict == expected, "the verdict is not the first test that applies");
  // What the block shows of it.
  NumberText(judgement.daysOld);
  NumberText(static_cast<float>(maxAgeDays - 1));
  return 0;
}
