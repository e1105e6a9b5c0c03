// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of number texts (the sign position, the significant digits and the
// two layouts of reals), of reading numbers from texts and of rounding.
#include "base/number.h"

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "base/test_support.h"

namespace tovan {
namespace {

TEST(NumberTextTest, WholeNumbers) {
  EXPECT_EQ(PlainNumberText(int16_t{5}), "5");
  EXPECT_EQ(PlainNumberText(int16_t{0}), "0");
  EXPECT_EQ(PlainNumberText(int16_t{-12}), "-12");
  EXPECT_EQ(PlainNumberText(int32_t{-2147483647 - 1}), "-2147483648");
}

TEST(NumberTextTest, Singles) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {13, " 13"},  // a blank where a plus sign would be
      {0.5f, " .5"},  // no zero before the point
      {-0.25f, "-.25"},  // the minus in the sign's place
      {1234567, " 1234567"},  // seven digits before the point: plain
      {12345678, " 1.234568E+07"},  // eight: an exponent, seven digits
      {0.0000123f, " .0000123"},  // the last digit 7 places after the point: plain
      {0.00000123f, " 1.23E-06"},  // 8 places: an exponent
      {1e7f, " 1E+07"},  // trailing zeros go with the exponent
      {0.1f, " .1"},           // the binary value's tail is cut
      {1.5f, " 1.5"},  // a whole part and a fraction
      {1234568.5f, " 1234569"},  // an exact half rounds up, not to even
      {9.9999997e-10f, " 1E-09"},  // the carry adds a digit
      {-3.4028235e38f, "-3.402823E+38"},  // the largest single, negative
      {1e-30f, " 1E-30"},  // a negative exponent
      {-0.0f, " 0"},  // minus zero is written as zero
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.text;
}

TEST(NumberTextTest, Doubles) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.5, " .5"},  // no zero before the point
      {-0.25, "-.25"},  // the minus in the sign's place
      {45123, " 45123"},  // a date serial
      {45123.5, " 45123.5"},  // noon of that day
      {45123.6543171296, " 45123.6543171296"},  // fifteen significant digits
      {0.9999999999999999, " 1"},  // sixteen nines round to 1 at fifteen digits
      {1.0 / 3, " .333333333333333"},  // cut at fifteen digits
      {2.0 / 3, " .666666666666667"},  // the fifteenth digit rounded up
      {0.1 + 0.2, " .3"},  // the binary tail goes
      {1.5e20, " 1.5D+20"},  // a double's exponent mark is D
      {1e14, " 100000000000000"},  // fifteen digits before the point: plain
      {1e15, " 1D+15"},  // sixteen: an exponent
      {123456789012345, " 123456789012345"},  // fifteen significant digits, plain
      {1234567890123425, " 1.23456789012343D+15"},  // exact half up
      {1e-15, " .000000000000001"},  // the last digit 15 places after the point: plain
      {1e-16, " 1D-16"},  // 16 places: an exponent
      {-1e100, "-1D+100"},  // a three-digit exponent
      {1e-300, " 1D-300"},  // a three-digit negative exponent
      {5e-324, " 4.94065645841247D-324"},  // the smallest subnormal
      {0.0, " 0"},  // zero
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.text;
}

TEST(TextToNumberTest, Decimal) {
  struct Case {
    Text text;
    double value;
  } cases[] = {
      {"", 0},  // nothing reads as 0
      {"abc", 0},  // no digits: 0
      {"12abc", 12},  // a letter ends the number
      {" -3.5e2", -350},  // sign, point and exponent
      {"1,5", 1},  // a comma ends it
      {" 1 2", 12},  // blanks inside are skipped
      {"45123.5 45130.25", 45123.54513},  // so the digits run on to the second point
      {"\t\r\n 4\t2", 42},  // tabs and line ends are skipped as blanks
      {"+ 7", 7},  // a blank after the sign
      {"--7", 0},  // a second sign ends it
      {"-", 0},  // a sign alone
      {".", 0},  // a point alone
      {".5", 0.5},  // no digit before the point
      {"1.5D3", 1500},  // D marks an exponent too
      {"1.5d-1", 0.15},  // in lower case, negative
      {"2 e 2", 200},  // blanks around the exponent mark
      {"1e", 1},  // a mark without digits
      {"1e+x", 1},  // a mark and sign without digits
      {"E5", 0},  // an exponent with no number
      {"12%", 12},  // a type mark just ends the number
      {"1.5!", 1.5},  // the single-type mark
      {"7#", 7},  // the double-type mark
      {"3&H10", 3},  // a radix mark after digits ends the number
      {" 45123.6543171296", 45123.6543171296},  // a serial as NumberText writes it
      {"1" + Text(100, '0'), 1e100},  // a hundred digits
      {"." + Text(99, '0') + "1", 1e-100},  // a hundred after the point
      {"1e-99999999999999999999", 0},  // an exponent beyond any number: 0
      {"0e99999999999999999999", 0},  // zero stays zero whatever its exponent
      {"1e-400", 0},  // below the smallest double: 0
      {"-0", 0},  // minus zero
  };
  for (const Case& c : cases) EXPECT_EQ(TextToNumber(c.text), c.value) << "'" << c.text << "'";
  EXPECT_FALSE(std::signbit(TextToNumber("-0.0")));
}

