// SPDX-License-Identifier: GPL-2.0-or-later
// Matching Email.dat and HOLD.dat lines, and reading the files up to a match.
#include "audit/recon_message.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "audit/recon_audit.h"
#include "audit/test_support.h"
#include "console/test_support.h"
#include "files/test_support.h"
#include "os/test_support.h"

namespace tovan {
namespace {

// The tests that read and write files, on the system's disk and in memory
// under both name rules.
class ReconMessageTestOnDisks : public ::testing::TestWithParam<TestDisk> {};
// A TEST_P body runs only through an instantiation: this one runs it once for each disk
// TestDisks() gives, and TestDiskName makes the disk part of the test's name.
INSTANTIATE_TEST_SUITE_P(Disks, ReconMessageTestOnDisks, TestDisks(), TestDiskName);

// The first two bars split a line into name, sysop and address, and a line with fewer than two
// never matches, even when its name does. The remark mark counts only as the very first character,
// so " ;Pit|Joe|1:1/1" is an ordinary line for a BBS named ";Pit". Names are trimmed on both sides
// but compared with their case.
TEST(ReconMessageTest, MatchAddressLine) {
  struct Case {
    const char* remark;
    std::string line, matchName;
    bool matches;
    std::string toName, address;
  } cases[] = {
      {"plain", "The Pit|Joe Sysop|1:234/7", "The Pit", true, "Joe Sysop", "1:234/7"},
      {"every field trimmed of blanks and tabs", "  The Pit\t|  Joe\t| 2:2/2 \t",
       " The Pit  ", true, "Joe", "2:2/2"},
      {"inner tabs stay", "The\tPit|Joe|1:1/1", "The Pit", false, "", ""},
      {"further bars stay in the address", "Pit|Joe|1:1/1|x|y", "Pit", true, "Joe",
       "1:1/1|x|y"},
      {"empty fields", "Pit||", "Pit", true, "", ""},
      {"name in other case", "the pit|Joe|1:1/1", "The Pit", false, "", ""},
      {"remark", ";Pit|Joe|1:1/1", "Pit", false, "", ""},
      {"blanks before the remark mark: no remark", " ;Pit|Joe|1:1/1", ";Pit", true, "Joe",
       "1:1/1"},
      {"no bar at all", "Pit", "Pit", false, "", ""},
      {"an empty line", "", "", false, "", ""},
      {"a matching line with one bar", "Pit|Joe", "Pit", false, "", ""},
      {"one bar at the end", "Pit|", "Pit", false, "", ""},
      {"empty name matches an empty field 1", "|Joe|1:1/1", "  ", true, "Joe", "1:1/1"},
  };
  for (const auto& c : cases) {
    std::optional<AddressOverride> found = MatchAddressLine(c.line, c.matchName);
    EXPECT_EQ(c.matches, found.has_value()) << c.remark;
    // A row that expects no match leaves its name and address empty, as they are not compared. A
    // match that is missing by mistake has already failed above, and skipping here avoids reading
    // an empty optional.
    if (!found) continue;
    EXPECT_EQ(c.toName, found->toName) << c.remark;
    EXPECT_EQ(c.address, found->recipientAddress) << c.remark;
  }
}

// Both sides are trimmed before comparing, and an empty line holds only an empty address. A remark
// holds nothing, even when the address behind its mark is equal by parts, as in ";1:124/012"
// against "1:124/12".
TEST(ReconMessageTest, MatchHoldLine) {
  struct Case {
    std::string line, address;
    bool held;
  } cases[] = {
      {"1:234/7", "1:234/7", true},   {"  1:234/7  ", "1:234/7 ", true},
      {"1:234/70", "1:234/7", false}, {";1:234/7", "1:234/7", false},
      {"", "", true},                 {"", "1:234/7", false},
      {"\t1:234/7\t", "1:234/7", true}, {"1:234/7", "1:234/7\t ", true},
      // Addresses compare by their parts: point 0 is no point, leading
      // zeros do not count.
      {"1:124/12.0", "1:124/12", true},  {"1:124/012", "1:124/12", true},
      {"1:124/12", "01:124/12.00", true}, {"1:124/12.1", "1:124/12", false},
      {"1:124/12", "1:124/12.1", false}, {"1:124/120", "1:124/12", false},
      {";1:124/012", "1:124/12", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.held, MatchHoldLine(c.line, c.address)) << c.line;
}

// Each file is read at its first lookup and kept: the first matching line
// wins, and what the file held then answers every later lookup.
TEST_P(ReconMessageTestOnDisks, FilesAreReadOnceAndTheFirstMatchWins) {
  TestGameDir dir(GetParam());
  RecipientFiles files(dir.os());
  // With no file on the disk the lookup raises an error instead of reporting no match. That
  // failure is not kept: the same object reads the file once it has been written below.
  EXPECT_TRUE(RunErrorIs(kFileNotFound, [&] { files.FindAddressOverride("Pit"); }));
  // Seven lines, counted at the end of the test. The remark, the empty line, the line without a
  // bar and "Pit|one bar" must all be passed over before "Pit|First|1:1/1" can win over
  // "Pit|Second|2:2/2".
  dir.Write("EMAIL.DAT",
            ";remark|x|y\r\n\r\nbroken line\r\nPit|one bar\r\nPit|First|1:1/1\r\n"
            "Pit|Second|2:2/2\r\n \tNine\t|Ninth|9:9/9\r\n");
  std::optional<AddressOverride> found = files.FindAddressOverride(" Pit\t");
  ASSERT_TRUE(found);
  EXPECT_EQ("First", found->toName);
  EXPECT_EQ("1:1/1", found->recipientAddress);
  EXPECT_FALSE(files.FindAddressOverride("Nowhere"));
  // This line has its two bars, so only the remark mark keeps it from matching a name spelled
  // exactly like its first field.
  EXPECT_FALSE(files.FindAddressOverride(";remark"));
  EXPECT_EQ("Ninth", files.FindAddressOverride("Nine")->toName);

  dir.Write("hold.dat", ";1:1/1\r\n 2:2/2\r\n3:3/03.0\r\nnot an address\r\n");
  EXPECT_FALSE(files.IsOnHoldList("1:1/1"));
  EXPECT_TRUE(files.IsOnHoldList("2:2/2"));
  EXPECT_TRUE(files.IsOnHoldList("3:3/3"));
  // An entry that is no address can still match, as trimmed text.
  EXPECT_TRUE(files.IsOnHoldList(" not an address"));
  // The kept lines are the file's own, with the remark and the line that is no address among them.
  EXPECT_EQ(4u, files.HoldLines().size());

  // Both files change after their first lookup. A second read would give "Later" for Pit and put
  // 1:1/1 on hold, and EMAIL.DAT would have one line instead of seven.
  dir.Write("EMAIL.DAT", "Pit|Later|3:3/3\r\n");
  dir.Write("hold.dat", "1:1/1\r\n");
  EXPECT_EQ("First", files.FindAddressOverride("Pit")->toName);
  EXPECT_FALSE(files.IsOnHoldList("1:1/1"));
  EXPECT_EQ(7u, files.AddressLines().size());
}

// The codes of a reminder, each in a subject and in a section's text, for
// five failing BBSes: an old recon, no recon, a wrong version, one the node
// list lacks (the report's name; no address, so no message) and one
// Email.dat sends elsewhere (and whose report gives no version).
class ReminderCodesTest : public PlainConsoleTest {};

TEST_F(ReminderCodesTest, EachCodeInSubjectAndText) {
  TestGameDir dir;
  // Three lines for each node: number, name and address. Number 5 is left out on purpose, and the
  // blanks around "Old Timer" must not reach the reminder.
  dir.Write("MOnodes.dat",
            "1\r\nHome\r\n1:1/1\r\n2\r\n  Old Timer \r\n1:1/2\r\n3\r\nNever Sent\r\n1:1/3\r\n"
            "4\r\nWrong Ver\r\n1:1/4\r\n6\r\nOver BBS\r\n1:1/6\r\n");
  // The sysop's name contains a code itself. ReplaceCodes goes on behind a value it has put in, so
  // "Ollie @BBS@" must come out unchanged.
  dir.Write("Email.dat", "Over BBS|Ollie @BBS@|2:2/2\r\n");
  RunSettings settings(dir.os(), console());
  settings.gameCode = "MO";
  settings.versionText = "v1.6";
  settings.useAddressFile = true;
  BbsConfig config;
  config.coordinatorName = "Pat Coord";
  config.leagueIdentifier = "42";
  const CalendarDay today{2027, 1, 5};
  const TemplateCodes leagueCodes = LeagueCodes(config, "Mok", "1.21", 14, today);
  // Counted to 5 January 2027, the dated reports are 20, 2, 35 and 3 days old. With a limit of 14,
  // BBSes 2 and 5 are too old, 3 has no recon, and 4 and 6 fail on their version, 1.19 and none
  // against 1.21.
  const std::vector<std::string> lines = {
      ReportLine("  2", "Old Timer", "12/16/2026", "1.21"),
      ReportLine("  3", "No Recons Recieved", "", ""),
      ReportLine("  4", "Wrong Ver", "01/03/2027", "1.19"),
      ReportLine("  5", "Lost BBS", "12/01/2026", "1.21"),
      ReportLine("  6", "Over BBS", "01/02/2027", ""),
  };
  // The values stand in the order of `lines`, so values[i] belongs to lines[i]; a line added to
  // one needs a value in every row here.
  struct Row {
    const char* code;
    std::vector<std::string> values;  // for each line
  } rows[] = {
      {"BBS", {"Old Timer", "Never Sent", "Wrong Ver", "Lost BBS", "Over BBS"}},
      {"NUMBER", {"2", "3", "4", "5", "6"}},
      {"LASTRECON", {"12/16/2026", "none", "01/03/2027", "12/01/2026", "01/02/2027"}},
      {"DAYS", {"20", "none", "2", "35", "3"}},
      {"LIMIT", {"14", "14", "14", "14", "14"}},
      {"VERSION", {"1.21", "none", "1.19", "1.21", "none"}},
      {"LEAGUEVERSION", {"1.21", "1.21", "1.21", "1.21", "1.21"}},
      {"LEAGUE", {"42", "42", "42", "42", "42"}},
      {"GAME", {"Mok", "Mok", "Mok", "Mok", "Mok"}},
      {"SYSOP", {"Mok SysOp", "Mok SysOp", "Mok SysOp", "Mok SysOp", "Ollie @BBS@"}},
      {"ADDRESS", {"1:1/2", "1:1/3", "1:1/4", "", "2:2/2"}},
      {"COORDINATOR", {"Pat Coord", "Pat Coord", "Pat Coord", "Pat Coord", "Pat Coord"}},
      {"TODAY", {"01/05/2027", "01/05/2027", "01/05/2027", "01/05/2027", "01/05/2027"}},
  };
  const MailDirectory mail{config.mailDirectory, config.mailDirectory, config.mailDirectory};
  const ReminderSender sender{settings, config, mail, "Mok", NetAddress{1, 1, 1, 0}, leagueCodes,
                              today};
  for (const Row& row : rows) {
    const std::string code = std::string("@") + row.code + "@";
    LineTable cfg;
    int n = 0;
    for (const std::string& line :
         {std::string("14"), "Old: " + code, "None: " + code, "Version: " + code,
          std::string(":OLDRECON:"), "old " + code, std::string("::"),
          std::string(":NORECON:"), "none " + code, std::string("::"),
          std::string(":VERSION:"), "version " + code + " @NOCODE@", std::string("::")})
      cfg.Store(++n, line);
    // Building from a table needs no TOVAN.CFG on the disk and skips the refusals of a bad age
    // limit that LoadTemplates makes.
    const Templates templates = TemplatesFromLines(cfg);
    for (size_t i = 0; i < lines.size(); ++i) {
      const BbsJudgement judgement = JudgeBbsLine(lines[i], "1.21", 14, DaySerial(today), 2027);
      const std::string& value = row.values[i];
      const std::string where = code + " of " + judgement.fields.bbsNumber;
      // Empty for BBS 5, which MOnodes.dat does not list; its name then comes from the report
      // line.
      const std::optional<NodeEntry> node =
          FindNodeEntry(dir.os(), "MO", judgement.fields.bbsNumber);
      RecipientFiles files(dir.os());
      const ReminderRecipient recipient =
          FindRecipient(settings, files, "Mok", judgement.fields, node);
      const ReminderContent content =
          ReminderFor(templates, leagueCodes, judgement.fields, judgement.verdict,
                      judgement.daysOld, recipient);
      const char* kind = judgement.verdict == Verdict::kOldRecon  ? "Old"
                         : judgement.verdict == Verdict::kNoRecon ? "None"
                                                                  : "Version";
      // Trimmed as the header holds it: an empty address leaves no blank.
      EXPECT_EQ(TrimBlanks(std::string(kind) + ": " + value), content.subject) << where;
      // BBS 5 has no address, so only its subject can be checked.
      if (!recipient.destination) continue;
      const StoredMessage message = ComposeReminder(sender, recipient, content);
      EXPECT_EQ(content.subject, message.subject) << where;
      EXPECT_EQ(recipient.toName, message.toName) << where;  // names are not replaced
      // The signature block, then the section's line and its end.
      std::string text = kSpaceLine;
      text += SignatureLine("v1.6");
      text += kSpaceLine;
      text += kSpaceLine;
      text += judgement.verdict == Verdict::kOldRecon  ? "old "
              : judgement.verdict == Verdict::kNoRecon ? "none "
                                                       : "version ";
      text += value;
      // A name that is no code stays as written, with both its "@" signs.
      if (judgement.verdict == Verdict::kWrongVersion) text += " @NOCODE@";
      text += "\r\n";
      // BuildTemplateText writes a blank line for each empty entry and stops after the third in a
      // row, so a section of one line ends with three.
      for (int empty = 0; empty < 3; ++empty) text += kSpaceLine;
      EXPECT_EQ(text, message.text) << where;
    }
  }
}

// A subject is cut to what the header holds once its codes are replaced.
TEST_F(ReminderCodesTest, SubjectCutAfterReplacing) {
  TestGameDir dir;
  RunSettings settings(dir.os(), console());
  BbsConfig config;
  const CalendarDay today{2027, 1, 5};
  LineTable cfg;
  cfg.Store(1, "14");
  // The outer blanks go when the templates are built, so they take no room in the subject.
  cfg.Store(2, "  Late: @BBS@ @NUMBER@  ");
  const Templates templates = TemplatesFromLines(cfg);
  ReminderRecipient recipient;
  recipient.bbsName = std::string(62, 'n');
  BbsFields bbs;
  bbs.bbsNumber = "123";
  const ReminderContent content =
      ReminderFor(templates, LeagueCodes(config, "Mok", "1.21", 14, today), bbs,
                  Verdict::kOldRecon, 20, recipient);
  EXPECT_EQ(static_cast<size_t>(kMaxSubjectLength), content.subject.size());
  EXPECT_EQ("Late: " + std::string(62, 'n') + " 12", content.subject);
}

}  // namespace
}  // namespace tovan
