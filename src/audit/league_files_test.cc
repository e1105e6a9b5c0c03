// The league's files: bbs.cfg, the league report's columns and the node-list
// lookup by first word.
#include "audit/league_files.h"

#include <gtest/gtest.h>

#include <string>

#include "audit/test_support.h"
#include "base/text.h"
#include "files/test_support.h"
#include "os/test_support.h"

namespace tovan {
namespace {

// Fields are cut by position alone, so what fills the columns between them is dropped. In the row
// cut at column 34 the line is 39 characters long: 100 in columns 1-3, a blank, thirty x in 5-34,
// then yyyyy in 35-39, which belongs to no field. The recon date would start at column 40, so it
// and the version come out empty.
TEST(LeagueFilesTest, CutBbsFields) {
  struct Case {
    const char* remark;
    std::string line;
    BbsFields fields;
  } cases[] = {
      {"every field",
       ReportLine("12", "The Pit", "03/01/1997", "2.10"),
       {"12", "The Pit", "03/01/1997", "2.10"}},
      {"number right-aligned",
       ReportLine("  5", "  Five  ", " 3/1/1997", "v1"),
       {"5", "Five", "3/1/1997", "v1"}},
      {"a line shorter than 40 characters", "7   Short", {"7", "Short", "", ""}},
      {"tabs at a field's ends go as blanks do",
       ReportLine("\t7", "Seven\t", "03/01/1997\t", "\t2.10\t"),
       {"7", "Seven", "03/01/1997", "2.10"}},
      {"columns beyond 75 are not read",
       ReportLine("1", "N", "01/02/1997", "1234567890EXTRA"),
       {"1", "N", "01/02/1997", "1234567890"}},
      {"name cut at column 34",
       "100 " + std::string(30, 'x') + "yyyyy",
       {"100", std::string(30, 'x'), "", ""}},
      {"no recon",
       ReportLine("3", "No Recons Recieved", "", ""),
       {"3", "No Recons Recieved", "", ""}},
      {"the empty line", "", {"", "", "", ""}},
  };
  for (const auto& c : cases) {
    BbsFields f = CutBbsFields(c.line);
    EXPECT_EQ(c.fields.bbsNumber, f.bbsNumber) << c.remark;
    EXPECT_EQ(c.fields.bbsName, f.bbsName) << c.remark;
    EXPECT_EQ(c.fields.lastReconText, f.lastReconText) << c.remark;
    EXPECT_EQ(c.fields.bbsVersion, f.bbsVersion) << c.remark;
  }
}

// FindNodeEntry does not call FirstWordOf; it compares through its own length check first. The two
// must agree on what a word is, so a change to either rule needs this test and the lookup test
// below.
TEST(LeagueFilesTest, FirstWordOf) {
  struct Case {
    std::string line, word;
  } cases[] = {
      {"7 The Pit", "7"}, {"  12  ", "12"},   {"7", "7"},
      {"", ""},           {"abc def", "ABC"},  // upper-cased before the compare
      {"7\tx y", "7"},   {"7\t x", "7"},       // a tab ends the word as a blank does
      {"\t12\t ", "12"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.word, FirstWordOf(c.line)) << c.line;
}

TEST(LeagueFilesTest, FindNodeEntryTakesTheFirstLineWhoseFirstWordIsTheNumber) {
  TestGameDir dir;
  // Written in lower case, yet the lookup asks for MOnodes.dat, so this also relies on names being
  // matched without regard to case. Entry 2 has a line too many, and its name line starts with the
  // word 1; number 1 still gives Home BBS because that line comes earlier. Entry 9 lacks its
  // address line and must stay last, or the next entry's number would be taken for the address.
  dir.Write("monodes.dat",
            "1\r\nHome BBS\r\n1:234/5\r\n"
            "70 Seventy\r\nSeventy BBS\r\n1:234/70\r\n"
            "  7  \r\nSeven BBS\r\n1:234/7\r\n"
            "2\r\n1 and only\r\n2:2/2\r\n1:1/1\r\n"
            "7b\r\nSeven B\r\n1:234/72\r\n"
            "5\t\r\n\tFive BBS \t\r\n 1:234/55\t\r\n"
            "9\r\nNine\r\n");
  struct Case {
    std::string number;
    bool found;
    std::string name, address;
  } cases[] = {
      {"7", true, "Seven BBS", "1:234/7"},  // 70 does not match, blanks around 7 do
      {"70", true, "Seventy BBS", "1:234/70"},
      {"2", true, "1 and only", "2:2/2"},
      {"1", true, "Home BBS", "1:234/5"},
      {"7B", true, "Seven B", "1:234/72"},  // the word is upper-cased, the number not
      {"7b", false, "", ""},
      {"5", true, "Five BBS", "1:234/55"},  // name and address trimmed of blanks and tabs
      {"8", false, "", ""},
      {"", false, "", ""},  // an empty number matches only an empty line
  };
  for (const auto& c : cases) {
    // Each call opens the list again and scans from its top, so the order of the cases does not
    // matter.
    std::optional<NodeEntry> e = FindNodeEntry(dir.files(), "MO", c.number);
    EXPECT_EQ(c.found, e.has_value()) << c.number;
    // A wrong result either way is already reported above; this only keeps an absent entry from
    // being dereferenced.
    if (!e) continue;
    EXPECT_EQ(c.name, e->nameLine) << c.number;
    EXPECT_EQ(c.address, e->addressLine) << c.number;
  }
  // A matching line with only one line after it: the address is past the end.
  EXPECT_TRUE(RunErrorIs(kInputPastEndOfFile, [&] { FindNodeEntry(dir.files(), "MO", "9"); }));
}

TEST(LeagueFilesTest, AnEarlierLineWhoseFirstWordIsTheNumberWins) {
  TestGameDir dir;
  dir.Write("ZInodes.dat", "4\r\n1 Up North\r\n1:1/4\r\n1\r\nOne\r\n1:1/1\r\n");
  std::optional<NodeEntry> e = FindNodeEntry(dir.files(), "ZI", "1");
  ASSERT_TRUE(e);
  EXPECT_EQ("1:1/4", e->nameLine);
  EXPECT_EQ("1", e->addressLine);
}

TEST(LeagueFilesTest, ReadBbsConfigTakesSixLinesTrimmed) {
  TestGameDir dir;
  // Must run before BBS.CFG is written, while the directory has no such file.
  EXPECT_TRUE(RunErrorIs(kFileNotFound, [&] { ReadBbsConfig(dir.files()); }));
  dir.Write("BBS.CFG",
            "Sysop One\t\r\n\r\n 1:234/5 \r\nx\r\n/mail\t\r\nL7 \t \r\nline 7\r\n");
  BbsConfig c = ReadBbsConfig(dir.files());
  EXPECT_EQ("Sysop One", c.coordinatorName);
  EXPECT_EQ("1:234/5", c.systemAddress);
  EXPECT_EQ("/mail", c.mailDirectory);
  EXPECT_EQ("L7", c.leagueIdentifier);
  // Five lines, so the read for the league identifier runs past the end.
  dir.Write("BBS.CFG", "1\r\n2\r\n3\r\n4\r\n5");
  EXPECT_TRUE(RunErrorIs(kInputPastEndOfFile, [&] { ReadBbsConfig(dir.files()); }));
}

TEST(LeagueFilesTest, LeagueReportReader) {
  TestGameDir dir;
  dir.Write("bbsinfo.lst", "");
  // The constructor reads the header, so an empty file fails before any BBS line is asked for.
  EXPECT_TRUE(RunErrorIs(kInputPastEndOfFile, [&] { LeagueReportReader report(dir.files()); }));

  dir.Write("bbsinfo.lst", "header\r\n");
  // A header with nothing after it is a valid, empty list. The temporary reader closes the file at
  // the end of this statement, before the file is written again.
  EXPECT_FALSE(LeagueReportReader(dir.files()).NextBbsLine());

  // Lines are given untrimmed with their numbers in the file; the list ends
  // at the first empty line or line of blanks and tabs, whatever follows.
  std::string first = ReportLine("1", "One", "03/01/1997", "2.10");
  for (const char* end : {"\r\n", " \t \r\n"}) {
    dir.Write("bbsinfo.lst", "header\r\n" + first + "\r\n  x\r\n" + end + "after\r\n");
    // Declared inside the loop so that its destructor closes the file before the next round
    // rewrites it.
    LeagueReportReader report(dir.files());
    std::optional<LeagueReportReader::Line> line = report.NextBbsLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(first, line->text);
    EXPECT_EQ(2, line->number);
    line = report.NextBbsLine();
    ASSERT_TRUE(line);
    EXPECT_EQ("  x", line->text);
    EXPECT_EQ(3, line->number);
    EXPECT_FALSE(report.NextBbsLine());
    // Asked twice because the end has to stick: the line that ended the list is already consumed,
    // and another read would give "after" as a BBS.
    EXPECT_FALSE(report.NextBbsLine());
  }
}

}  // namespace
}  // namespace tovan
