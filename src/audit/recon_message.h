// SPDX-License-Identifier: GPL-2.0-or-later
// The reminder to one failing BBS: who gets it (the node list, or Email.dat
// over it), whether HOLD.dat holds it, and its text, the signature line over
// the verdict's template section. It becomes a stored netmail message and a
// log line; a dry run only composes it. The recipient is found before
// anything is shown; the message is composed only as it is written, by the
// block that tells of it (audit/bbs_block.h).
#ifndef TOVAN_AUDIT_RECON_MESSAGE_H_
#define TOVAN_AUDIT_RECON_MESSAGE_H_

#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "audit/activity_log.h"
#include "audit/league_files.h"
#include "audit/line_table.h"
#include "audit/mail_directory.h"
#include "audit/run_settings.h"
#include "audit/templates.h"
#include "audit/verdict.h"
#include "base/date.h"
#include "base/text.h"
#include "files/files.h"
#include "netmail/address.h"
#include "netmail/message_writer.h"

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

// A remark of Email.dat or HOLD.dat: a line with ";" in column 1.
bool IsRemarkLine(std::string_view line);
// Field 1 of an Email.dat line, trimmed of blanks and tabs, as
// MatchAddressLine compares it; nothing for a remark and for a line without
// "|", which name no BBS.
std::optional<std::string_view> AddressLineName(std::string_view line);
// Whether an Email.dat line can be cut into its three fields: it holds a
// second "|", after which its address runs.
bool HasAddressField(std::string_view line);

// One line of Email.dat against the name sought. A line is
// "name|recipient|address", the address running to the line's end, further
// "|" included. Passed over (nothing): remarks (";" in column 1), lines
// without "|" (empty ones too), lines whose name trimmed differs from
// `matchName` trimmed, and matching lines without a second "|". Trimming
// takes blanks and tabs.
std::optional<AddressOverride> MatchAddressLine(const Text& line, const Text& matchName);
// One line of HOLD.dat: not a remark, and the same address as SameAddressText
// compares them (1:124/012.0 holds 1:124/12); a text that is no address,
// equal after trimming blanks and tabs (so an empty line holds only an empty
// address).
bool MatchHoldLine(const Text& line, const Text& recipientAddress);

// Email.dat and HOLD.dat as the audit looks BBSes up in them: each read
// once, at its first use (53 when it is missing), and kept for the audit,
// which asks them about every BBS and then names their lines that matched
// none.
class RecipientFiles {
 public:
  explicit RecipientFiles(Os& os) : os_(os) {}

  // The first line of Email.dat that MatchAddressLine matches.
  std::optional<AddressOverride> FindAddressOverride(const Text& matchName);
  // Whether a line of HOLD.dat holds the address (MatchHoldLine).
  bool IsOnHoldList(const Text& recipientAddress);

  // Each file's lines, as read.
  const std::vector<NumberedLine>& AddressLines();
  const std::vector<NumberedLine>& HoldLines();

 private:
  Os& os_;
  std::optional<std::vector<NumberedLine>> addressLines_, holdLines_;
  // By the name trimmed: the first line of each name with two "|".
  std::unordered_map<Text, AddressOverride> overrides_;
  // The AddressKey of every line that is no remark.
  std::unordered_set<Text> heldKeys_;
};

// Who the reminder to a failing BBS goes to, found before the audit shows
// anything: `node`, the node list's entry for its number (FindNodeEntry;
// the BBS's own name when the list has none), overridden by the first
// matching Email.dat line when the run uses the file, then looked up in
// HOLD.dat when the run uses that and the address is valid.
struct ReminderRecipient {
  // The BBS's name as Email.dat is searched for it: the node list's name
  // line, or the report's name for a BBS the node list lacks.
  Text bbsName;
  Text toName;            // "<game> SysOp", or field 2 of the Email.dat line
  Text recipientAddress;  // trimmed, for the screen, the hold list and the log
  bool overridden = false;  // an Email.dat line gave name and address
  // The file that gave the address (the node list, or Email.dat over it);
  // empty when neither knows the BBS.
  Text addressSource;
  int entryLine = 0;  // the node list's line of the entry that gave it; 0 for Email.dat
  std::optional<NetAddress> destination;  // nothing: no valid address, no message
  bool onHold = false;
};
ReminderRecipient FindRecipient(const RunSettings& settings, RecipientFiles& files,
                                const Text& leagueLabel, const BbsFields& bbs,
                                const std::optional<NodeEntry>& node);

