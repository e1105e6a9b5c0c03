// Matching Email.dat and HOLD.dat lines, and reading the files up to a match.
#include "audit/recon_message.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "files/test_support.h"
#include "os/test_support.h"

namespace tovan {
namespace {

// The tests that read and write files, on the system's disk and in memory
// under both name rules.
class ReconMessageTestOnDisks : public ::testing::TestWithParam<TestDisk> {};
INSTANTIATE_TEST_SUITE_P(Disks, ReconMessageTestOnDisks, TestDisks(), TestDiskName);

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
    if (!found) continue;
    EXPECT_EQ(c.toName, found->toName) << c.remark;
    EXPECT_EQ(c.address, found->recipientAddress) << c.remark;
  }
}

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

TEST_P(ReconMessageTestOnDisks, FilesAreReadUpToTheFirstMatch) {
  TestGameDir dir(GetParam());
  dir.Write("EMAIL.DAT",
            ";remark|x|y\r\n\r\nbroken line\r\nPit|one bar\r\nPit|First|1:1/1\r\n"
            "Pit|Second|2:2/2\r\n");
  std::optional<AddressOverride> found = FindAddressOverride(dir.os(), "Pit");
  ASSERT_TRUE(found);
  EXPECT_EQ("First", found->toName);
  EXPECT_EQ("1:1/1", found->recipientAddress);
  EXPECT_FALSE(FindAddressOverride(dir.os(), "Nowhere"));

  dir.Write("hold.dat", ";1:1/1\r\n 2:2/2\r\n");
  EXPECT_FALSE(IsOnHoldList(dir.os(), "1:1/1"));
  EXPECT_TRUE(IsOnHoldList(dir.os(), "2:2/2"));
}

}  // namespace
}  // namespace tovan
