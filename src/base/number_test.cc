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
      {13, " 13"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {1234567, " 1234567"},
      {12345678, " 1.234568E+07"},
      {0.0000123f, " .0000123"},
      {0.00000123f, " 1.23E-06"},
      {1e7f, " 1E+07"},
      {0.1f, " .1"},           // the binary value's tail is cut
      {1.5f, " 1.5"},
      {1234568.5f, " 1234569"},  // an exact half rounds up, not to even
      {9.9999997e-10f, " 1E-09"},  // the carry adds a digit
      {-3.4028235e38f, "-3.402823E+38"},
      {1e-30f, " 1E-30"},
      {-0.0f, " 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.text;
}

TEST(NumberTextTest, Doubles) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.5, " .5"},
      {-0.25, "-.25"},
      {45123, " 45123"},
      {45123.5, " 45123.5"},
      {45123.6543171296, " 45123.6543171296"},
      {0.9999999999999999, " 1"},
      {1.0 / 3, " .333333333333333"},
      {2.0 / 3, " .666666666666667"},
      {0.1 + 0.2, " .3"},
      {1.5e20, " 1.5D+20"},
      {1e14, " 100000000000000"},
      {1e15, " 1D+15"},
      {123456789012345, " 123456789012345"},
      {1234567890123425, " 1.23456789012343D+15"},  // exact half up
      {1e-15, " .000000000000001"},
      {1e-16, " 1D-16"},
      {-1e100, "-1D+100"},
      {1e-300, " 1D-300"},
      {5e-324, " 4.94065645841247D-324"},
      {0.0, " 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.text;
}

TEST(TextToNumberTest, Decimal) {
  struct Case {
    Text text;
    double value;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"12abc", 12},
      {" -3.5e2", -350},
      {"1,5", 1},
      {" 1 2", 12},
      {"45123.5 45130.25", 45123.54513},
      {"\t\r\n 4\t2", 42},
      {"+ 7", 7},
      {"--7", 0},
      {"-", 0},
      {".", 0},
      {".5", 0.5},
      {"1.5D3", 1500},
      {"1.5d-1", 0.15},
      {"2 e 2", 200},
      {"1e", 1},
      {"1e+x", 1},
      {"E5", 0},
      {"12%", 12},  // a type mark just ends the number
      {"1.5!", 1.5},
      {"7#", 7},
      {"3&H10", 3},
      {" 45123.6543171296", 45123.6543171296},
      {"1" + Text(100, '0'), 1e100},
      {"." + Text(99, '0') + "1", 1e-100},
      {"1e-99999999999999999999", 0},
      {"0e99999999999999999999", 0},
      {"1e-400", 0},
      {"-0", 0},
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
      {"&H1F", 31},
      {"&h1f", 31},
      {"  &HFFFF", 65535},
      {"&O17", 15},
      {"&o17", 15},
      {"&17", 15},
      {"&18", 1},   // 8 is no octal digit
      {"& H1F", 0},  // no blanks skipped inside these forms
      {"&H 1F", 0},
      {"&H1 F", 1},
      {"-&H10", 0},
      {"&", 0},
      {"&X", 0},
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
      {2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.49999999999999994, 0}, {2.6, 3}, {-2.6, -3},
      {32767.4, 32767}, {-32768.4, -32768}, {-32768.5, -32768},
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
