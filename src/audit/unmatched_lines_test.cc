// SPDX-License-Identifier: GPL-2.0-or-later
// Naming the lines of Email.dat, HOLD.dat and TOVAN.CFG that match nothing.
#include "audit/unmatched_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audit/test_support.h"
#include "console/test_support.h"

namespace tovan {
namespace {

std::vector<NumberedLine> Numbered(const std::vector<std::string>& lines) {
  std::vector<NumberedLine> numbered;
  numbered.reserve(lines.size());
  for (const std::string& line : lines)
    numbered.push_back({static_cast<int>(numbered.size()) + 1, line});
  return numbered;
}

// A league: Night Shift and Pointy Hat from the node list, Lost Signal
// missing from it (its report name is what Email.dat is matched with).
const std::vector<KnownBbs> kLeague = {
    KnownBbsOf({"2", "Night Shift BBS", "", ""}, NodeEntry{"Night Shift", "1:124/12"}),
    KnownBbsOf({"7", "Pointy Hat", "", ""}, NodeEntry{"Pointy Hat", "2:250/100.5"}),
    KnownBbsOf({"8", "Lost Signal", "", ""}, std::nullopt),
    KnownBbsOf({"9", "NIGHT SHIFT", "", ""}, std::nullopt),
};

TEST(UnmatchedLinesTest, AddressLinesNamingNoBbs) {
  const std::vector<Text> named = UnmatchedAddressLines(
      Numbered({
          "; night shift|remarks are never named|1:1/1",
          "Night Shift|Nora|1:124/99",          // the node list's name
          "night shift|Nora Night|1:124/12",    // a near miss: named, with the name
          " \tPointy Hat \t|Pat|2:250/7",       // trimmed as the audit trims it
          "Lost Signal|Lou|1:124/50",           // a BBS missing from the node list
          "Night Shift BBS|Nora|1:124/12",      // the report's name of a listed BBS
          "Nowhere BBS|Nemo|1:1/1",
          "",                                   // empty: not named
          "Pointy Hat no bar at all",           // no fields at all
          "pointy hat.|one bar",                // no address field, whatever its name
          "Lost signal|Lou|1:124/50",
      }),
      kLeague);
  const std::vector<Text> expected = {
      Text("Email.dat line 3: \"night shift\" is the name of no BBS in this report ") +
          "(\"Night Shift\" differs only in case)",
      "Email.dat line 6: \"Night Shift BBS\" is the name of no BBS in this report",
      "Email.dat line 7: \"Nowhere BBS\" is the name of no BBS in this report",
      "Email.dat line 9: \"Pointy Hat no bar at all\" has no address field",
      "Email.dat line 10: \"pointy hat.|one bar\" has no address field",
      Text("Email.dat line 11: \"Lost signal\" is the name of no BBS in this report ") +
          "(\"Lost Signal\" differs only in case)",
  };
  EXPECT_EQ(expected, named);
}

// A line that cannot be cut into name, recipient and address is named,
// whether its name is a BBS's or not; remarks and empty lines never are.
TEST(UnmatchedLinesTest, AddressLinesWithoutAnAddressField) {
  const struct {
    std::string line;
    std::string named;  // empty: not named
  } cases[] = {
      {"Night Shift|Nora", "\"Night Shift|Nora\" has no address field"},
      {"Blue Moon BBS|Moony", "\"Blue Moon BBS|Moony\" has no address field"},
      {"Delta BBS", "\"Delta BBS\" has no address field"},
      {" \tNight Shift \t", "\"Night Shift\" has no address field"},  // shown trimmed
      {" ;not a remark", "\";not a remark\" has no address field"},  // ";" not in column 1
      {";a remark|x", ""},
      {";", ""},
      {"", ""},
      {" \t ", ""},
      {"Night Shift||", ""},  // an empty address is a field: the address decides
      {"Night Shift|Nora|1:124/12|x", ""},
  };
  for (const auto& c : cases) {
    const std::vector<Text> named = UnmatchedAddressLines(Numbered({"; first", c.line}), kLeague);
    if (c.named.empty()) {
      EXPECT_TRUE(named.empty()) << c.line;
    } else {
      EXPECT_EQ(std::vector<Text>{"Email.dat line 2: " + c.named}, named) << c.line;
    }
  }
}

TEST(UnmatchedLinesTest, ReportLinesThatCannotBeRight) {
  EXPECT_EQ("bbsinfo.lst line 9: BBS 4 again (first on line 5); not audited",
            RepeatedBbsLine(9, "4", 5));
  const DateSerial today = 46392;  // 01/05/2027
  const struct {
    std::string line;
    std::string named;  // empty: not named
  } cases[] = {
      {ReportLine("6", "A", "02/20/2027", "1"),
       "bbsinfo.lst line 7: BBS 6's last recon, 02/20/2027, is after today"},
      {ReportLine("7", "A", "12/16/26", "1"),
       "bbsinfo.lst line 7: BBS 7's last recon, 12/16/26, has a two-digit year (read as 1926)"},
      {ReportLine("7", "A", "1/2/5", "1"),
       "bbsinfo.lst line 7: BBS 7's last recon, 1/2/5, has a two-digit year (read as 1905)"},
      {ReportLine("8", "A", "01/05/2027", "1"), ""},  // today
      {ReportLine("8", "A", "11/20/2026", "1"), ""},
      {ReportLine("8", "A", "1/2", "1"), ""},  // in the current year
      {ReportLine("8", "No Recons Recieved", "02/20/2027", "1"), ""},
  };
  for (const auto& c : cases) {
    const std::optional<Text> named =
        OddReconDateLine(7, JudgeBbsLine(c.line, "1", 14, today, 2027));
    EXPECT_EQ(c.named, named.value_or("")) << c.line;
  }
}

TEST(UnmatchedLinesTest, CaseFoldingIsAsciiOnly) {
  // 0x80 and 0x87 are CP437's capital and small C cedilla: no near miss.
  const std::vector<KnownBbs> league = {KnownBbsOf({"1", "\x80" "afe", "", ""}, std::nullopt)};
  const std::vector<Text> named = UnmatchedAddressLines(Numbered({"\x87" "AFE|x|1:1/1"}), league);
  ASSERT_EQ(1u, named.size());
  EXPECT_EQ("Email.dat line 1: \"\x87" "AFE\" is the name of no BBS in this report", named[0]);
}

TEST(UnmatchedLinesTest, HoldLinesThatAreNoBbsAddress) {
  const std::vector<NumberedLine> addressLines = Numbered({
      "Night Shift|Nora|1:124/77",   // the override's address counts
      "Night Shift|Nora|1:124/78",   // a later line for the same BBS is never used
      "Nowhere|Nemo|1:999/1",        // nor is a line naming no BBS
      "Lost Signal|one bar only",
      "Lost Signal|Lou|1:124/50",    // the first line of the BBS that gives an address
  });
  const std::vector<Text> named = UnmatchedHoldLines(
      Numbered({
          "; 1:1/1 a remark",
          "1:124/12.0",     // the node list's 1:124/12, as an address
          "1:124/012",
          "\t2:250/100.5 ",
          "1:124/77",
          "1:124/78",
          "1:999/1",
          "1:124/50",
          "",
          " \t ",
          "1:124/99",
          "2:250/100",      // the point's boss node is another address
          "no address",
      }),
      addressLines, kLeague);
  const std::vector<Text> expected = {
      "HOLD.dat line 6: 1:124/78 is the address of no BBS in this report",
      "HOLD.dat line 7: 1:999/1 is the address of no BBS in this report",
      "HOLD.dat line 11: 1:124/99 is the address of no BBS in this report",
      "HOLD.dat line 12: 2:250/100 is the address of no BBS in this report",
      "HOLD.dat line 13: no address is the address of no BBS in this report",
  };
  EXPECT_EQ(expected, named);
  // Without Email.dat only the node list's addresses count.
  EXPECT_EQ(std::vector<Text>{"HOLD.dat line 1: 1:124/77 is the address of no BBS in this report"},
            UnmatchedHoldLines(Numbered({"1:124/77", "1:124/12"}), {}, kLeague));
}

TEST(UnmatchedLinesTest, MarkersInsideASectionAreNamed) {
  LineTable table;
  const std::vector<std::string> lines = {
      "14", "old", "no", "version",
      ":OLDRECON:", "Old text", "::",
      " :NORECON: ", "No recon text",   // line 8: its "::" is missing
      "\t:version:",                     // line 10, taken as text
      "Version text", ":OLDRECON:", "::",
  };
  for (size_t i = 0; i < lines.size(); ++i) table.Store(static_cast<int>(i) + 1, lines[i]);
  const Templates templates = TemplatesFromLines(table);
  // The scan is as it was: the markers are text of the :NORECON: section.
  EXPECT_FALSE(templates.Section(Verdict::kWrongVersion).present);
  EXPECT_EQ("\t:version:", templates.Section(Verdict::kNoRecon).lines.Entry(2));
  EXPECT_EQ(":OLDRECON:", templates.Section(Verdict::kNoRecon).lines.Entry(4));
  EXPECT_EQ("Old text", templates.Section(Verdict::kOldRecon).lines.Entry(1));
  const std::vector<Text> expected = {
      "TOVAN.CFG line 10: \":version:\" is text of the :NORECON: section from line 8, which "
      "has no \"::\" before it",
      "TOVAN.CFG line 12: \":OLDRECON:\" is text of the :NORECON: section from line 8, which "
      "has no \"::\" before it",
  };
  EXPECT_EQ(expected, SwallowedMarkerLines(templates));
}

TEST(UnmappedCharacterLinesTest, OneLineForEachLineOfTheFile) {
  const std::vector<UnmappedCharacter> unmapped = {{3, 0x2014}, {14, 0x20AC}, {14, 0x201C}};
  const std::vector<Text> expected = {
      "TOVAN.CFG line 3: U+2014 has no code page 437 form; sent as \"?\"",
      "TOVAN.CFG line 14: U+20AC, U+201C have no code page 437 form; sent as \"?\"",
  };
  EXPECT_EQ(expected, UnmappedCharacterLines("TOVAN.CFG", unmapped));
}

class UnmatchedLinesShownTest : public PlainConsoleTest {};

TEST_F(UnmatchedLinesShownTest, TenAtMostThenHowManyMore) {
  struct Case {
    int lines;
    std::string last;
  } cases[] = {{0, ""}, {1, "line 1"}, {10, "line 10"}, {11, "and 1 more"}, {14, "and 4 more"}};
  for (const Case& c : cases) {
    ResetConsole();
    std::vector<Text> lines;
    for (int i = 1; i <= c.lines; ++i) lines.push_back("line " + std::to_string(i));
    ShowUnmatchedLines(console(), lines);
    console().Stop();
    std::string expected;
    for (int i = 1; i <= c.lines && i <= 10; ++i) expected += "line " + std::to_string(i) + "\n";
    if (c.lines > 10) expected += c.last + "\n";
    EXPECT_EQ(expected, CapturedPlainOutput()) << c.lines;
  }
}

}  // namespace
}  // namespace tovan
