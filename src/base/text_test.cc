// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the text operations: trimming only blanks, the code page 850
// upper-casing, and which counts and starts are refused with error 5.
#include "base/text.h"

#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "base/test_support.h"

namespace tovan {
namespace {

TEST(TextTest, TrimsBlanksOnly) {
  EXPECT_EQ(TrimBlanks("\t\t"), "\t\t");
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(TrimBlanks("  x "), "x");
  EXPECT_EQ(TrimRight("  x "), "  x");
  EXPECT_EQ(TrimBlanks(Text(" \0a\0 ", 5)), Text("\0a\0", 3));
}

TEST(TextTest, TrimsBlanksAndTabs) {
  EXPECT_EQ(TrimBlanksAndTabs(" \t1:234/5\t \t"), "1:234/5");
  EXPECT_EQ(TrimBlanksAndTabs("\t \t"), "");
  EXPECT_EQ(TrimBlanksAndTabs("a\t b"), "a\t b");  // inside, both stay
  EXPECT_EQ(TrimBlanksAndTabs("\r x\v"), "\r x\v");   // no other character goes
}

TEST(TextTest, UpperCase) {
  struct Case {
    Text in, out;
  } cases[] = {
      {"reset", "RESET"},
      {"Mixed 123 z{", "MIXED 123 Z{"},
      {"\x84", "\x8E"},
      {"\x82", "\x90"},
      {"\x90", "\x90"},  // an upper member stays
      {"\x98\xA6\xA7", "YAO"},  // pairs whose upper member is plain ASCII
      {"\xEC\xE7\xC6\xE1", "\xED\xE8\xC7\xE1"},  // E1h is in no pair
      {Text("a\0b", 3), Text("A\0B", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(UpperCase(c.in), c.out) << c.in;
  // Only the 26 letters and the 32 pairs change.
  int changed = 0;
  for (int code = 0; code < 256; ++code) changed += UpperCase(Text(1, char(code)))[0] != char(code);
  EXPECT_EQ(changed, 26 + 32);
}

TEST(TextTest, Parts) {
  EXPECT_EQ(LeftPart("abc", 0), "");
  EXPECT_EQ(LeftPart("abc", 2), "ab");
  EXPECT_EQ(LeftPart("abc", 9), "abc");
  EXPECT_EQ(RightPart("abc", 2), "bc");
  EXPECT_EQ(RightPart("abc", 9), "abc");
  EXPECT_EQ(RightPart("abc", 0), "");
  EXPECT_EQ(MidPart("abcdef", 2, 3), "bcd");
  EXPECT_EQ(MidPart("abcdef", 5, 9), "ef");
  EXPECT_EQ(MidPart("abcdef", 3), "cdef");
  EXPECT_EQ(MidPart("abc", 4), "");
  EXPECT_EQ(MidPart("abc", 99, 0), "");
  EXPECT_EQ(MidPart("abc", 1, 0), "");
}

TEST(TextTest, FindText) {
  struct Case {
    int start;
    Text text, sought;
    int found;
  } cases[] = {
      {1, "123.MSG", ".", 4},
      {5, "123.MSG", ".", 0},
      {4, "123.MSG", ".", 4},
      {0, "", "x", 0},     // an empty text wins over a bad start
      {-5, "", "", 0},
      {8, "123.MSG", "", 0},  // past the end, even for an empty sought text
      {7, "123.MSG", "", 7},
      {2, "abcabc", "abc", 4},
      {1, "abc", "ABC", 0},
      {1, "ab", "abc", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindText(c.start, c.text, c.sought), c.found)
        << c.start << " '" << c.text << "' '" << c.sought << "'";
  }
  EXPECT_EQ(FindText("a:b", ":"), 2);
}

TEST(TextTest, RepeatedChars) {
  EXPECT_EQ(RepeatChar(3, 'x'), "xxx");
  EXPECT_EQ(RepeatChar(2, 0x141), "AA");  // low 8 bits
  EXPECT_EQ(RepeatChar(2, -1), "\xFF\xFF");
  EXPECT_EQ(RepeatChar(0, 'x'), "");
  EXPECT_EQ(Blanks(3), "   ");
}

TEST(TextTest, RefusedArgumentsAreError5) {
  const std::function<void()> refused[] = {
      [] { LeftPart("abc", -1); },
      [] { RightPart("abc", -1); },
      [] { MidPart("abc", 0); },
      [] { MidPart("abc", 1, -1); },
      [] { MidPart("", 0, 0); },
      [] { FindText(0, "abc", "a"); },
      [] { RepeatChar(36 - 37, ' '); },
      [] { Blanks(-1); },
  };
  for (size_t i = 0; i < std::size(refused); ++i)
    EXPECT_TRUE(RunErrorIs(kIllegalFunctionCall, refused[i])) << "case " << i;
}

}  // namespace
}  // namespace tovan
