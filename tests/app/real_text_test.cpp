// Numbers to text: the fixed and scientific forms, the compact form written back into fields,
// and integers. Every expected text is written out in full, blanks included.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "app/fpu.h"
#include "app/number_format.h"
#include "app/number_parse.h"

namespace quibrex {
namespace {

// The expected texts for these limits assume the 80-bit extended format of long double: kLargest
// is about 1.19E+4932 and kSmallestDenormal about 3.65E-4951, both far outside the range of
// double.
constexpr long double kNan = std::numeric_limits<long double>::quiet_NaN();
constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kLargest = std::numeric_limits<long double>::max();
constexpr long double kSmallestNormal = std::numeric_limits<long double>::min();
constexpr long double kSmallestDenormal = std::numeric_limits<long double>::denorm_min();

// One call of RealText and the exact text it must give. A decimals of zero or more asks for fixed
// form with that many decimals; a negative one asks for scientific form, where width sets the
// number of digits. Width is a minimum: shorter text is padded with blanks on the left, longer
// text is never cut, so 1234.5 at width 7 with 5 decimals gives all ten characters of
// "1234.50000".
struct RealTextCase {
  long double x;
  int32_t width;
  int32_t decimals;
  const char* text;
};

// In scientific form the sign place, the point and the "E+0000" part take 8 characters, so width
// 12 leaves 4 significant digits (" 8.000E-0006") and width 23 leaves 15. A positive number has a
// blank in the sign place. Fixed form gives way to scientific for huge values: 1.2e36 is still
// written out, while 1.35e36 lies above 2^120, about 1.329e36, and comes out as " 1.350E+0036".
// Nan carries no sign even when negated, whereas infinity shows either sign.
const RealTextCase kRealTextCases[] = {
    // Fixed form.
    {1.23456L, 12, 8, "  1.23456000"},
    {-0.5L, 12, 8, " -0.50000000"},
    {-0.00001L, 12, 8, " -0.00001000"},
    {-1e-9L, 12, 8, " -0.00000000"},
    {1234.5L, 7, 5, "1234.50000"},
    {-0.000012345L, 7, 5, "-0.00001"},
    {9.999996L, 7, 5, "10.00000"},
    {3.14159L, 4, 1, " 3.1"},
    {42.123456789L, 16, 10, "   42.1234567890"},
    {0.5L, 8, 6, "0.500000"},
    {1000000.0L, 12, 3, " 1000000.000"},
    {1.2e36L, 12, 3, "1200000000000000000000000000000000000.000"},
    {1.35e36L, 12, 3, " 1.350E+0036"},
    // Scientific form.
    {11.0L, 5, -1, " 1.1E+0001"},
    {-11.0L, 5, -1, "-1.1E+0001"},
    {12.6L, 10, -1, " 1.3E+0001"},
    {1000000.0L, 10, -1, " 1.0E+0006"},
    {8e-6L, 12, -1, " 8.000E-0006"},
    {0.0L, 12, -1, " 0.000E+0000"},
    {1e-9L, 23, -1, " 1.00000000000000E-0009"},
    {-2.5e-12L, 23, -1, "-2.50000000000000E-0012"},
    {100.0L, 23, -1, " 1.00000000000000E+0002"},
    // Not finite.
    {kNan, 12, 8, "         Nan"},
    {-kNan, 12, 8, "         Nan"},
    {kInf, 12, 8, "        +Inf"},
    {-kInf, 12, 8, "        -Inf"},
    {kInf, 23, -1, "                   +Inf"},
    {kNan, 2, 0, "Nan"},
    {-kInf, 0, -1, "-Inf"},
};

TEST(RealTextTest, GivesTheDocumentedTexts) {
  for (const RealTextCase& c : kRealTextCases) {
    EXPECT_EQ(RealText(c.x, c.width, c.decimals), c.text)
        << "x=" << static_cast<double>(c.x) << " width=" << c.width << " decimals=" << c.decimals;
  }
}

// Widths outside the useful range are clamped in scientific form: 0 and 9 both give 2 digits, 26
// gives 18, and 30 still gives 18 with four more blanks in front. A carry out of the first digit
// raises the exponent: -99999.5 with 2 digits rounds to 10.0E+4 and is written "-1.0E+0005".
const RealTextCase kRealTextEdges[] = {
    // Sign bit: negative zero and tiny negatives keep their "-".
    {-0.0L, 8, 3, "  -0.000"},
    {-0.0L, 12, -1, "-0.000E+0000"},
    {0.0L, 1, 0, "0"},
    {-1e-30L, 0, 2, "-0.00"},
    // No decimals: no point, rounding at the first decimal.
    {2.5L, 0, 0, "3"},
    {0.49L, 0, 0, "0"},
    {0.6L, 0, 0, "1"},
    {-9.5L, 3, 0, "-10"},
    // A value below 10 keeps 17 decimals of its own, zeros after them.
    {1.0L / 3.0L, 0, 20, "0.33333333333333333000"},
    // Above 10: 18 significant digits, then zeros.
    {1000.0L / 3.0L, 0, 20, "333.33333333333333300000"},
    // Carries: through nines, out of the first digit, in both forms.
    {99.96L, 0, 1, "100.0"},
    {9.96L, 0, 1, "10.0"},
    {0.996L, 0, 2, "1.00"},
    {9.96L, 10, -1, " 1.0E+0001"},
    {-99999.5L, 10, -1, "-1.0E+0005"},
    {9.999999999999999999e35L, 0, 0, "1000000000000000000000000000000000000"},
    // Just below 10 the 19-digit integer reaches 10^18: one more integer digit.
    {std::nextafter(10.0L, 0.0L), 0, 3, "10.000"},
    {std::nextafter(10.0L, 0.0L), 0, 17, "10.00000000000000000"},
    {std::nextafter(10.0L, 0.0L), 12, -1, " 1.000E+0001"},
    // Scientific widths: at least 2, at most 18 significant digits.
    {1.0L / 3.0L, 0, -1, " 3.3E-0001"},
    {1.0L / 3.0L, 9, -5, " 3.3E-0001"},
    {1.0L / 3.0L, 26, -1, " 3.33333333333333333E-0001"},
    {1.0L / 3.0L, 30, -1, "     3.33333333333333333E-0001"},
    {2.0L / 3.0L, 26, -1, " 6.66666666666666667E-0001"},
    {123456.0L, 13, -1, " 1.2346E+0005"},
    // Fixed form switches to scientific at 2^120.
    {0x1p120L, 12, 3, " 1.329E+0036"},
    {-0x1p120L, 12, 3, "-1.329E+0036"},
    {0x1.fffffffffffffffep119L, 0, 0, "1329227995784915873000000000000000000"},
    // The ends of the extended range.
    {kLargest, 23, -1, " 1.18973149535723E+4932"},
    {kLargest, 12, 3, " 1.190E+4932"},
    {-kLargest, 23, -1, "-1.18973149535723E+4932"},
    {kSmallestNormal, 23, -1, " 3.36210314311209E-4932"},
    {kSmallestDenormal, 23, -1, " 3.64519953188247E-4951"},
    {-kSmallestDenormal, 23, -1, "-3.64519953188247E-4951"},
    {kSmallestDenormal, 12, 8, "  0.00000000"},
    {1e-300L, 23, -1, " 1.00000000000000E-0300"},
    {1e300L, 23, -1, " 1.00000000000000E+0300"},
    {1e-100L, 12, -1, " 1.000E-0100"},
};

TEST(RealTextTest, EdgesOfTheForms) {
  for (const RealTextCase& c : kRealTextEdges) {
    // The message narrows x to double, so on failure kLargest prints as inf and kSmallestDenormal
    // as 0; width and decimals help to find the row.
    EXPECT_EQ(RealText(c.x, c.width, c.decimals), c.text)
        << "x=" << static_cast<double>(c.x) << " width=" << c.width << " decimals=" << c.decimals;
  }
}

// Width is capped at 255 and decimals at 216, so a caller may pass larger numbers and still get
// text of bounded length.
TEST(RealTextTest, CapsWidthAndDecimals) {
  EXPECT_EQ(RealText(1.0L, 300, 2).size(), 255u);
  EXPECT_EQ(RealText(1.0L, 300, -1).size(), 255u);
  EXPECT_EQ(RealText(kNan, 1000, 0).size(), 255u);
  const std::string many = RealText(1.5L, 0, 400);
  ASSERT_EQ(many.size(), 2u + 216u);
  EXPECT_EQ(many.substr(0, 4), "1.50");
  // The search starts at index 3, just past "1.5", so it proves that the remaining 215 decimals
  // are all zeros.
  EXPECT_EQ(many.find_first_not_of('0', 3), std::string::npos);
  // The longest fixed text still fits 255 characters.
  const std::string longest = RealText(-1.3e36L, 1000, 1000);
  // No padding appears although the width asks for it: the sign, 37 integer digits, the point and
  // 216 decimals already make 1 + 37 + 1 + 216 = 255 characters.
  EXPECT_EQ(longest.find_first_not_of(' '), 0u);
  EXPECT_LE(longest.size(), 255u);
  EXPECT_EQ(longest.substr(0, 5), "-1300");
}

// The blank in " 5.0E+0000" is the sign place, not padding, so it stays even at a negative width,
// and the digit count stays at its minimum of 2.
TEST(RealTextTest, NegativeWidthsPadNothing) {
  EXPECT_EQ(RealText(5.0L, -3, 1), "5.0");
  EXPECT_EQ(RealText(5.0L, -3, -1), " 5.0E+0000");
}

// The exact decimal expansion of x, read from the C library's correctly rounded printf.
std::string ExactDigits(long double x, int count) {
  char buffer[128];
  // The precision of %Le counts digits after the point, so one is taken off for the digit before
  // it: a count of 15 prints 14 decimals.
  std::snprintf(buffer, sizeof buffer, "%.*Le", count - 1, x);
  return buffer;
}

// Significant digits of |x| and the decimal exponent of the first, exactly.
std::string SignificantDigits(long double x, int& exponent) {
  // Forty digits leave room for the four that NearHalfway reads past the shown ones; fabs keeps a
  // minus sign out of the text.
  const std::string exact = ExactDigits(std::fabs(x), 40);
  const size_t e_at = exact.find('e');
  exponent = std::stoi(exact.substr(e_at + 1));
  std::string digits;
  // Only digits before the 'e' are collected, which drops the point: "1.25e+02" would give "125"
  // with exponent 2.
  for (size_t i = 0; i < e_at; ++i) {
    if (exact[i] >= '0' && exact[i] <= '9') digits += exact[i];
  }
  return digits;
}

// True when the exact digits of x from significant digit `shown` on are close enough to a
// halfway point that a 19-digit intermediate may round either way.
bool NearHalfway(long double x, int shown) {
  // A negative count means x is less than a tenth of the last decimal place, far below half of it,
  // so no tie is possible. With a count of 0 the first digit sits just past the last place, and
  // the check below still applies.
  if (shown < 0) return false;
  int exponent = 0;
  // The four digits after the shown ones are read as a number in which 5000 is the exact half.
  // With 15 shown digits these are digits 16 to 19; 4987 counts as near, 4899 does not.
  const std::string tail = SignificantDigits(x, exponent).substr(static_cast<size_t>(shown), 4);
  const int value = std::stoi(tail);
  return value >= 4900 && value <= 5100;
}

TEST(RealTextTest, ScientificFormAgreesWithExactRounding) {
  // The fixed seed repeats the same draws on every run with the same library, so a failing value
  // can be found again.
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  // These exponents go well past the range of double but, with a factor below 10, stay inside the
  // extended range.
  std::uniform_int_distribution<int> exponent(-4900, 4900);
  int compared = 0;
  for (int i = 0; i < 20000; ++i) {
    const long double x = static_cast<long double>(mantissa(random)) *
                          std::pow(10.0L, exponent(random)) * (i % 2 == 0 ? 1.0L : -1.0L);
    if (!std::isfinite(x) || x == 0.0L || NearHalfway(x, 15)) continue;
    const std::string text = RealText(x, 23, -1);
    // printf's "-1.23456789012345e-300" against " 1.23456789012345E-0300".
    const std::string exact = ExactDigits(x, 15);
    const size_t e_at = exact.find('e');
    const int e = std::stoi(exact.substr(e_at + 1));
    char expected[40];
    // The sign is printed separately, so for a negative x the copy of the digits starts after
    // printf's own minus and is one character shorter. The exponent is likewise split into sign
    // and size, which lets %04d pad it to four digits: -300 becomes "E-0300".
    std::snprintf(expected, sizeof expected, "%c%sE%c%04d", x < 0 ? '-' : ' ',
                  exact.substr(x < 0 ? 1 : 0, e_at - (x < 0 ? 1 : 0)).c_str(), e < 0 ? '-' : '+',
                  e < 0 ? -e : e);
    ASSERT_EQ(text, expected) << "x=" << ExactDigits(x, 21);
    ++compared;
  }
  // Keeps the test from passing by skipping: the window around the half covers 201 of 10000 tails,
  // so about 2 percent of the draws, some 400, should drop out.
  EXPECT_GT(compared, 19000);
}

TEST(RealTextTest, FixedFormAgreesWithExactRounding) {
  std::mt19937_64 random(777);
  std::uniform_real_distribution<double> value(-1e6, 1e6);
  std::uniform_int_distribution<int> decimals(0, 8);
  int compared = 0;
  for (int i = 0; i < 20000; ++i) {
    // Dividing by 7 in long double fills the low digits that a double lacks, and the power of ten
    // spreads the sizes over eight decades.
    const long double x =
        static_cast<long double>(value(random)) / 7.0L * std::pow(10.0L, -static_cast<int>(i % 8));
    const int d = decimals(random);
    int exponent = 0;
    // Only the exponent is needed here. Exponent + 1 + d is the number of significant digits the
    // fixed form shows: 123.45 has exponent 2, so with d = 1 it shows 4 digits, "123.4" or
    // "123.5".
    SignificantDigits(x, exponent);
    if (NearHalfway(x, exponent + 1 + d)) continue;
    char expected[64];
    // printf pads to 14 on the left and keeps the minus of a negative value that rounds to zero,
    // just as RealText does, so the texts can be compared whole.
    std::snprintf(expected, sizeof expected, "%14.*Lf", d, x);
    ASSERT_EQ(RealText(x, 14, d), expected) << "x=" << ExactDigits(x, 21) << " d=" << d;
    ++compared;
  }
  EXPECT_GT(compared, 19000);
}

// Raises no invalid, division-by-zero or overflow flag, and leaves a caller's pending flag.
TEST(RealTextTest, RaisesNoFaultFlagAndKeepsTheCallers) {
  const long double values[] = {kNan,
                                -kNan,
                                std::numeric_limits<long double>::signaling_NaN(),
                                kInf,
                                -kInf,
                                kLargest,
                                -kLargest,
                                kSmallestNormal,
                                kSmallestDenormal,
                                -kSmallestDenormal,
                                0.0L,
                                -0.0L,
                                1.0L / 3.0L,
                                1.35e36L};
  // Pairs of width and decimals: fixed, scientific, many decimals, nothing asked for, and both
  // caps at once.
  const int widths[][2] = {{12, 8}, {23, -1}, {30, 15}, {0, 0}, {255, 216}};
  for (long double x : values) {
    for (const auto& form : widths) {
      // Flags stay set until cleared, so each call starts from none. Inexact is left out of the
      // check below because ordinary rounding raises it.
      std::feclearexcept(FE_ALL_EXCEPT);
      RealText(x, form[0], form[1]);
      // The RealText call in the message runs only on failure, after the flags have been read, so
      // it cannot disturb the result.
      EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0)
          << RealText(x, 23, -1) << " " << form[0] << "," << form[1];
    }
    // CompactText is exercised here with finite values only.
    if (std::isfinite(x)) {
      std::feclearexcept(FE_ALL_EXCEPT);
      CompactText(x);
      EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
    }
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_OVERFLOW);
  RealText(kLargest, 23, -1);
  EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0) << "the caller's pending fault must stay";
  // Leaves no raised flag behind for tests that run later in the same thread.
  std::feclearexcept(FE_ALL_EXCEPT);
}

