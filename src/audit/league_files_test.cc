// SPDX-License-Identifier: GPL-2.0-or-later
// The league's files: bbs.cfg, the league report's columns and the node-list
// lookup by first word.
#include "audit/league_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "audit/test_support.h"
#include "base/text.h"
#include "files/files.h"
#include "files/test_support.h"
#include "netmail/address.h"
#include "os/test_support.h"

namespace tovan {
namespace {

// The tests that read and write files, on the system's disk and in memory
// under both name rules.
class LeagueFilesTestOnDisks : public ::testing::TestWithParam<TestDisk> {};
INSTANTIATE_TEST_SUITE_P(Disks, LeagueFilesTestOnDisks, TestDisks(), TestDiskName);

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

TEST_P(LeagueFilesTestOnDisks, FindNodeEntryTakesTheFirstLineWhoseFirstWordIsTheNumber) {
  TestGameDir dir(GetParam());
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
    std::optional<NodeEntry> e = FindNodeEntry(dir.os(), "MO", c.number);
    EXPECT_EQ(c.found, e.has_value()) << c.number;
    if (!e) continue;
    EXPECT_EQ(c.name, e->nameLine) << c.number;
    EXPECT_EQ(c.address, e->addressLine) << c.number;
  }
  // A matching line with only one line after it: the address is past the end.
  EXPECT_TRUE(RunErrorIs(kInputPastEndOfFile, [&] { FindNodeEntry(dir.os(), "MO", "9"); }));
}

// A line with the number whose address line is no address, as another
// BBS's name line that begins with the number: passed over, and the scan
// goes on with the line right after it.
TEST_P(LeagueFilesTestOnDisks, ALineWithTheNumberButNoAddressIsPassedOver) {
  struct Case {
    const char* remark;
    std::string list;
    std::string name, address;
    int line;
  } cases[] = {
      {"a name line right before the BBS's own entry",
       "7\r\n8 Ball Saloon\r\n2:250/100.5\r\n8\r\nLost Signal\r\n1:234/80\r\n",
       "Lost Signal", "1:234/80", 4},
      {"an entry between them",
       "7\r\n8 Ball Saloon\r\n1:234/7\r\n9\r\nNine\r\n1:234/9\r\n8\r\nEight\r\n1:234/8\r\n",
       "Eight", "1:234/8", 7},
      {"the passed-over line's own address line is looked at",
       "8\r\n8 Ball Saloon\r\n8\r\nEight\r\n1:1/8\r\n", "Eight", "1:1/8", 3},
      {"an earlier line with an address still wins",
       "2\r\n8 Up\r\n1:1/2\r\n1:1/9\r\n8\r\nEight\r\n1:1/8\r\n", "1:1/2", "1:1/9", 2},
      {"no line has an address: the first, with its own line",
       "x\r\n8\r\n8 Ball\r\n6\r\nsix\r\n", "8 Ball", "6", 2},
  };
  for (const auto& c : cases) {
    TestGameDir dir(GetParam());
    dir.Write("ZInodes.dat", c.list);
    std::optional<NodeEntry> e = FindNodeEntry(dir.os(), "ZI", "8");
    ASSERT_TRUE(e) << c.remark;
    EXPECT_EQ(c.name, e->nameLine) << c.remark;
    EXPECT_EQ(c.address, e->addressLine) << c.remark;
    EXPECT_EQ(c.line, e->lineNumber) << c.remark;
  }
  // A later line with the number that has no two lines after it ends the
  // scan: the first line is given, as before lines were passed over, rather
  // than a stop where there was none.
  TestGameDir dir(GetParam());
  dir.Write("ZInodes.dat", "8\r\nEight\r\nnone\r\n9\r\n8 Ball\r\n1:1/9\r\n");
  std::optional<NodeEntry> first = FindNodeEntry(dir.os(), "ZI", "8");
  ASSERT_TRUE(first);
  EXPECT_EQ("none", first->addressLine);
  EXPECT_EQ(1, first->lineNumber);
  // The first line cut off stops the run, unless the lookup only asks to
  // know the BBS.
  dir.Write("ZInodes.dat", "1\r\nOne\r\n1:1/1\r\n8 Ball\r\n");
  EXPECT_TRUE(RunErrorIs(kInputPastEndOfFile, [&] { FindNodeEntry(dir.os(), "ZI", "8"); }));
  EXPECT_FALSE(FindNodeEntry(dir.os(), "ZI", "8", CutOffEntry::kIsNoEntry));
}

// A node list of up to 12 lines, each drawn from pieces that make numbers
// (1 to 3, with blanks and tabs), names that begin with a number, addresses
// and texts that nearly are: lists where lines with the number have an
// address, have none, and are cut off, in every order.
std::vector<std::string> GeneratedNodeList(std::mt19937& random) {
  static const std::vector<std::string> pieces = {
      "1",          "2",         " 3\t",      "1 Ball Room", "2 Fast",   "3",     "Name",
      "",           "1:234/5",   "2:250/1.5", " 1:1/1 ",     "1:234",    "x:1/1", "1/1:1",
      "1:2/99999",  "1 1:2/3",   "2:2/02.0",  ";1:1/1",      "\t2\t",  "12",    "1:1/1.x",
  };
  std::vector<std::string> lines(random() % 13);
  for (std::string& line : lines) line = pieces[random() % pieces.size()];
  return lines;
}

std::string ListText(const std::vector<std::string>& lines) {
  std::string list;
  for (const std::string& line : lines) list += line + "\r\n";
  return list;
}

// A lookup's answer, or the number of the error that stopped it.
struct Answer {
  std::optional<NodeEntry> entry;
  int error = 0;
  bool operator==(const Answer& other) const {
    if (error != other.error || entry.has_value() != other.entry.has_value()) return false;
    return !entry || (entry->nameLine == other.entry->nameLine &&
                      entry->addressLine == other.entry->addressLine &&
                      entry->lineNumber == other.entry->lineNumber);
  }
};
template <typename Lookup>
Answer AnswerOf(Lookup&& lookup) {
  Answer answer;
  try {
    answer.entry = lookup();
  } catch (const RunError& e) {
    answer.error = e.number();
  }
  return answer;
}

// The lookup as it was: the first line whose first word is the number, and
// the two lines after it, whatever they hold.
struct FirstLineLookup {
  bool cutOff = false;  // that line is the last or next-to-last
  std::optional<NodeEntry> entry;
};
FirstLineLookup LookUpByFirstLine(const std::vector<std::string>& lines,
                                  const std::string& number) {
  FirstLineLookup result;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (FirstWordOf(lines[i]) != number) continue;
    if (i + 2 >= lines.size()) {
      result.cutOff = true;
    } else {
      result.entry = NodeEntry{TrimBlanksAndTabs(lines[i + 1]), TrimBlanksAndTabs(lines[i + 2]),
                               static_cast<int>(i) + 1};
    }
    break;
  }
  return result;
}

