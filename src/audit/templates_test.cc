// SPDX-License-Identifier: GPL-2.0-or-later
// The template file: the fixed lines, the section scan and the message text
// built from a section.
#include "audit/templates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/test_support.h"
#include "os/test_support.h"

namespace tovan {
namespace {

LineTable TableOf(const std::vector<std::string>& lines) {
  LineTable table;
  for (size_t i = 0; i < lines.size(); ++i) table.Store(static_cast<int>(i) + 1, lines[i]);
  return table;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// It must stay above kSectionCases, whose initialisers use it: strings at namespace scope in one
// source file are constructed in the order they are defined.
const std::string kEnd = " \r\n \r\n \r\n";  // the three space lines that end every text

// The tests that read and write files, on the system's disk and in memory
// under both name rules.
class TemplatesTestOnDisks : public ::testing::TestWithParam<TestDisk> {};
INSTANTIATE_TEST_SUITE_P(Disks, TemplatesTestOnDisks, TestDisks(), TestDiskName);

// TemplatesFromLines reports a bad limit through its two fields and does not throw; refusing it is
// left to LoadTemplates. For "  99.5" the three characters are "99.", which read as 99, and the 5
// after them sets the flag. For "999.5" they are "999" and a point follows, so the flag stays
// clear.
TEST(TemplatesTest, AgeLimitFromFirstThreeCharacters) {
  struct Case {
    std::string line1;
    float maxAgeDays;
    bool tooLong;
  } cases[] = {
      {"14 days, then a reminder", 14, false},
      {"7", 7, false},
      {"  14 days", 14, false},   // leading blanks and tabs are skipped first
      {"\t \t14\tdays", 14, false},
      {"1.5", 1.5f, false},
      {"100 days", 100, false},
      {"1000", 100, true},        // a digit after the three characters
      {"14.5", 14, true},
      {"  99.5", 99, true},
      {"999.5", 999, false},     // the fourth character is no digit
      {"abc", 0, false},
      {"", 0, false},
      {":OLDRECON:", 0, false},
  };
  for (const auto& c : cases) {
    Templates t = TemplatesFromLines(TableOf({c.line1}));
    EXPECT_EQ(c.maxAgeDays, t.maxAgeDays) << c.line1;
    EXPECT_EQ(c.tooLong, t.ageLimitTooLong) << c.line1;
  }
}

TEST(TemplatesTest, SubjectsAreLinesTwoToFourTrimmed) {
  Templates t = TemplatesFromLines(TableOf({"14", "  Old recon  ", "No recon", "\tVersion \t"}));
  EXPECT_EQ("Old recon", t.Section(Verdict::kOldRecon).subject);
  EXPECT_EQ("No recon", t.Section(Verdict::kNoRecon).subject);
  EXPECT_EQ("Version", t.Section(Verdict::kWrongVersion).subject);  // tabs go as blanks do
}

// Each case is a file's lines and the three texts its sections give.
struct SectionCase {
  const char* remark;
  std::vector<std::string> lines;
  // The expected texts are whole messages. A section the file lacks still gives kEnd, because
  // entries past a section's end count as empty.
  std::string oldRecon, noRecon, version;
};
// The empty lines that stop a text are themselves part of it: "a" and three empty lines give "a"
// and three space lines with no kEnd added, and "b" is lost. After two empty lines "b" starts the
// count again, so the full kEnd follows it. In the repeated section "X" replaces "a" at entry 1,
// while "b" and "c" remain from the first pass.
const SectionCase kSectionCases[] = {
    {"all three sections, markers with blanks around, text trimmed",
     {"14", "s1", "s2", "s3", "remark outside", "  :OLDRECON:  ", "  Your recon is old.  ",
      "", "Please send one.", " :: ", ":NORECON:", "None yet.", "::", ":VERSION:",
      "Upgrade.", "::"},
     "Your recon is old.\r\n \r\nPlease send one.\r\n" + kEnd, "None yet.\r\n" + kEnd,
     "Upgrade.\r\n" + kEnd},
    {"three empty lines in a row end the text; a line of blanks is empty",
     {"14", "", "", "", ":OLDRECON:", "a", "", "   ", "", "b", "::"},
     "a\r\n \r\n \r\n \r\n", kEnd, kEnd},
    {"two empty lines in a row stay",
     {"14", "", "", "", ":NORECON:", "a", "", "", "b", "::"},
     kEnd, "a\r\n \r\n \r\nb\r\n" + kEnd, kEnd},
    {"markers in any case, with tabs around; text lines keep their tabs",
     {"14", "", "", "", "\t:oldrecon: ", " \tTab\t ", "\t::", ":NoRecon:", "n", "::"},
     "\tTab\t\r\n" + kEnd, "n\r\n" + kEnd, kEnd},
    {"a marker inside a section is template text",
     {"14", "", "", "", ":OLDRECON:", ":VERSION:", "x", "::", "y", "::"},
     ":VERSION:\r\nx\r\n" + kEnd, kEnd, kEnd},
    {"a section occurring twice: the second writes over from entry 1",
     {"14", "", "", "", ":VERSION:", "a", "b", "c", "::", ":VERSION:", "X", "::"},
     kEnd, kEnd, "X\r\nb\r\nc\r\n" + kEnd},
    {"a marker on line 1 opens a section",
     {":NORECON:", "n", "::", "x"}, kEnd, "n\r\n" + kEnd, kEnd},
    {"a section without its end line runs to the end of the file",
     {"14", "", "", "", ":OLDRECON:", "a", "b"}, "a\r\nb\r\n" + kEnd, kEnd, kEnd},
    {"a marker on the last line gives an empty section",
     {"14", "", "", "", ":OLDRECON:"}, kEnd, kEnd, kEnd},
    {"an end line outside a section is ignored",
     {"14", "", "", "", "::", ":NORECON:", "n", "::"}, kEnd, "n\r\n" + kEnd, kEnd},
};

TEST(TemplatesTest, SectionScanAndTexts) {
  for (const SectionCase& c : kSectionCases) {
    Templates t = TemplatesFromLines(TableOf(c.lines));
    EXPECT_EQ(c.oldRecon, BuildTemplateText(t.Section(Verdict::kOldRecon).lines)) << c.remark;
    EXPECT_EQ(c.noRecon, BuildTemplateText(t.Section(Verdict::kNoRecon).lines)) << c.remark;
    EXPECT_EQ(c.version, BuildTemplateText(t.Section(Verdict::kWrongVersion).lines)) << c.remark;
  }
}

// A reminder whose section is missing is refused, so a marker line is noted
// even when its section is empty, and only a marker that opens a section.
TEST(TemplatesTest, SectionsPresent) {
  struct Case {
    const char* remark;
    std::vector<std::string> lines;
    bool oldRecon, noRecon, version;
  } cases[] = {
      {"an empty section on the last line counts", {"14", "", "", "", ":VERSION:"}, false,
       false, true},
      {"a marker in other case counts too", {"14", "", "", "", "\t:norecon:", "::"}, false,
       true, false},
      {"nor one inside another section",
       {"14", "", "", "", ":OLDRECON:", ":NORECON:", "::"}, true, false, false},
  };
  for (const auto& c : cases) {
    Templates t = TemplatesFromLines(TableOf(c.lines));
    EXPECT_EQ(c.oldRecon, t.Section(Verdict::kOldRecon).present) << c.remark;
    EXPECT_EQ(c.noRecon, t.Section(Verdict::kNoRecon).present) << c.remark;
    EXPECT_EQ(c.version, t.Section(Verdict::kWrongVersion).present) << c.remark;
  }
}

// A line the sysop meant as a missing section's marker: the first that
// differs from it only in case, colons at its ends, or blanks and tabs
// between them and the name.
TEST(TemplatesTest, NearMissMarkers) {
  const struct {
    std::string line;
    bool named;
  } cases[] = {
      {":VERSION", true},
      {"VERSION:", true},
      {"::VERSION:", true},
      {":VERSION::", true},
      {": VERSION :", true},
      {" :\tversion\t: ", true},  // several at once
      {"version:", true},
      {"::version", true},
      {"VERSION", false},          // no colon: a word, like a subject line
      {":VERSIONS:", false},
      {":VER SION:", false},
      {":OLDRECON", false},        // another section's
      {"::", false},
      {":", false},
  };
  for (const auto& c : cases) {
    const Templates t =
        TemplatesFromLines(TableOf({"14", "", "", "Version", ":OLDRECON:", "x", "::", c.line}));
    ASSERT_FALSE(t.Section(Verdict::kWrongVersion).present) << c.line;
    const std::optional<NearMissMarker> near = FindNearMissMarker(t, Verdict::kWrongVersion);
    ASSERT_EQ(c.named, near.has_value()) << c.line;
    if (!near) continue;
    EXPECT_EQ(8, near->lineNumber) << c.line;
    EXPECT_EQ(TrimBlanksAndTabs(c.line), near->lineText) << c.line;
  }
  // The first of two in file order.
  const Templates t = TemplatesFromLines(TableOf({"14", "", "", "", "NORECON:", ":NORECON"}));
  ASSERT_TRUE(FindNearMissMarker(t, Verdict::kNoRecon).has_value());
  EXPECT_EQ(5, FindNearMissMarker(t, Verdict::kNoRecon)->lineNumber);
}

// Nothing is cut at 300 lines or 50 section lines.
TEST(TemplatesTest, LongFilesAndSectionsAreKeptWhole) {
  std::vector<std::string> lines = {"14", "", "", ""};
  while (lines.size() < 320) lines.push_back("remark");
  lines.push_back(":VERSION:");
  std::string expected;
  for (int i = 1; i <= 60; ++i) {
    lines.push_back("line " + std::to_string(i));
    expected += "line " + std::to_string(i) + "\r\n";
  }
  lines.push_back("::");
  const Templates t = TemplatesFromLines(TableOf(lines));
  EXPECT_EQ(expected + kEnd, BuildTemplateText(t.Section(Verdict::kWrongVersion).lines));
}

TEST_P(TemplatesTestOnDisks, LoadTemplatesReadsTovanCfg) {
  TestGameDir dir(GetParam());
  EXPECT_TRUE(RunErrorIs(kFileNotFound, [&] { LoadTemplates(dir.os()); }));

  dir.Write("tovan.cfg", ".5\r\n");  // found whatever its case; a fraction is a limit
  Templates one = LoadTemplates(dir.os());
  EXPECT_EQ(0.5f, one.maxAgeDays);
  for (const TemplateSection& section : one.sections) EXPECT_EQ("", section.subject);
  EXPECT_EQ(kEnd, BuildTemplateText(one.Section(Verdict::kOldRecon).lines));

  dir.Write("tovan.cfg", Joined({"21", "Old", "None", "Version", ":OLDRECON:", "  Hi  ", "::"}) +
                             "\x1A:NORECON:\r\nafter the end of the file\r\n::\r\n");
  Templates t = LoadTemplates(dir.os());
  EXPECT_EQ(21, t.maxAgeDays);
  EXPECT_EQ("Old", t.Section(Verdict::kOldRecon).subject);
  EXPECT_EQ("  Hi  ", t.templateTable.Entry(6));  // stored untrimmed
  EXPECT_EQ("Hi\r\n" + kEnd, BuildTemplateText(t.Section(Verdict::kOldRecon).lines));
  EXPECT_EQ(kEnd, BuildTemplateText(t.Section(Verdict::kNoRecon).lines));
}

TEST_P(TemplatesTestOnDisks, AgeLimitNotAboveZeroIsRefused) {
  TestGameDir dir(GetParam());
  struct {
    const char* cfg;
    const char* shown;
  } cases[] = {
      {"", ""},  // no line at all
      {"\r\nOld\r\n", ""},
      {"0\r\n", "0"},
      {"abc days\r\n", "abc"},
      {"-14\r\n", "-14"},
  };
  for (const auto& c : cases) {
    dir.Write("TOVAN.CFG", c.cfg);
    try {
      LoadTemplates(dir.os());
      ADD_FAILURE() << "accepted: " << c.cfg;
    } catch (const RunError& error) {
      EXPECT_EQ(kIllegalFunctionCall, error.number()) << c.cfg;
      EXPECT_EQ("TOVAN.CFG line 1: the age limit \"" + std::string(c.shown) +
                    "\" is not a number of days above 0",
                error.Explanation())
          << c.cfg;
    }
  }
  dir.Write("TOVAN.CFG", "  14 days\r\n");  // the blanks before the limit do not count
  EXPECT_EQ(14, LoadTemplates(dir.os()).maxAgeDays);
}

TEST_P(TemplatesTestOnDisks, AgeLimitLongerThanThreeCharactersIsRefused) {
  TestGameDir dir(GetParam());
  for (auto [line, shown] : {std::pair{"1000", "1000"}, {"  14.5 days", "14.5"},
                             {"\t0000\t", "0000"}}) {
    dir.Write("TOVAN.CFG", std::string(line) + "\r\n");
    try {
      LoadTemplates(dir.os());
      ADD_FAILURE() << "accepted: " << line;
    } catch (const RunError& error) {
      EXPECT_EQ(kIllegalFunctionCall, error.number()) << line;
      EXPECT_EQ("TOVAN.CFG line 1: the age limit \"" + std::string(shown) +
                    "\" is longer than three characters",
                error.Explanation())
          << line;
    }
  }
}

// Only a code's name in upper case between two "@" is replaced; the rest of
// the text, "@"s included, stays as written, and a value is not read again.
TEST(TemplatesTest, ReplaceCodes) {
  const TemplateCodes codes = {{"BBS", "The Pit"}, {"NUMBER", "7"}, {"SYSOP", "joe@@NUMBER@"}};
  struct Case {
    const char* text;
    const char* replaced;
  } cases[] = {
      {"", ""},
      {"no codes", "no codes"},
      {"@BBS@", "The Pit"},
      {"BBS @NUMBER@ (@BBS@)@BBS@.", "BBS 7 (The Pit)The Pit."},
      {"@bbs@ and @Bbs@ are no codes", "@bbs@ and @Bbs@ are no codes"},
      {"@FOO@ stays, @BBS@ goes", "@FOO@ stays, The Pit goes"},
      {"joe@example.com about @BBS@", "joe@example.com about The Pit"},
      {"mail joe@example.com or ann@example.org", "mail joe@example.com or ann@example.org"},
      {"@@BBS@@", "@The Pit@"},
      {"@BBS", "@BBS"},
      {"50@ off @", "50@ off @"},
      {"@ BBS @", "@ BBS @"},
      {"@SYSOP@", "joe@@NUMBER@"},  // the value is not scanned again
      {"@SYSOP@BBS@", "joe@@NUMBER@BBS@"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.replaced, ReplaceCodes(c.text, codes)) << c.text;
  EXPECT_EQ("@BBS@", ReplaceCodes("@BBS@", {}));
}

}  // namespace
}  // namespace tovan
