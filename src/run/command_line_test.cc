// SPDX-License-Identifier: GPL-2.0-or-later
// The command line's forms (only the listed ones start anything) and the
// command tail they are read from.
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovan {
namespace {

// Each row goes straight to ParseCommandLine without passing through CommandTail, so the
// lower-case and blank-padded rows show that the parser itself folds case and trims. A new option
// needs rows here for its accepted spellings as well as for its repeated and wrongly combined
// forms.
TEST(CommandLineTest, FormsAndTheirKinds) {
  struct {
    const char* tail;
    CommandKind kind;
    // The days stay text. "2.5", "-1", ".5" and "40000" come back exactly as typed, so the parser
    // judges the shape of the number and leaves its range to whoever uses it. Rows of another kind
    // than kResetDays expect an empty text.
    const char* days;
    // The two flags default to false, so a row may stop after the days. They are filled by
    // position: a row for --old-report alone has to write false for resend first, as in "", false,
    // true.
    bool resend = false;
    bool oldReport = false;
  } cases[] = {
      {"", CommandKind::kAudit, ""},
      {"   ", CommandKind::kAudit, ""},
      {"RESET", CommandKind::kReset, ""},
      {"reset  ", CommandKind::kReset, ""},  // the tail keeps trailing blanks
      {"RESET 3", CommandKind::kResetDays, "3"},
      {"reset   2.5 ", CommandKind::kResetDays, "2.5"},
      {"RESET -1", CommandKind::kResetDays, "-1"},
      {"RESET .5", CommandKind::kResetDays, ".5"},
      {"RESET 40000", CommandKind::kResetDays, "40000"},  // overflows later, as typed
      {"--dry-run", CommandKind::kDryRun, ""},
      {"--DRY-RUN", CommandKind::kDryRun, ""},
      {"--resend", CommandKind::kAudit, "", true},
      {"--dry-run --resend", CommandKind::kDryRun, "", true},
      {"--RESEND  --Dry-Run", CommandKind::kDryRun, "", true},
      {"--old-report", CommandKind::kAudit, "", false, true},
      {"--resend --OLD-REPORT --dry-run", CommandKind::kDryRun, "", true, true},
      {"--old-report --dry-run", CommandKind::kDryRun, "", false, true},
      {"--help", CommandKind::kHelp, ""},
      {"-h", CommandKind::kHelp, ""},
      {"/?", CommandKind::kHelp, ""},
      {"--version", CommandKind::kVersion, ""},
      // Everything else is refused, mistakes first.
      {"help", CommandKind::kUnknown, ""},
      {"-help", CommandKind::kUnknown, ""},
      {"--dryrun", CommandKind::kUnknown, ""},
      {"RESETX", CommandKind::kUnknown, ""},
      {"RESET\t", CommandKind::kUnknown, ""},  // a tab is no blank
      {"RESET x", CommandKind::kUnknown, ""},
      {"RESET 3 4", CommandKind::kUnknown, ""},
      {"RESET 3days", CommandKind::kUnknown, ""},
      {"RESET 1.2.3", CommandKind::kUnknown, ""},
      {"RESET -", CommandKind::kUnknown, ""},
      {"RESET .", CommandKind::kUnknown, ""},
      {"RESET 1,5", CommandKind::kUnknown, ""},
      {"--dry-run RESET", CommandKind::kUnknown, ""},
      {"--help --version", CommandKind::kUnknown, ""},
      {"--resend --resend", CommandKind::kUnknown, ""},
      {"--dry-run --dry-run", CommandKind::kUnknown, ""},
      {"--resend RESET", CommandKind::kUnknown, ""},
      {"--resend x", CommandKind::kUnknown, ""},
      {"--old-report --old-report", CommandKind::kUnknown, ""},
      {"--old-reports", CommandKind::kUnknown, ""},
      {"--old-report RESET 3", CommandKind::kUnknown, ""},
  };
  for (const auto& c : cases) {
    CommandLine command = ParseCommandLine(c.tail);
    EXPECT_EQ(c.kind, command.kind) << '"' << c.tail << '"';
    EXPECT_EQ(c.days, command.days) << '"' << c.tail << '"';
    // Refused rows are checked here too, so a refused command line must come back with its flags
    // cleared. For "--resend x" the parser has already met a valid --resend when it reaches x, yet
    // the result is kUnknown with resend false.
    EXPECT_EQ(c.resend, command.resend) << '"' << c.tail << '"';
    EXPECT_EQ(c.oldReport, command.oldReport) << '"' << c.tail << '"';
  }
}

// --history takes a whole number of days from 1 to 3650, 30 without one;
// anything else is the usage text.
TEST(CommandLineTest, HistoryDays) {
  struct {
    const char* tail;
    CommandKind kind;
    // Refused rows expect 0, the default of historyDays, so a number that was read but then
    // rejected must not leak out: "--history 3651" gives 0, not 3651, and "--history 7 7" gives 0,
    // not 7. The row 99999999999 is more than a 32-bit int can hold and has to end in the same
    // refusal.
    int days;
  } cases[] = {
      {"--history", CommandKind::kHistory, 30},  {"--HISTORY 7", CommandKind::kHistory, 7},
      {"--history 1", CommandKind::kHistory, 1}, {"--history 3650", CommandKind::kHistory, 3650},
      {"--history 007", CommandKind::kHistory, 7},
      {"--history 0", CommandKind::kUnknown, 0}, {"--history 3651", CommandKind::kUnknown, 0},
      {"--history -1", CommandKind::kUnknown, 0}, {"--history 2.5", CommandKind::kUnknown, 0},
      {"--history x", CommandKind::kUnknown, 0}, {"--history 7 7", CommandKind::kUnknown, 0},
      {"--history 99999999999", CommandKind::kUnknown, 0},
      {"--dry-run --history", CommandKind::kUnknown, 0},
  };
  for (const auto& c : cases) {
    CommandLine command = ParseCommandLine(c.tail);
    EXPECT_EQ(c.kind, command.kind) << c.tail;
    EXPECT_EQ(c.days, command.historyDays) << c.tail;
  }
}

// --every takes a whole number of days from 1 to 365 and goes with the
// audit's options; --show-text goes with a dry run only. Anything else is
// the usage text.
TEST(CommandLineTest, EveryDaysAndShowText) {
  struct {
    const char* tail;
    CommandKind kind;
    // Without --every the value is 1, the default in CommandLine. The 1 in the kUnknown rows is a
    // filler that the loop does not compare.
    int everyDays;
    // showText stands before resend here, so the row ending 30, false, true expects 30 days, no
    // shown text and resend set.
    bool showText = false;
    bool resend = false;
  } cases[] = {
      {"", CommandKind::kAudit, 1},
      {"--every 7", CommandKind::kAudit, 7},
      {"--EVERY 1", CommandKind::kAudit, 1},
      {"--every 365", CommandKind::kAudit, 365},
      {"--every 007", CommandKind::kAudit, 7},
      {"--resend --every 30 --dry-run", CommandKind::kDryRun, 30, false, true},
      {"--every 2 --old-report", CommandKind::kAudit, 2},
      {"--dry-run --show-text", CommandKind::kDryRun, 1, true},
      {"--Show-Text --every 3 --dry-run --resend", CommandKind::kDryRun, 3, true, true},
      {"--every 0", CommandKind::kUnknown, 1},
      {"--every 366", CommandKind::kUnknown, 1},
      {"--every x", CommandKind::kUnknown, 1},
      {"--every -1", CommandKind::kUnknown, 1},
      {"--every 2.5", CommandKind::kUnknown, 1},
      {"--every", CommandKind::kUnknown, 1},            // an empty DAYS is no word
      {"--dry-run --every", CommandKind::kUnknown, 1},
      {"--every --dry-run", CommandKind::kUnknown, 1},
      {"--every 7 --every 7", CommandKind::kUnknown, 1},
      {"--every=7", CommandKind::kUnknown, 1},
      {"--every 7 RESET", CommandKind::kUnknown, 1},
      {"RESET --every 7", CommandKind::kUnknown, 1},
      {"--history --every 7", CommandKind::kUnknown, 1},
      {"--every 7 --help", CommandKind::kUnknown, 1},
      {"--version --every 7", CommandKind::kUnknown, 1},
      {"--show-text", CommandKind::kUnknown, 1},
      {"--resend --show-text", CommandKind::kUnknown, 1},
      {"--dry-run --show-text --show-text", CommandKind::kUnknown, 1},
  };
  for (const auto& c : cases) {
    CommandLine command = ParseCommandLine(c.tail);
    EXPECT_EQ(c.kind, command.kind) << c.tail;
    // For a refused line the kind alone counts in this test; the option fields of such a result
    // are not pinned down here.
    if (c.kind == CommandKind::kUnknown) continue;
    EXPECT_EQ(c.everyDays, command.everyDays) << c.tail;
    EXPECT_EQ(c.showText, command.showText) << c.tail;
    EXPECT_EQ(c.resend, command.resend) << c.tail;
  }
}

TEST(CommandLineTest, ComplaintShowsOnlyPrintableText) {
  EXPECT_EQ("tovan: unknown command line \"help\"; nothing was done\n",
            UnknownCommandLine("help"));
  EXPECT_EQ("tovan: unknown command line \"?]2;x?? ?\"; nothing was done\n",
            UnknownCommandLine("\x1b]2;x\x07\x9b \xc3"));
}

TEST(CommandLineTest, UsageNamesEveryFormAndExitCode) {
  const Text usage = UsageText();
  // The parts are looked up as exact substrings, case included. "match\nnothing" also fixes where
  // a line breaks, so rewrapping that passage of the usage text fails the test.
  for (const char* part : {"--dry-run", "--resend", "--old-report", "--every DAYS", "--show-text", "--history", "reminded today", "not written again", "TOVAN.LCK", "RESET", "--help", "-h", "/?", "--version", "bbs.cfg",
                           "TOVAN.CFG", "bbsinfo.lst", "1:124/12.0", "match\nnothing", "Exit codes: 0", "1 not", "2 a", "255"}) {
    EXPECT_NE(Text::npos, usage.find(part)) << part;
  }
  // Walks from LF to LF; end - start is the line's length without its LF, so 79 bytes pass and 80
  // fail. After the last LF start equals the text's size, where find returns npos and the loop
  // ends.
  for (size_t start = 0, end; (end = usage.find('\n', start)) != Text::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
  // Built from kVersionText, so a new version number needs no change here.
  EXPECT_EQ(Text("Tovan ") + kVersionText + "\n", VersionLine());
}

// The order of the steps shows in the rows: the arguments are joined first and the leading blanks
// dropped afterwards. {"", "reset"} joins to " reset" and ends as "RESET", while the empty
// argument in {"a", "", "b"} leaves two blanks in the middle, which stay.
TEST(CommandTailTest, JoinsDropsLeadingBlanksAndUpperCases) {
  struct Case {
    std::vector<std::string> arguments;
    std::string tail;
  } cases[] = {
      {{}, ""},
      {{"reset"}, "RESET"},
      {{"  RESET  "}, "RESET  "},  // trailing blanks stay
      {{"Reset", "5"}, "RESET 5"},
      {{"", "reset"}, "RESET"},    // the joining blank is a leading one
      {{"a", "", "b"}, "A  B"},
      {{"   "}, ""},
      {{"\treset"}, "\tRESET"},    // only blanks are dropped
      {{"caf\x82", "\xe9t\xe9"}, "CAF\x82 \xe9T\xe9"},  // a to z only
  };
  for (const Case& c : cases) {
    // PrintToString shows the arguments as separate quoted strings, so empty ones and stray blanks
    // can be told apart in a failure message.
    EXPECT_EQ(c.tail, CommandTail(c.arguments))
        << "arguments: " << ::testing::PrintToString(c.arguments);
  }
}

// --drive X=DIR: taken from the arguments as given, the directory's case
// and blanks kept; anything malformed, a letter twice, or drives with a
// form that runs no audit is a command line the program does not know.
TEST(CommandLineTest, DrivesFromTheArguments) {
  using Args = std::vector<std::string>;
  struct {
    Args arguments;
    CommandKind kind;
    // The expected mappings in the order given, with the letter upper-cased: "d=../MAIL" becomes
    // {'D', "../MAIL"}. The same folding makes "C=x" and "c=y" one letter given twice, hence
    // refused.
    std::vector<std::pair<char, std::string>> drives;
  } cases[] = {
      {{"--drive", "C=drive_c"}, CommandKind::kAudit, {{'C', "drive_c"}}},
      {{"--DRIVE", "c=/Home/Sysop/My Dos"}, CommandKind::kAudit, {{'C', "/Home/Sysop/My Dos"}}},
      {{"--dry-run", "--drive", "C=.", "--Drive", "d=../MAIL", "--resend"},
       CommandKind::kDryRun,
       {{'C', "."}, {'D', "../MAIL"}}},
      {{"--drive", "C=x", "--old-report"}, CommandKind::kAudit, {{'C', "x"}}},
      {{"--drive", "C"}, CommandKind::kUnknown, {}},
      {{"--drive", "CD=x"}, CommandKind::kUnknown, {}},
      {{"--drive", "C="}, CommandKind::kUnknown, {}},
      {{"--drive", "1=x"}, CommandKind::kUnknown, {}},
      {{"--drive", "C:x"}, CommandKind::kUnknown, {}},
      {{"--drive"}, CommandKind::kUnknown, {}},
      {{"--drive=C=x"}, CommandKind::kUnknown, {}},
      {{"--drive", "C=x", "--drive", "c=y"}, CommandKind::kUnknown, {}},
      {{"RESET", "--drive", "C=x"}, CommandKind::kUnknown, {}},
      {{"--drive", "C=x", "--history"}, CommandKind::kUnknown, {}},
      {{"--drive", "C=x", "--help"}, CommandKind::kUnknown, {}},
      {{"--version", "--drive", "C=x"}, CommandKind::kUnknown, {}},
      {{"--dry-run", "--drive", "C=x", "--bogus"}, CommandKind::kUnknown, {}},
      {{"reset", "3"}, CommandKind::kResetDays, {}},
  };
  for (const auto& c : cases) {
    // Takes the separate arguments, not a joined tail, because a directory such as "/Home/Sysop/My
    // Dos" would lose its case in CommandTail and be split at its blank by the word-by-word
    // parser.
    const CommandLine command = ParseProgramArguments(c.arguments);
    const std::string shown = ArgumentsText(c.arguments);
    EXPECT_EQ(c.kind, command.kind) << shown;
    if (c.kind == CommandKind::kUnknown) continue;
    std::vector<std::pair<char, std::string>> drives;
    // Copied into pairs, which compare and print by themselves; comparing the vectors checks the
    // order of the drives as well as their number.
    for (const DriveMapping& drive : command.drives) drives.emplace_back(drive.letter, drive.directory);
    EXPECT_EQ(c.drives, drives) << shown;
  }
}

}  // namespace
}  // namespace tovan