// Over generated node lists: wherever the first-line lookup gives an
// address, the lookup gives the same entry; it stops where that one stops
// and finds nothing where that one finds nothing; and where the two differ,
// the lookup has an address and the first-line one had none.
TEST_P(LeagueFilesTestOnDisks, EveryAddressTheFirstLineLookupGaveStays) {
  std::mt19937 random(21);
  TestGameDir dir(GetParam());
  int withAddress = 0, withoutAddress = 0, movedOn = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::vector<std::string> lines = GeneratedNodeList(random);
    const std::string list = ListText(lines);
    dir.Write("MOnodes.dat", list);
    for (const std::string number : {"1", "2", "3"}) {
      const FirstLineLookup before = LookUpByFirstLine(lines, number);
      const Answer answer = AnswerOf([&] { return FindNodeEntry(dir.os(), "MO", number); });
      const std::optional<NodeEntry>& now = answer.entry;
      const int error = answer.error;
      std::string context = "number " + number;
      context += " in:\n";
      context += list;
      if (before.cutOff || !before.entry) {
        EXPECT_EQ(before.cutOff ? kInputPastEndOfFile : 0, error) << context;
        EXPECT_FALSE(now) << context;
        continue;
      }
      const bool hadAddress = ParseNetAddress(before.entry->addressLine).has_value();
      hadAddress ? ++withAddress : ++withoutAddress;
      // Stopping is left only past an entry without an address, where a
      // later line with the number has no two lines after it.
      if (error == kInputPastEndOfFile && !hadAddress) continue;
      ASSERT_EQ(0, error) << context;
      ASSERT_TRUE(now) << context;
      const bool sameEntry = now->nameLine == before.entry->nameLine &&
                             now->addressLine == before.entry->addressLine &&
                             now->lineNumber == before.entry->lineNumber;
      if (hadAddress) {
        EXPECT_TRUE(sameEntry) << context;
      } else if (!sameEntry) {
        ++movedOn;
        EXPECT_TRUE(ParseNetAddress(now->addressLine)) << context;
        EXPECT_GT(now->lineNumber, before.entry->lineNumber) << context;
      }
    }
  }
  // The lists are varied enough to hold both kinds of entry often, and
  // entries found past a line without an address.
  EXPECT_GT(withAddress, 500) << withAddress;
  EXPECT_GT(withoutAddress, 500) << withoutAddress;
  EXPECT_GT(movedOn, 100) << movedOn;
}

