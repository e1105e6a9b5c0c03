// SPDX-License-Identifier: GPL-2.0-or-later
// Addresses from the league's files: which texts a reminder can be sent to
// and the numbers they give, and this system's own address read leniently
// with the errors that end the run.
#include "netmail/address.h"

#include <gtest/gtest.h>

#include <string>

#include "base/test_support.h"

namespace tovan {
namespace {

// Turns both outcomes into one string, so a table row can expect an address or a refusal in the
// same column. The point is written even when it is 0, so "1:234/5" is shown as "1:234/5.0".
std::string Shown(const std::optional<NetAddress>& address) {
  if (!address) return "nothing";
  return std::to_string(address->zone) + ":" + std::to_string(address->net) + "/" +
         std::to_string(address->node) + "." + std::to_string(address->point);
}

// A text passes only when its zone, net, node and any point are whole numbers once cut. In
// "1:2:3/4" the last ":" leaves "1:2" as the zone, which is no number. In "1:234/5.1.2" the last
// "." leaves "5.1" as the node, refused for the same reason.
TEST(ParseNetAddressTest, AddressesThatCanBeSentTo) {
  struct Case {
    // Owned strings, because the long rows are built by concatenation: a pointer into such a
    // temporary would dangle once the table is initialised.
    std::string address;
    const char* parsed;  // zone:net/node.point, or "nothing"
  } cases[] = {
      {"1:234/5", "1:234/5.0"},
      {"2:250/100.5", "2:250/100.5"},
      {" 1:234/5 ", "1:234/5.0"},
      {"1:234/5\t", "1:234/5.0"},
      {"-1:0/0.0", "-1:0/0.0"},
      {"32767:-32768/1", "32767:-32768/1.0"},
      {"+2: 250 /\t100 . 5", "2:250/100.5"},
      {"1:234/0000005", "1:234/5.0"},
      {"", "nothing"},
      {"234/5", "nothing"},        // no ":"
      {"1:234", "nothing"},        // no "/"
      {"1/234:5", "nothing"},      // the "/" before the last ":"
      {"1:234.1/5", "nothing"},    // a "." before the last "/"
      {"1:2:3/4", "nothing"},
      {"2:/100", "nothing"},       // an empty part
      {":250/100", "nothing"},
      {"2:250/", "nothing"},
      {"2:250/100.", "nothing"},
      {"2:250/100#x", "nothing"},
      {"1:234/32768", "nothing"},  // beyond 16 bits
      {"1:234/-32769", "nothing"},
      {"1:2 3/4", "nothing"},      // a blank inside a number
      {"1:234/5.1.2", "nothing"},
      {"1:234/+", "nothing"},
      // Leading zeros past the 128 characters a number is read from.
      {"1:234/" + std::string(127, '0') + "5", "1:234/5.0"},
      {"1:234/" + std::string(128, '0') + "5", "nothing"},
      {std::string(135, '0') + "272:1/1", "nothing"},
  };
  // One side is a std::string, so the contents are compared and not the pointers.
  for (const auto& c : cases) EXPECT_EQ(c.parsed, Shown(ParseNetAddress(c.address))) << c.address;
}

// The same kinds of text that ParseNetAddress refuses give numbers here. The node is whatever
// follows the last "/", so "100.5" is rounded as one number, and a tie goes to the even neighbour:
// 100, while "1.5" gives 2.
TEST(ParseSystemAddressTest, CutAtTheLastSeparatorsAndReadAsNumbers) {
  struct Case {
    const char* address;
    int16_t zone, net, node;
    const char* remark;
  } cases[] = {
      {"1:2/3", 1, 2, 3, ""},
      {" 2:250/100 ", 2, 250, 100, "blanks around"},
      {"2:250/100.5", 2, 250, 100, "the point stays in the node: 100.5 rounds to even"},
      {"2:250/1.5", 2, 250, 2, "1.5 rounds to 2"},
      {"1:2:3/4", 1, 3, 4, "the last \":\" ends the zone; \"1:2\" reads as 1"},
      {"2:1/2/3", 2, 1, 3, "the last \"/\" ends the net"},
      {"2.5:250/100", 2, 250, 100, "a \".\" before the \"/\" is a fraction"},
      {"1 2:3/4", 12, 3, 4, "blanks inside a number are skipped"},
      {"2:/", 2, 0, 0, "empty parts are 0"},
      {"zone:net/node", 0, 0, 0, "no numbers at all"},
  };
  for (const auto& c : cases) {
    NetAddress address = ParseSystemAddress(c.address);
    EXPECT_EQ(c.zone, address.zone) << c.address << ": " << c.remark;
    EXPECT_EQ(c.net, address.net) << c.address << ": " << c.remark;
    EXPECT_EQ(c.node, address.node) << c.address << ": " << c.remark;
    // The parser never assigns the point, so it keeps its initial 0 even where the text had a ".".
    EXPECT_EQ(0, address.point) << c.address;
  }
}

// The module tells which step failed. The cut runs inside a scope naming FIDO that closes before
// the numbers are read, so an overflow carries the caller's module. "99999:250" has a zone too
// large and no "/", and the missing "/" wins.
TEST(ParseSystemAddressTest, TextsItCannotCutOrHoldEndTheRun) {
  struct Case {
    const char* address;
    int error;
    const char* module;
    const char* remark;
  } cases[] = {
      {"", kIllegalFunctionCall, kFidoModule, "nothing at all"},
      {"250/100", kIllegalFunctionCall, kFidoModule, "no \":\""},
      {"2:250", kIllegalFunctionCall, kFidoModule, "no \"/\""},
      {"2/250:100", kIllegalFunctionCall, kFidoModule, "the \"/\" before the last \":\""},
      {"2:250/100:5", kIllegalFunctionCall, kFidoModule, "a \":\" after the last \"/\""},
      {"99999:250", kIllegalFunctionCall, kFidoModule, "the cut comes before the numbers"},
      {"1:99999/1", kOverflow, kTovanModule, "a net beyond 16 bits"},
      {"1:2/32767.5", kOverflow, kTovanModule, "a node that rounds beyond 16 bits"},
      {"-32769:2/3", kOverflow, kTovanModule, "a zone below -32768"},
  };
  for (const auto& c : cases) {
    // The call is wrapped in a lambda so that it runs inside the check, which compares both the
    // error number and the module; the returned address is of no interest.
    EXPECT_TRUE(RunErrorIs(c.error, [&] { ParseSystemAddress(c.address); }, c.module))
        << c.address << ": " << c.remark;
  }
}

// The league's files write one address in several ways; where both texts
// are addresses they are compared as such, anything else as trimmed text.
TEST(SameAddressTextTest, AddressesCompareByTheirPartsOtherTextsAsText) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"1:124/12", "1:124/12.0", true},    // point 0 is no point
      {"1:124/12", "1:124/012", true},     // leading zeros do not count
      {"1:123/1", "1:123/001", true},
      {"1:123/1", " 1:123/1.0\t", true},  // blanks and tabs around
      {"1:234/43", "1:234/043", true},
      {"1:124/12", "1:124/12.1", false},
      {"1:124/12", "2:124/12", false},
      {"1:124/12", "1:124/120", false},
      {"", "", true},                      // an empty line holds only an empty address
      {"", "1:124/12", false},
      {"somewhere", " somewhere ", true},  // no address: the trimmed texts
      {"somewhere", "Somewhere", false},
      {"1:124/12x", "1:124/12", false},
      {"-1:124/12", "-01:124/12.0", true},  // a sign is part of the number
      {"1:124/12", "1:124/12.0.", false},
      {"1:124/12", " 1 : 124 / 12 ", true},  // blanks around each part
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.same, SameAddressText(c.a, c.b)) << c.a << " / " << c.b;
    EXPECT_EQ(c.same, AddressKey(c.a) == AddressKey(c.b)) << c.a << " / " << c.b;
    // The form that reads one address once for many texts, both ways round.
    EXPECT_EQ(c.same, SameAddressAs(c.a)(c.b)) << c.a << " / " << c.b;
    EXPECT_EQ(c.same, SameAddressAs(c.b)(c.a)) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace tovan
