// SPDX-License-Identifier: GPL-2.0-or-later
// The ASCII letter case of file names.
#include "base/ascii_case.h"

#include <gtest/gtest.h>

#include <string>

namespace tovan {
namespace {

// Exactly the 26 pairs of letters are one: not the bytes 20h apart beside
// them (@ and `, [ and {), nor code page 850's pairs, nor the high bytes.
TEST(AsciiCaseTest, OnlyTheAsciiLettersPair) {
  int paired = 0;
  for (int a = 0; a < 256; ++a) {
    for (int b = a + 1; b < 256; ++b) {
      if (!SameIgnoringAsciiCase(std::string(1, char(a)), std::string(1, char(b)))) continue;
      ++paired;
      EXPECT_TRUE(a >= 'A' && a <= 'Z' && b == a + 32) << a << " " << b;
    }
  }
  EXPECT_EQ(26, paired);
  EXPECT_EQ("TOVAN.LOG \x84{@[", AsciiUpperCase("tovan.Log \x84{@["));
}

TEST(AsciiCaseTest, SameIgnoringAsciiCase) {
  struct Case {
    std::string a, b;
    bool same;
  } cases[] = {
      {"TOVAN.CFG", "tovan.cfg", true},
      {"1.MSG", "1.msg", true},
      {"", "", true},
      {"tovan.cfg", "tovan.cfg ", false},  // the length counts
      {std::string("a\0b", 3), std::string("A\0B", 3), true},
      {std::string("a\0b", 3), "a", false},
      {"\x84", "\x8E", false},  // a code page 850 pair stays two names
  };
  for (const Case& c : cases) EXPECT_EQ(c.same, SameIgnoringAsciiCase(c.a, c.b)) << c.a;
}

}  // namespace
}  // namespace tovan
