/*
 * Pins down how doubles are rounded and turned into text. Tables of cases run through round_to and
 * format_fixed, while format_general is checked call by call; the inputs centre on decimal ties,
 * negative zero and carries into a new digit group.
 */
#include "leap_common/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace leap {
namespace {

struct RoundCase {
  double value;
  int decimals;
  double expected;
};

TEST(RoundTo, NearestToTheBinaryValueWithTiesToEven) {
  const RoundCase cases[] = {
      {1.005, 2, 1.0},     // held just below 1.005
      {18.125, 2, 18.12},  // an exact tie goes to the even digit
      {18.135, 2, 18.14},  // held just above
      {36.5, 0, 36.0},    {109.5, 0, 110.0},    {0.125, 2, 0.12},
      {0.375, 2, 0.38},   {123.456, 2, 123.46}, {45.25, 1, 45.2},
      {28.34, 1, 28.3},   {-2.5, 0, -2.0},      {1234567.891, 2, 1234567.89},
  };
  // The comparison is exact, so the result must be the very double the literal gives. 0.125 and
  // 0.375 are exact in binary and so true ties at two decimals: 12.5 goes to 12, 37.5 to 38.
  for (const auto& c : cases) {
    EXPECT_EQ(round_to(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
  }
}

TEST(RoundTo, KeepsTheSignOfZero) {
  // -0.0 == 0.0 holds, so an equality check would miss a lost sign; signbit sees it.
  EXPECT_TRUE(std::signbit(round_to(-0.004, 2)));
  EXPECT_TRUE(std::signbit(round_to(-0.0, 2)));
  EXPECT_FALSE(std::signbit(round_to(0.004, 2)));
}

struct FormatCase {
  double value;
  int decimals;
  Grouping grouping;
  Sign sign;
  const char* expected;
};

TEST(FormatFixed, WritesEveryDocumentedFormat) {
  using G = Grouping;
  using S = Sign;
  const FormatCase cases[] = {
      {32.5, 2, G::none, S::negative_only, "32.50"},
      {6500, 2, G::thousands, S::negative_only, "6,500.00"},
      {1234567.891, 2, G::thousands, S::negative_only, "1,234,567.89"},
      {999.999, 2, G::thousands, S::negative_only, "1,000.00"},
      {-5644, 2, G::thousands, S::always, "-5,644.00"},
      {5576, 2, G::thousands, S::always, "+5,576.00"},
      {0.0, 2, G::thousands, S::always, "+0.00"},
      {-0.0, 2, G::thousands, S::always, "-0.00"},
      {-0.004, 2, G::thousands, S::always, "-0.00"},
      {2000, 0, G::thousands, S::negative_only, "2,000"},
      {999.99, 0, G::thousands, S::always, "+1,000"},
      {-500, 0, G::thousands, S::always, "-500"},
      {16.09474, 1, G::none, S::always, "+16.1"},
      {1.25, 1, G::none, S::always, "+1.2"},
      {45.3, 1, G::none, S::negative_only, "45.3"},
      {-100, 2, G::thousands, S::negative_only, "-100.00"},
      {123, 2, G::thousands, S::negative_only, "123.00"},
      {123456, 0, G::thousands, S::negative_only, "123,456"},
  };
  // Rounding comes before grouping and the sign: 999.999 becomes 1000.00 and then needs its comma,
  // and -0.004 becomes -0.00 with the minus kept.
  for (const auto& c : cases) {
    EXPECT_EQ(format_fixed(c.value, c.decimals, c.grouping, c.sign), c.expected) << c.value;
  }
}

TEST(FormatGeneral, SixSignificantDigitsWithoutTrailingZeros) {
  EXPECT_EQ(format_general(150.0), "150");
  EXPECT_EQ(format_general(152.5), "152.5");
  EXPECT_EQ(format_general(0.5), "0.5");
  EXPECT_EQ(format_general(1234567.0), "1.23457e+06");
  // Six significant digits make this 152.500, and the trailing zeros are then dropped.
  EXPECT_EQ(format_general(152.50009), "152.5");
  EXPECT_EQ(format_general(-0.0), "-0");
}

}  // namespace
}  // namespace leap