// One failing BBS's reminder, as the audit settles it before the first
// block is shown.
struct PlannedReminder {
  ReminderRecipient recipient;
  // A log line of the last --every days has it: not written again. The day
  // of the latest such line.
  std::optional<CalendarDay> alreadySent;
  // A message an earlier run of today wrote for it and no log line of today
  // accounts for (its file name): logged now, not written again.
  std::optional<Text> foundMessage;
  // Whether a message is written (or, in a dry run, would be).
  bool Writes() const {
    return recipient.destination.has_value() && !alreadySent && !foundMessage;
  }
  // Whether a log line is written (or would be): for a message written, or
  // for one found.
  bool Logs() const { return Writes() || foundMessage.has_value(); }
};

// The sender of every reminder: "<label> League <league identifier> LC".
Text SenderName(const Text& leagueLabel, const BbsConfig& config);
// The line that signs every reminder, right after its control lines.
Text SignatureLine(const Text& versionText);

// The codes whose values every reminder of a run shares: LEAGUE (line 6 of
// bbs.cfg), GAME (the league's label), COORDINATOR (line 1 of bbs.cfg),
// LEAGUEVERSION (the report's first BBS's version), LIMIT (the age limit)
// and TODAY (MM/DD/YYYY). A version the report leaves empty is "none".
TemplateCodes LeagueCodes(const BbsConfig& config, const Text& leagueLabel,
                          const Text& referenceVersion, float maxAgeDays,
                          const CalendarDay& today);
// Those and the codes of one failing BBS's reminder: BBS (the recipient's
// bbsName), NUMBER, LASTRECON (as the screen shows it), DAYS (the age the
// screen shows), VERSION, SYSOP and ADDRESS (whom it is sent to).
// LASTRECON and DAYS are "none" for a BBS without a recon, VERSION when the
// report gives none.
TemplateCodes ReminderCodes(const TemplateCodes& leagueCodes, const BbsFields& bbs,
                            Verdict failing, float daysOld, const ReminderRecipient& recipient);

// What every reminder of one run shares.
struct ReminderSender {
  const RunSettings& settings;
  const BbsConfig& config;  // its mail directory trimmed and checked
  const MailDirectory& mailDirectory;  // line 5 found on this system
  Text leagueLabel;
  NetAddress origin;  // this system's address, read once before the first block
                      // (left empty when no reminder will be written)
  TemplateCodes leagueCodes;  // LeagueCodes
  CalendarDay today;          // the day of the run, as the audit read it
};

// What became of a failing BBS's reminder (in a dry run, what would have).
enum class ReminderOutcome {
  kWritten,
  kHeld,             // written with Hold for pickup
  kNoAddress,        // no message: no valid netmail address
  kAlreadyReminded,  // no message: reminded in the last --every days already
  kFound,           // no message: an earlier run's found, and logged now
};

// What one failing BBS's reminder says: the section of the templates its
// text is built from, with the codes to replace in it (ReminderCodes), its
// subject as it goes out, and the reason its log line gives.
struct ReminderContent {
  const LineTable& section;
  Text subject;  // the verdict's, its codes replaced, cut to what the header holds
  TemplateCodes codes;
  Verdict reason;  // the failing verdict, its log line's reason
};
ReminderContent ReminderFor(const Templates& templates, const TemplateCodes& leagueCodes,
                            const BbsFields& bbs, Verdict failing, float daysOld,
                            const ReminderRecipient& recipient);

// The stored message of the reminder to a recipient with a valid address:
// its text is the signature line over the section's text, in which the
// codes are replaced (in the signature line they are not).
StoredMessage ComposeReminder(const ReminderSender& sender, const ReminderRecipient& recipient,
                              const ReminderContent& content);
// Writes the message into the mail directory, but in a dry run: the file
// name of the message written, nothing in a dry run.
std::optional<Text> WriteReminder(const ReminderSender& sender, const StoredMessage& message);
// The log line of a reminder on the disk, written now or found from an
// earlier run (`fileName`). Should the log refuse it, the report names the
// message and its address.
void LogReminder(const ReminderSender& sender, const ReminderRecipient& recipient,
                 const ReminderContent& content, const Text& fileName);

}  // namespace tovan

#endif  // TOVAN_AUDIT_RECON_MESSAGE_H_