struct CompactCase {
  long double x;
  const char* text;
};

// From 10^6 up, and at 10^-6 and below, the compact form is scientific with up to 15 significant
// digits and an exponent without leading zeros; between them it is fixed with up to 15 decimals.
// Trailing zeros go in both, and so does a point left bare: 12345678 gives "1.2345678E+7" and 5
// gives "5".
const CompactCase kCompactCases[] = {
    {1e-9L, "1E-9"},
    {1e-11L, "1E-11"},
    {-2.5e-12L, "-2.5E-12"},
    {2.2e-10L, "2.2E-10"},
    {0.000001L, "1E-6"},
    {0.0000015L, "0.0000015"},
    {8e-6L, "0.000008"},
    {1000.0L / 1000000.0L, "0.001"},
    {0.6L, "0.6"},
    {-7.25L, "-7.25"},
    {5.0L, "5"},
    {10.0L, "10"},
    {1.0L / 3.0L, "0.333333333333333"},
    {2.0L / 3.0L, "0.666666666666667"},
    {1000.0L / 3.0L, "333.333333333333333"},
    {999999.9999L, "999999.9999"},
    {1000000.0L, "1E+6"},
    {-1000000.0L, "-1E+6"},
    {12345678.0L, "1.2345678E+7"},
    {123456789.0L, "1.23456789E+8"},
    {0.0L, "0"},
};

