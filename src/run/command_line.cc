// SPDX-License-Identifier: GPL-2.0-or-later
// The forms of the command line and the texts that describe them.
#include "run/command_line.h"

#include <optional>
#include <utility>
#include <vector>

#include "audit/log_history.h"
#include "base/ascii_case.h"

namespace tovan {

namespace {

// Turns the program's arguments into one CommandLine and supplies the texts shown about them.
// ParseProgramArguments takes the --drive pairs out first, in the case they were typed;
// CommandTail joins what is left into one upper-case tail, and ParseCommandLine splits that at
// spaces and picks the kind. Audit options are tried as a whole before the other forms, and a form
// that fits none becomes kUnknown rather than an error raised here. The functions share no state:
// all they find travels in the CommandLine they return.
std::vector<Text> Words(const Text& text) {
  std::vector<Text> words;
  size_t at = 0;
  // Runs of spaces give no empty words: in " A  BC" the words start at 1 and 4, and the search
  // from 6, the end, finds nothing and stops the loop. Only the space parts words; a tab stays
  // inside one.
  while ((at = text.find_first_not_of(' ', at)) != Text::npos) {
    size_t end = text.find(' ', at);
    if (end == Text::npos) end = text.size();
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// An optional sign, then digits with at most one point among or around
// them, and at least one digit: "3", "-1", "2.5", ".5", "4.".
bool IsDecimalNumber(const Text& text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digit = false, point = false;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      // A second point falls through to the refusal below, so "1.2.3" fails at its second point.
      digit = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// A whole number of days from 1 to `most`, digits only.
std::optional<int> DaysUpTo(const Text& word, int most) {
  // Six digits at most keep the sum within an int (999999 at the largest) whatever `most` is.
  // Leading zeros count towards the six: "000030" is 30, "0000030" is refused.
  if (word.empty() || word.size() > 6) return std::nullopt;
  int days = 0;
  for (char c : word) {
    if (!IsDigit(c)) return std::nullopt;
    // "365" builds up as 3, 36, 365.
    days = days * 10 + (c - '0');
  }
  if (days < 1 || days > most) return std::nullopt;
  return days;
}

// The options of an audit run: --dry-run, --resend, --old-report, --every
// DAYS and --show-text (only with --dry-run), each at most once.
bool ReadAuditOptions(const std::vector<Text>& words, CommandLine& command) {
  // Counts rather than flags, so that a repeated option shows up after the loop: "--RESEND
  // --RESEND" gives 2 and is refused.
  int dryRun = 0, resend = 0, oldReport = 0, every = 0, showText = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    const Text& word = words[i];
    if (word == "--DRY-RUN") {
      ++dryRun;
    } else if (word == "--RESEND") {
      ++resend;
    } else if (word == "--OLD-REPORT") {
      ++oldReport;
    } else if (word == "--SHOW-TEXT") {
      // As the last word, --EVERY has no number to take; the bounds test fails and it is refused
      // as an unknown word.
      ++showText;
    } else if (word == "--EVERY" && i + 1 < words.size()) {
      // The step of i uses up the number, so the loop does not meet it again as an option of its
      // own. "--EVERY --DRY-RUN" fails here, since the word taken is no number.
      const std::optional<int> days = DaysUpTo(words[++i], kEveryMostDays);
      if (!days) return false;
      ++every;
      command.everyDays = *days;
    } else {
      return false;
    }
  }
  if (dryRun > 1 || resend > 1 || oldReport > 1 || every > 1 || showText > 1) return false;
  // Tested after all the words are read, so --SHOW-TEXT may stand before or after --DRY-RUN.
  if (showText && !dryRun) return false;
  command.kind = dryRun ? CommandKind::kDryRun : CommandKind::kAudit;
  command.resend = resend == 1;
  command.oldReport = oldReport == 1;
  command.showText = showText == 1;
  return true;
}

// The days of --history: a whole number of 1 to 3650.
std::optional<int> HistoryDays(const Text& word) { return DaysUpTo(word, kHistoryMostDays); }

}  // namespace

CommandLine ParseCommandLine(const Text& tail) {
  // Upper-cased here as well, so a caller may pass a tail in any case; the comparisons below know
  // upper case only.
  const std::vector<Text> words = Words(UpperCase(tail));
  CommandLine command;
  // No words at all leave the CommandLine with its default values.
  if (words.empty()) return command;
  if (ReadAuditOptions(words, command)) return command;
  const Text& first = words[0];
  // With three words or more this is passed over and ends as kUnknown at the bottom.
  if (first == "--HISTORY" && words.size() <= 2) {
    // The default applies only when no number was given. A number out of range, such as 0, gives
    // kUnknown with historyDays 0, not the default.
    std::optional<int> days =
        words.size() == 1 ? std::optional<int>(kHistoryDefaultDays) : HistoryDays(words[1]);
    command.kind = days ? CommandKind::kHistory : CommandKind::kUnknown;
    command.historyDays = days.value_or(0);
    return command;
  }
  if (words.size() == 1) {
    if (first == "RESET") {
      command.kind = CommandKind::kReset;
    } else if (first == "--HELP" || first == "-H" || first == "/?") {
      command.kind = CommandKind::kHelp;
    } else if (first == "--VERSION") {
      command.kind = CommandKind::kVersion;
    } else {
      command.kind = CommandKind::kUnknown;
    }
    return command;
  }
  if (words.size() == 2 && first == "RESET" && IsDecimalNumber(words[1])) {
    command.kind = CommandKind::kResetDays;
    // Kept as text, since it may have a sign or a fraction ("2.5"); whoever uses it must still
    // judge its value.
    command.days = words[1];
    return command;
  }
  command.kind = CommandKind::kUnknown;
  return command;
}

CommandLine ParseProgramArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> rest;
  std::vector<DriveMapping> drives;
  bool malformed = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    // The whole argument must match, in any case of letters. "--drive=C=." is not taken here; it
    // goes on with the rest and makes the command line unknown.
    if (AsciiUpperCase(arguments[i]) != "--DRIVE") {
      rest.push_back(arguments[i]);
      continue;
    }
    std::optional<DriveMapping> drive;
    // Read from the argument as typed, before CommandTail turns the rest to upper case, because
    // directory names may depend on case. The argument after --drive is used up even when it is no
    // mapping.
    if (i + 1 < arguments.size()) drive = ReadDriveMapping(arguments[++i]);
    // Either --drive was the last argument or its mapping could not be read. The loop goes on, and
    // the fault is kept until the kind is known.
    if (!drive) {
      malformed = true;
      continue;
    }
    // The same letter given twice makes the line malformed, even if both name the same directory.
    for (const DriveMapping& given : drives) malformed = malformed || given.letter == drive->letter;
    drives.push_back(std::move(*drive));
  }
  CommandLine command = ParseCommandLine(CommandTail(rest));
  const bool audits = command.kind == CommandKind::kAudit || command.kind == CommandKind::kDryRun;
  // Must follow ParseCommandLine, which sets the kind being overruled, and come before the list is
  // moved away. A bad mapping overrules even --help, and a good one is refused with any kind but
  // the two audits.
  if (malformed || (!drives.empty() && !audits)) command.kind = CommandKind::kUnknown;
  command.drives = std::move(drives);
  return command;
}

// The limits and defaults in the text (365, 30, 3650) are written out by hand, while the parser
// takes them from constants; a change to one needs the other. The pieces join into one string, so
// each line carries its own line end.
Text UsageText() {
  return "Usage: tovan [--dry-run [--show-text]] [--resend] [--old-report]\n"
         "             [--every DAYS] [--drive X=DIR]... | RESET [days] |\n"
         "             --history [days] | --help | --version\n"
         "\n"
         "Run it in the game's directory, the one holding MOK.EXE, ZIN.EXE or QZ.EXE.\n"
         "  tovan              audit the league and write a netmail reminder to every\n"
         "                     failing BBS, each noted in TOVAN.LOG; a BBS already\n"
         "                     reminded today (a line of today in TOVAN.LOG for the\n"
         "                     same address and reason) is not reminded again, and a\n"
         "                     reminder an earlier run of today wrote but did not log\n"
         "                     (a crash, a full disk) is logged, not written again\n"
         "  tovan --dry-run    the same audit, writing no message, no log line and no\n"
         "                     hold file; shows to whom each reminder would go\n"
         "  tovan --dry-run --show-text\n"
         "                     also shows the subject and text of each reminder that\n"
         "                     would be written\n"
         "  tovan --every DAYS a BBS reminded for the same reason at the same address\n"
         "                     on any of the last DAYS days (1 to 365, today included;\n"
         "                     1 unless given) is not reminded again\n"
         "  tovan --resend     also writes the reminders already sent or found today\n"
         "                     (with --dry-run: shows them)\n"
         "  tovan --old-report also audits a bbsinfo.lst that the game's refresh left\n"
         "                     as it was; without it such a run sends nothing and\n"
         "                     ends with exit code 1\n"
         "  --drive X=DIR      the directory that the game's emulator shows as drive X:\n"
         "                     (dosemu2: --drive C=$HOME/.dosemu/drive_c; DOSBox-X\n"
         "                     mounting the game's folder: --drive C=.), one for each\n"
         "                     drive, so that line 5 of bbs.cfg, a DOS path such as\n"
         "                     C:\\FIDO\\NETMAIL, is found on this system; with an audit\n"
         "                     or --dry-run only\n"
         "  tovan RESET        asks for a number of days (1 or more) and does not run\n"
         "                     until they have passed; delete TOVAN.rst to lift it\n"
         "  tovan RESET days   the same without asking, for scripts and events\n"
         "  tovan --history [days]\n"
         "                     who TOVAN.LOG says was reminded in the last days (30\n"
         "                     unless given, 1 to 3650), one line per address;\n"
         "                     writes nothing, and works while a run is going on\n"
         "  tovan --help       this text (also -h and /?)\n"
         "  tovan --version    the program's name and version\n"
         "\n"
         "Files read in the game's directory: bbs.cfg, the node list (MOnodes.dat,\n"
         "ZInodes.dat or QZnodes.dat), coord.key, bbsinfo.lst and TOVAN.CFG; Email.dat,\n"
         "HOLD.dat, TOVAN.rst and TOVAN.LOG when present. Written: the reminders\n"
         "(N.msg) in the netmail directory named in bbs.cfg, TOVAN.LOG, and TOVAN.rst\n"
         "by RESET, and TOVAN.LCK while a run works (it keeps a second run out).\n"
         "\n"
         "The subjects (lines 2 to 4 of TOVAN.CFG) and texts of the reminders may\n"
         "hold codes, replaced for each BBS: @BBS@, @NUMBER@, @LASTRECON@, @DAYS@,\n"
         "@LIMIT@, @VERSION@, @LEAGUEVERSION@, @LEAGUE@, @GAME@, @SYSOP@, @ADDRESS@,\n"
         "@COORDINATOR@ and @TODAY@.\n"
         "\n"
         "Before the first BBS is shown, every file, line 5 of bbs.cfg (the netmail\n"
         "directory), TOVAN.LOG and each template section needed are checked: a run\n"
         "that cannot finish writes nothing.\n"
         "\n"
         "A node-list line that begins with a BBS's number but has no zone:net/node\n"
         "address two lines below (another BBS's name, say) is passed over. Addresses\n"
         "are compared by their parts (1:124/012 and 1:124/12.0 are 1:124/12) in\n"
         "bbs.cfg, HOLD.dat and TOVAN.LOG.\n"
         "\n"
         "Line 5 of bbs.cfg is read as the game's DOS path: a drive letter needs its\n"
         "--drive, and on Linux \\ parts the path as / does (netmail\\ is ./netmail)\n"
         "and a path that begins with / is this system's own. Each part is matched\n"
         "without regard to case.\n"
         "\n"
         "The league's text files saved as UTF-8 (by nano or vi, say) are read in\n"
         "code page 437, as the game writes them and FidoNet readers take them; a\n"
         "character the code page lacks is sent as \"?\".\n"
         "\n"
         "Under the summary, lines of Email.dat, HOLD.dat and TOVAN.CFG that match\n"
         "nothing are named, ten at most: a name or address of no BBS in the report,\n"
         "a marker taken into a section that has no \"::\" before it, a character\n"
         "sent as \"?\".\n"
         "\n"
         "Exit codes: 0 done (a hold in force included); 1 not the game's directory,\n"
         "not the league coordinator's system, a league report the refresh did not\n"
         "rewrite, or another run working in this directory; 2 a command line it\n"
         "does not know, or a RESET of less than a day;\n"
         "255 a failure, reported on the screen.\n";
}

Text VersionLine() { return Text("Tovan ") + kVersionText + "\n"; }

Text UnknownCommandLine(const Text& arguments) {
  Text shown;
  for (char c : arguments) shown += (c >= 0x20 && c < 0x7F) ? c : '?';
  return "tovan: unknown command line \"" + shown + "\"; nothing was done\n";
}

// Joins without quotes and keeps the case: the single argument "RESET 5" and the two arguments
// RESET and 5 give the same text.
Text ArgumentsText(const std::vector<std::string>& arguments) {
  Text text;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) text += ' ';
    text += arguments[i];
  }
  return text;
}

Text CommandTail(const std::vector<std::string>& arguments) {
  Text tail = ArgumentsText(arguments);
  size_t first = tail.find_first_not_of(' ');
  // An empty first argument leaves a leading space, which goes here: "" and "reset" end as
  // "RESET". A tail of spaces alone is erased whole.
  tail.erase(0, first == Text::npos ? tail.size() : first);
  return AsciiUpperCase(std::move(tail));
}

}  // namespace tovan
