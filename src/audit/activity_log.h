// The activity log, TOVAN.LOG: one CR LF line for every message written,
// saying when, to whom and why. The program adds to it, and reads it before
// an audit to learn which reminders went out today already.
#ifndef TOVAN_AUDIT_ACTIVITY_LOG_H_
#define TOVAN_AUDIT_ACTIVITY_LOG_H_

#include <map>
#include <vector>

#include "base/date.h"
#include "base/text.h"
#include "files/files.h"
#include "os/os.h"

namespace tovan {

// "MM-DD-YYYY HH:MM:SS Message sent to <recipient> For:<reason>", trimmed of
// blanks at both ends, then CR LF.
Text LogLineText(const Text& todayText, const Text& clockText, const Text& recipientText,
                 const Text& reasonText);

// The reminders the log holds lines of for one day, by the address and the
// reason each line names ("... Message sent to <name> at <address>
// For:<reason>"), counted: two BBSes may share an address and a reason.
// Addresses are matched by their parts, as SameAddressText compares them.
class LoggedReminders {
 public:
  // Notes the line's text behind its date and time; a text not of that
  // form is passed over.
  void Add(const Text& entry);
  // Whether a line for the address and reason is there that no earlier
  // call has taken; takes it.
  bool Take(const Text& recipientAddress, const Text& reasonText);

  // The lines not taken yet, by the address and the reason they name.
  struct Lines {
    Text recipientAddress;
    Text reasonText;
    int count = 0;
  };
  std::vector<Lines> Untaken() const;

 private:
  std::map<Text, int> count_;
};

// The lines of TOVAN.LOG dated `today`; none when there is no log. 75 when
// the log is there but no ordinary file.
LoggedReminders ReadRemindersOf(Os& os, FileChannels& files, const CalendarDay& today);

// Makes sure, before anything is written, that a line can be added to the
// log: it opens for appending (75 when read-only or no ordinary file). A
// missing log is created, and the game's directory put on the disk with its
// new name, except in a dry run, which creates nothing.
void PrepareActivityLog(Os& os, FileChannels& files, bool dryRun);

// Adds the line for a message just written, with the clock's date and time,
// where an append open puts it: the end of the log, unless a Ctrl-Z sits in
// the last 128 bytes, in which case the line starts on the first such mark
// and writes over it. One write, under an exclusive
// lock on the log from finding the position to the write, then the line is
// put on the disk. The log is created when missing; 75 when it cannot be
// written.
void LogMessageSent(Os& os, FileChannels& files, const Text& recipientText, const Text& reasonText);

}  // namespace tovan

#endif  // TOVAN_AUDIT_ACTIVITY_LOG_H_