TEST(CompactTextTest, GivesTheDocumentedTexts) {
  for (const CompactCase& c : kCompactCases) {
    EXPECT_EQ(CompactText(c.x), c.text) << "x=" << ExactDigits(c.x, 21);
  }
}

// The form is chosen from the value before rounding: the neighbour just below 10^6 stays fixed and
// only then rounds up to "1000000", while 10^6 itself gives "1E+6".
const CompactCase kCompactEdges[] = {
    // The thresholds are exact: 10^6 itself and the extended value nearest 10^-6.
    {999999.0L, "999999"},
    {std::nextafter(1000000.0L, 0.0L), "1000000"},
    {std::nextafter(0.000001L, 1.0L), "0.000001"},
    {std::nextafter(0.000001L, 0.0L), "1E-6"},
    {-0.000001L, "-1E-6"},
    {-0.0L, "-0"},
    {1.5e300L, "1.5E+300"},
    {1e10L, "1E+10"},
    {kLargest, "1.18973149535723E+4932"},
    {kSmallestDenormal, "3.64519953188247E-4951"},
    {0.1L, "0.1"},
    {-0.5L, "-0.5"},
    {123.456L, "123.456"},
};

TEST(CompactTextTest, EdgesAndThresholds) {
  for (const CompactCase& c : kCompactEdges) {
    // Twenty-one significant digits are enough to tell any two extended values apart, so the
    // message can distinguish 10^6 from its neighbour.
    EXPECT_EQ(CompactText(c.x), c.text) << "x=" << ExactDigits(c.x, 21);
  }
}

