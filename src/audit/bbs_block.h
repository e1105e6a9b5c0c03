// SPDX-License-Identifier: GPL-2.0-or-later
// One BBS's block on the audit's screen: its number and name, its recon and
// version as far as its verdict goes, a failing BBS's verdict lines and what
// became of its reminder, written and logged between the lines that tell of
// it; then a pause, and the list area (rows 6 to 23) wiped once the block
// ends with the cursor past row 15. Every colour of a block is chosen here.
#ifndef TOVAN_AUDIT_BBS_BLOCK_H_
#define TOVAN_AUDIT_BBS_BLOCK_H_

#include <optional>

#include "audit/recon_audit.h"
#include "audit/recon_message.h"
#include "audit/templates.h"
#include "base/text.h"

namespace tovan {

// Draws the block of one BBS judged against the league's `referenceVersion`.
// A failing BBS's reminder goes as `reminder` plans it: written (in a dry
// run only composed) and logged, or logged alone when found from an earlier
// run; a BBS without a valid address, or reminded today already, gets a line
// saying so instead. Gives back what became of the reminder, nothing for a
// passed BBS.
std::optional<ReminderOutcome> ShowBbsBlock(const ReminderSender& sender,
                                            const Templates& templates,
                                            const Text& referenceVersion,
                                            const BbsJudgement& judgement,
                                            const PlannedReminder& reminder);

}  // namespace tovan

#endif  // TOVAN_AUDIT_BBS_BLOCK_H_
