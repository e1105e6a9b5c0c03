// SPDX-License-Identifier: GPL-2.0-or-later
// The command line: what the text after the program's name asks for, and
// the texts the program writes for --help, --version and a command line it
// does not know. Anything not listed is refused, so a mistyped option never
// starts a run that sends netmail.
#ifndef TOVAN_RUN_COMMAND_LINE_H_
#define TOVAN_RUN_COMMAND_LINE_H_

#include <string>
#include <vector>

#include "audit/mail_directory.h"
#include "base/text.h"
#include "run/version.h"

namespace tovan {

enum class CommandKind {
  kAudit,      // empty: a normal run
  kDryRun,     // --dry-run: the whole run, writing nothing
  kReset,      // RESET: asks for the days of the hold
  kResetDays,  // RESET n: the hold of n days without asking
  kHistory,    // --history [days]: what TOVAN.LOG says was sent
  kHelp,       // --help, -h, /?
  kVersion,    // --version
  kUnknown,    // anything else
};

struct CommandLine {
  CommandKind kind = CommandKind::kAudit;
  Text days;            // kResetDays: the number of days as given ("2.5")
  bool resend = false;     // kAudit, kDryRun: --resend, also what was sent today
  int historyDays = 0;     // kHistory: the days to look back, 1..3650
  bool oldReport = false;  // kAudit, kDryRun: --old-report, audit a report not refreshed
  int everyDays = 1;       // kAudit, kDryRun: --every DAYS, 1..365
  bool showText = false;   // kDryRun: --show-text, each reminder's subject and text shown
  std::vector<DriveMapping> drives = {};  // kAudit, kDryRun: each --drive X=DIR, one a letter
};

// The most days --every takes.
constexpr int kEveryMostDays = 365;

// The arguments after the program's name as given (Os::ProgramArguments),
// joined by one blank.
Text ArgumentsText(const std::vector<std::string>& arguments);
// The same with leading blanks dropped and a to z upper-cased; trailing
// blanks stay.
Text CommandTail(const std::vector<std::string>& arguments);

// Reads the command tail (as CommandTail gives it): upper-cased and trimmed
// of blanks, then taken word by word, words parted by blanks. Letters count
// without regard to case. The days of RESET are a decimal number: an
// optional sign, digits with at most one point. --dry-run, --resend,
// --old-report and --every DAYS (a whole number of 1 to 365) may go
// together, in any order, each once; --show-text too, with --dry-run.
CommandLine ParseCommandLine(const Text& tail);

// The whole command line from the arguments as main got them: each
// "--drive" (any case) and the argument after it, X=DIR (ReadDriveMapping:
// the directory kept as given, its case and blanks too), taken out first,
// then the rest read by ParseCommandLine from its CommandTail. A malformed
// --drive, a letter given twice, or drives with anything but an audit or a
// dry run make it kUnknown.
CommandLine ParseProgramArguments(const std::vector<std::string>& arguments);

// The usage text: the forms of the command line, the files read in the
// game's directory, the exit codes. Lines end in LF.
Text UsageText();
// "Tovan ", the version text and a LF.
Text VersionLine();
// The one-line complaint about an unknown command line, quoting the
// arguments as given (bytes that are not printable ASCII shown as "?", so
// that nothing typed acts on the terminal), and a LF.
Text UnknownCommandLine(const Text& arguments);

}  // namespace tovan

#endif  // TOVAN_RUN_COMMAND_LINE_H_