TEST(CompactTextTest, ReadsBackAsTheValueToFifteenDigits) {
  std::mt19937_64 random(99);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  // The exponents span both thresholds, so fixed and scientific texts are both read back.
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (int i = 0; i < 5000; ++i) {
    const long double x = static_cast<long double>(mantissa(random)) *
                          std::pow(10.0L, exponent(random)) * (i % 3 == 0 ? -1.0L : 1.0L);
    const std::string text = CompactText(x);
    // Starts at -1 so that the 0 expected below must have been written by ParseReal, which reports
    // 0 for a text it accepts.
    int32_t error_pos = -1;
    const long double back = ParseReal(text, &error_pos);
    ASSERT_EQ(error_pos, 0) << text;
    // 15 significant digits, or 15 decimals between 10^-6 and 10^6.
    EXPECT_LE(std::fabs(back - x), std::fmax(std::fabs(x) * 5e-15L, 5.1e-16L)) << text;
    // Unlike RealText, the compact form reserves no blank for the sign of a positive number.
    EXPECT_EQ(text.find(' '), std::string::npos) << text;
  }
}

TEST(IntTextTest, DecimalDigitsWithSign) {
  // The last row matters most: the magnitude of -2147483648 does not fit in int32_t, so plain
  // negation in that type would overflow.
  const std::pair<int32_t, const char*> cases[] = {
      {10000, "10000"},
      {-5, "-5"},
      {0, "0"},
      {7, "7"},
      {2147483647, "2147483647"},
      {std::numeric_limits<int32_t>::min(), "-2147483648"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(IntText(n), text);
}

// The optimiser's 64-bit counts: the same digits as the 32-bit text where both reach.
TEST(IntTextTest, SixtyFourBitCounts) {
  // The pair's int64_t type makes even 0 and 20 go through the 64-bit call. 2147483648 and
  // -2147483649 lie one step beyond the 32-bit range on either side, where a narrowed value would
  // show up as different digits.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0"},
      {20, "20"},
      {2147483647, "2147483647"},
      {2147483648, "2147483648"},
      {3000000000, "3000000000"},
      {-2147483649, "-2147483649"},
      {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(IntText(n), text);
}

}  // namespace
}  // namespace quibrex
