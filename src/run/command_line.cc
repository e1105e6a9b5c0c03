// The forms of the command line and the texts that describe them.
#include "run/command_line.h"

#include <vector>

namespace tovan {

namespace {

std::vector<Text> Words(const Text& text) {
  std::vector<Text> words;
  size_t at = 0;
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
      digit = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// The options of an audit run: --dry-run and --resend, each at most once.
bool ReadAuditOptions(const std::vector<Text>& words, CommandLine& command) {
  int dryRun = 0, resend = 0;
  for (const Text& word : words) {
    if (word == "--DRY-RUN")
      ++dryRun;
    else if (word == "--RESEND")
      ++resend;
    else
      return false;
  }
  if (dryRun > 1 || resend > 1) return false;
  command.kind = dryRun ? CommandKind::kDryRun : CommandKind::kAudit;
  command.resend = resend == 1;
  return true;
}

}  // namespace

CommandLine ParseCommandLine(const Text& tail) {
  const std::vector<Text> words = Words(UpperCase(tail));
  CommandLine command;
  if (words.empty()) return command;
  if (ReadAuditOptions(words, command)) return command;
  const Text& first = words[0];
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
    command.days = words[1];
    return command;
  }
  command.kind = CommandKind::kUnknown;
  return command;
}

Text UsageText() {
  return "Usage: tovan [--dry-run] [--resend] | RESET [days] | --help | --version\n"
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
         "  tovan --resend     also writes the reminders already sent or found today\n"
         "                     (with --dry-run: shows them)\n"
         "  tovan RESET        asks for a number of days and does not run until they\n"
         "                     have passed\n"
         "  tovan RESET days   the same without asking, for scripts and events\n"
         "  tovan --help       this text (also -h and /?)\n"
         "  tovan --version    the program's name and version\n"
         "\n"
         "Files read in the game's directory: bbs.cfg, the node list (MOnodes.dat,\n"
         "ZInodes.dat or QZnodes.dat), coord.key, bbsinfo.lst and TOVAN.CFG; Email.dat,\n"
         "HOLD.dat, TOVAN.rst and TOVAN.LOG when present. Written: the reminders\n"
         "(N.msg) in the netmail directory named in bbs.cfg, TOVAN.LOG, and TOVAN.rst\n"
         "by RESET, and TOVAN.LCK while a run works (it keeps a second run out).\n"
         "\n"
         "Before the first BBS is shown, every file, line 5 of bbs.cfg (the netmail\n"
         "directory), TOVAN.LOG and each template section needed are checked: a run\n"
         "that cannot finish writes nothing.\n"
         "\n"
         "Exit codes: 0 done (a hold in force included); 1 not the game's directory,\n"
         "not the league coordinator's system, or another run working in this\n"
         "directory; 2 a command line it does not know;\n"
         "255 a failure, reported on the screen.\n";
}

Text VersionLine() { return Text("Tovan ") + kVersionText + "\n"; }

Text UnknownCommandLine(const Text& arguments) {
  Text shown;
  for (char c : arguments) shown += (c >= 0x20 && c < 0x7F) ? c : '?';
  return "tovan: unknown command line \"" + shown + "\"; nothing was done\n";
}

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
  tail.erase(0, first == Text::npos ? tail.size() : first);
  for (char& c : tail) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return tail;
}

}  // namespace tovan