// The lookup as it was before the list was read once: a scan of the whole
// file for each lookup, with the lines after a passed-over line read ahead.
std::optional<NodeEntry> ScanForNodeEntry(Os& os, const Text& gameCode, const Text& bbsNumber,
                                          CutOffEntry cutOff) {
  std::optional<NodeEntry> entry, firstWithoutAddress;
  ReadingFile file(os, NodeListName(gameCode));
  Text ahead[2];
  int aheadCount = 0;
  Text taken;
  std::string_view line;
  int lineNumber = 0;
  auto nextLine = [&] {
    if (aheadCount == 0) return file.ReadNextLineInPlace(line);
    taken.swap(ahead[0]);
    ahead[0].swap(ahead[1]);
    --aheadCount;
    line = taken;
    return true;
  };
  while (nextLine()) {
    ++lineNumber;
    if (!UpperCaseIs(FirstWordIn(line), bbsNumber)) continue;
    if (firstWithoutAddress || cutOff == CutOffEntry::kIsNoEntry) {
      bool whole = true;
      while (whole && aheadCount < 2) whole = file.ReadNextLine(ahead[aheadCount++]);
      if (!whole) break;
    }
    while (aheadCount < 2) ahead[aheadCount++] = file.ReadLine();
    NodeEntry candidate{TrimBlanksAndTabs(ahead[0]), TrimBlanksAndTabs(ahead[1]), lineNumber};
    if (ParseNetAddress(candidate.addressLine)) {
      entry = std::move(candidate);
      break;
    }
    if (!firstWithoutAddress) firstWithoutAddress = std::move(candidate);
  }
  return entry ? entry : firstWithoutAddress;
}

// Over generated node lists, every lookup of one list read once gives what
// the scan of the whole file gives: the same entry, nothing, or the same
// stop, in either mode and whatever was looked up before it.
TEST_P(LeagueFilesTestOnDisks, TheListReadOnceAnswersAsTheScanOfTheFile) {
  std::mt19937 random(31);
  TestGameDir dir(GetParam());
  int entries = 0, stops = 0, nothing = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::string list = ListText(GeneratedNodeList(random));
    dir.Write("MOnodes.dat", list);
    NodeList nodeList(dir.os(), "MO");
    for (const char* number : {"2", "1", "3", "2", "12", "", "4"}) {
      for (CutOffEntry cutOff : {CutOffEntry::kStopsTheRun, CutOffEntry::kIsNoEntry}) {
        const Answer scanned =
            AnswerOf([&] { return ScanForNodeEntry(dir.os(), "MO", number, cutOff); });
        const Answer indexed = AnswerOf([&] { return nodeList.FindNodeEntry(number, cutOff); });
        ASSERT_TRUE(scanned == indexed) << "number \"" << number << "\", mode "
                                        << static_cast<int>(cutOff) << " in:\n" << list;
        scanned.error ? ++stops : scanned.entry ? ++entries : ++nothing;
      }
    }
  }
  EXPECT_GT(entries, 5000) << entries;
  EXPECT_GT(stops, 500) << stops;
  EXPECT_GT(nothing, 5000) << nothing;
  // A list that is not there: 53 at the first lookup, from either.
  dir.Remove("MOnodes.dat");
  NodeList missing(dir.os(), "MO");
  EXPECT_EQ(kFileNotFound, AnswerOf([&] { return missing.FindNodeEntry("1"); }).error);
}

TEST_P(LeagueFilesTestOnDisks, ReadBbsConfigTakesSixLinesTrimmed) {
  TestGameDir dir(GetParam());
  EXPECT_TRUE(RunErrorIs(kFileNotFound, [&] { ReadBbsConfig(dir.os()); }));
  dir.Write("BBS.CFG",
            "Sysop One\t\r\n\r\n 1:234/5 \r\nx\r\n/mail\t\r\nL7 \t \r\nline 7\r\n");
  BbsConfig c = ReadBbsConfig(dir.os());
  EXPECT_EQ("Sysop One", c.coordinatorName);
  EXPECT_EQ("1:234/5", c.systemAddress);
  EXPECT_EQ("/mail", c.mailDirectory);
  EXPECT_EQ("L7", c.leagueIdentifier);
  dir.Write("BBS.CFG", "1\r\n2\r\n3\r\n4\r\n5");
  EXPECT_TRUE(RunErrorIs(kInputPastEndOfFile, [&] { ReadBbsConfig(dir.os()); }));
}

TEST_P(LeagueFilesTestOnDisks, LeagueReportReader) {
  TestGameDir dir(GetParam());
  dir.Write("bbsinfo.lst", "");
  EXPECT_TRUE(RunErrorIs(kInputPastEndOfFile, [&] { LeagueReportReader report(dir.os()); }));

  dir.Write("bbsinfo.lst", "header\r\n");
  EXPECT_FALSE(LeagueReportReader(dir.os()).NextBbsLine());

  // Lines are given untrimmed with their numbers in the file; the list ends
  // at the first empty line or line of blanks and tabs, whatever follows.
  std::string first = ReportLine("1", "One", "03/01/1997", "2.10");
  for (const char* end : {"\r\n", " \t \r\n"}) {
    dir.Write("bbsinfo.lst", "header\r\n" + first + "\r\n  x\r\n" + end + "after\r\n");
    LeagueReportReader report(dir.os());
    std::optional<LeagueReportReader::Line> line = report.NextBbsLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(first, line->text);
    EXPECT_EQ(2, line->number);
    line = report.NextBbsLine();
    ASSERT_TRUE(line);
    EXPECT_EQ("  x", line->text);
    EXPECT_EQ(3, line->number);
    EXPECT_FALSE(report.NextBbsLine());
    EXPECT_FALSE(report.NextBbsLine());
  }
}

}  // namespace
}  // namespace tovan
