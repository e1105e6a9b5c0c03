// Matching Email.dat and HOLD.dat lines, and reading the files up to a match.
#include "audit/recon_message.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "files/test_support.h"
#include "os/test_support.h"

namespace tovan {
namespace {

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

// Each file is read at its first lookup and kept: the first matching line
// wins, and what the file held then answers every later lookup.
TEST(ReconMessageTest, FilesAreReadOnceAndTheFirstMatchWins) {
  TestGameDir dir;
  RecipientFiles files(dir.os());
  EXPECT_TRUE(RunErrorIs(kFileNotFound, [&] { files.FindAddressOverride("Pit"); }));
  dir.Write("EMAIL.DAT",
            ";remark|x|y\r\n\r\nbroken line\r\nPit|one bar\r\nPit|First|1:1/1\r\n"
            "Pit|Second|2:2/2\r\n \tNine\t|Ninth|9:9/9\r\n");
  std::optional<AddressOverride> found = files.FindAddressOverride(" Pit\t");
  ASSERT_TRUE(found);
  EXPECT_EQ("First", found->toName);
  EXPECT_EQ("1:1/1", found->recipientAddress);
  EXPECT_FALSE(files.FindAddressOverride("Nowhere"));
  EXPECT_FALSE(files.FindAddressOverride(";remark"));
  EXPECT_EQ("Ninth", files.FindAddressOverride("Nine")->toName);

  dir.Write("hold.dat", ";1:1/1\r\n 2:2/2\r\n3:3/03.0\r\nnot an address\r\n");
  EXPECT_FALSE(files.IsOnHoldList("1:1/1"));
  EXPECT_TRUE(files.IsOnHoldList("2:2/2"));
  EXPECT_TRUE(files.IsOnHoldList("3:3/3"));
  EXPECT_TRUE(files.IsOnHoldList(" not an address"));
  EXPECT_EQ(4u, files.HoldLines().size());

  dir.Write("EMAIL.DAT", "Pit|Later|3:3/3\r\n");
  dir.Write("hold.dat", "1:1/1\r\n");
  EXPECT_EQ("First", files.FindAddressOverride("Pit")->toName);
  EXPECT_FALSE(files.IsOnHoldList("1:1/1"));
  EXPECT_EQ(7u, files.AddressLines().size());
}

}  // namespace
}  // namespace tovan
