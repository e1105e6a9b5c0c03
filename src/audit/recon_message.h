// The reminder to one failing BBS: its recipient from the node list or an
// Email.dat override, a hold from HOLD.dat, the text from its template with
// the signature line, written as a stored netmail message and logged (in a
// dry run only shown as the message that would be written).
#ifndef TOVAN_AUDIT_RECON_MESSAGE_H_
#define TOVAN_AUDIT_RECON_MESSAGE_H_

#include "audit/league_files.h"
#include "audit/line_table.h"
#include "audit/run_settings.h"
#include "base/text.h"

namespace tovan {

// The attribute words of a reminder: Private, Kill/Sent and Local, plus Hold
// for pickup when the address is on the hold list.
constexpr int kReconAttribute = 385;
constexpr int kHoldValue = 512;

// What a matching Email.dat line gives: field 2 and field 3, each trimmed of
// blanks and tabs.
struct AddressOverride {
  Text toName;
  Text recipientAddress;
};

// One line of Email.dat against the name sought. A line is
// "name|recipient|address", the address running to the line's end, further
// "|" included. Passed over (false): remarks (";" in column 1), lines
// without "|" (empty ones too), lines whose name trimmed differs from
// `matchName` trimmed, and matching lines without a second "|". Trimming
// takes blanks and tabs.
bool MatchAddressLine(const Text& line, const Text& matchName, AddressOverride& found);
// One line of HOLD.dat: not a remark, and equal after trimming blanks and
// tabs to the address trimmed (so an empty line holds only an empty address).
bool MatchHoldLine(const Text& line, const Text& recipientAddress);

// The first match in Email.dat, read up to it (53 when it is missing).
bool FindAddressOverride(const Text& matchName, AddressOverride& found);
// Whether HOLD.dat lists the address (53 when it is missing).
bool IsOnHoldList(const Text& recipientAddress);

// Composes, writes, shows and logs the reminder to the BBS `bbs` for a
// verdict: its section of the templates, its subject and its reason text for
// the log. The settings say which game's node list gives the address, which
// optional files are read, the version signed and whether this is a dry run.
// A BBS without a valid address gets a line saying so instead, with a line
// under it saying where the address came from, and nothing is written or
// logged for it. Gives what became of the reminder (in a dry run, what would
// have).
enum class ReminderOutcome {
  kWritten,
  kHeld,       // written with Hold for pickup
  kNoAddress,  // no message: no valid netmail address
};
ReminderOutcome SendReconMessage(const RunSettings& settings, const BbsConfig& config,
                                 const Text& leagueLabel, const BbsFields& bbs,
                                 const LineTable& section, const Text& subject,
                                 const Text& reasonText);

}  // namespace tovan

#endif  // TOVAN_AUDIT_RECON_MESSAGE_H_
