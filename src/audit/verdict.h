// What the audit finds of one BBS. Every verdict but kPassed fails the BBS
// and has a reminder of its own: its section and subject in the templates,
// its reason in the log.
#ifndef TOVAN_AUDIT_VERDICT_H_
#define TOVAN_AUDIT_VERDICT_H_

#include <array>
#include <cstddef>
#include <stdexcept>

namespace tovan {

// The verdicts, tested in this order; a BBS gets the first that applies.
enum class Verdict {
  kNoRecon,       // the report names no recon received from it
  kOldRecon,      // its last recon is at least maxAgeDays days old
  kWrongVersion,  // it runs another version than the report's first BBS
  kPassed,
};

// The failing verdicts, in the order of their places in arrays by verdict
// (FailingIndex).
inline constexpr std::array<Verdict, 3> kFailingVerdicts = {
    Verdict::kNoRecon, Verdict::kOldRecon, Verdict::kWrongVersion};
static_assert(static_cast<size_t>(kFailingVerdicts[0]) == 0 &&
                  static_cast<size_t>(kFailingVerdicts[1]) == 1 &&
                  static_cast<size_t>(kFailingVerdicts[2]) == 2,
              "a failing verdict's value is its place");

// A failing verdict's place in an array of kFailingVerdicts.size() entries.
// A passed BBS has no reminder: asking for its place is a fault of the
// program, not a refusal.
inline size_t FailingIndex(Verdict failing) {
  if (failing == Verdict::kPassed) throw std::logic_error("a passed BBS has no reminder");
  return static_cast<size_t>(failing);
}

}  // namespace tovan

#endif  // TOVAN_AUDIT_VERDICT_H_