TEST(TextToNumberTest, OverflowIsInfinite) {
  EXPECT_EQ(TextToNumber("1e400"), HUGE_VAL);
  EXPECT_EQ(TextToNumber("-9e99999999999999999999"), -HUGE_VAL);
  EXPECT_EQ(TextToNumber(Text(120, '9')+"e300"), HUGE_VAL);
}

TEST(TextToNumberTest, RadixForms) {
  struct Case {
    Text text;
    double value;
  } cases[] = {
      {"&H1F", 31},  // hexadecimal
      {"&h1f", 31},  // in lower case
      {"  &HFFFF", 65535},  // after blanks; unsigned
      {"&O17", 15},  // octal
      {"&o17", 15},  // in lower case
      {"&17", 15},  // octal without its letter
      {"&18", 1},   // 8 is no octal digit
      {"& H1F", 0},  // no blanks skipped inside these forms
      {"&H 1F", 0},  // nor after the letter
      {"&H1 F", 1},  // nor between digits
      {"-&H10", 0},  // no sign before the mark
      {"&", 0},  // the mark alone
      {"&X", 0},  // a letter of no radix
  };
  for (const Case& c : cases) EXPECT_EQ(TextToNumber(c.text), c.value) << "'" << c.text << "'";
}

TEST(TextToNumberTest, ReadsOnly128CharactersAfterLeadingBlanks) {
  Text blanks(300, ' ');
  EXPECT_EQ(TextToNumber(blanks + Text(127, '0') + "1"), 1);
  EXPECT_EQ(TextToNumber(blanks + Text(128, '0') + "1"), 0);
  EXPECT_EQ(TextToNumber("1" + Text(126, ' ') + "2"), 12);
  EXPECT_EQ(TextToNumber("1" + Text(127, ' ') + "2"), 1);
}

TEST(TextToNumberTest, ArbitraryBytesAreSafe) {
  // Sanitizer builds turn any fault here into a failure.
  const char alphabet[] = "0123456789+-.eEdD&HhOo \t\r\n,x\x1a\xff";
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    Text text(random() % 200, ' ');
    for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
    double value = TextToNumber(text);
    EXPECT_FALSE(std::isnan(value)) << text;
  }
}

TEST(RoundToWholeTest, HalfToEven) {
  struct Case {
    double value;
    int16_t whole;
  } cases[] = {
      {2.5, 2},                  // a half goes to the even neighbour, down
      {3.5, 4},                  // or up
      {-2.5, -2},                // below zero too
      {0.49999999999999994, 0},  // just under a half: down, not rounded twice
      {2.6, 3},                  // over a half: up
      {-2.6, -3},
      {32767.4, 32767},          // the largest whole number
      {-32768.4, -32768},        // the smallest
      {-32768.5, -32768},        // its half goes to it, the even one
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToWhole(c.value), c.whole) << c.value;
  EXPECT_EQ(RoundToWhole32(2147483647.4), 2147483647);
  EXPECT_EQ(RoundToWhole32(-2147483648.5), -2147483647 - 1);
  EXPECT_EQ(RoundToWhole32(4.5), 4);
}

TEST(RoundToWholeTest, OutOfRangeIsOverflow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double value : {32767.5, -32769.0, 1e300, HUGE_VAL, -HUGE_VAL, nan})
    EXPECT_TRUE(RunErrorIs(kOverflow, [&] { RoundToWhole(value); })) << value;
  for (double value : {2147483647.5, -2147483648.6, HUGE_VAL, nan})
    EXPECT_TRUE(RunErrorIs(kOverflow, [&] { RoundToWhole32(value); })) << value;
}

}  // namespace
}  // namespace tovan
