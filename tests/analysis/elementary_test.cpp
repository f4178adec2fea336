// The exponential, sine and cosine of the time response against libm, and their flags.
#include "analysis/elementary.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace quibrex {
namespace {

// One unit in the last place for values from 1 up to 2, so it serves as the relative bound for the
// exponential and the absolute one for sine and cosine.
constexpr long double kEps = std::numeric_limits<long double>::epsilon();  // 2^-63

TEST(ElementaryTest, ExponentialWithinOneUnitOfLibm) {
  std::mt19937_64 random(7);
  const double ranges[][2] = {{-88, 88}, {-1, 1}, {-1e-6, 1e-6}, {-11000, 11000}};
  for (const auto& range : ranges) {
    std::uniform_real_distribution<double> argument(range[0], range[1]);
    long double worst = 0;
    for (int n = 0; n < 200000; ++n) {
      // The generator yields doubles, whose low bits in the extended format are zero. The factor
      // fills those bits, and it stretches the argument by at most 2e-7 of itself.
      const long double x = argument(random) * (1 + 1e-12L * n);
      const long double expected = expl(x);
      // Dividing by expected is possible because e^-11000 is still above zero in the extended
      // format.
      worst = std::max(worst, fabsl(ExpX(x) - expected) / expected);
    }
    EXPECT_LE(worst, 1.5L * kEps) << "range " << range[0] << ".." << range[1];
  }
}

TEST(ElementaryTest, SineAndCosineWithinOneUnitOfLibm) {
  std::mt19937_64 random(11);
  const double ranges[][2] = {{-4, 4}, {-100, 100}, {-1e4, 1e4}, {-1e6, 1e6}};
  for (const auto& range : ranges) {
    std::uniform_real_distribution<double> argument(range[0], range[1]);
    long double worst = 0;
    for (int n = 0; n < 200000; ++n) {
      const long double w = argument(random) * (1 + 1e-12L * n);
      long double s, c, s_libm, c_libm;
      SinCosX(w, &s, &c);
      sincosl(w, &s_libm, &c_libm);
      // The error is absolute here, since a relative one would grow without bound near the zeros
      // of sine and cosine.
      worst = std::max({worst, fabsl(s - s_libm), fabsl(c - c_libm)});
    }
    EXPECT_LE(worst, kEps) << "range " << range[0] << ".." << range[1];
  }
}

TEST(ElementaryTest, ExactValuesAndIdentities) {
  EXPECT_EQ(ExpX(0), 1);
  long double s, c;
  SinCosX(0, &s, &c);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(c, 1);
  const long double pi = std::numbers::pi_v<long double>;
  for (int k = -64; k <= 64; ++k) {
    SinCosX(k * pi / 2, &s, &c);
    // The remainder takes the sign of k, so each quarter turn has two forms: k = -3 and k = 1 both
    // give sine 1.
    EXPECT_NEAR(s,
                (k % 4 == 1 || k % 4 == -3)   ? 1
                : (k % 4 == 3 || k % 4 == -1) ? -1
                                              : 0,
                64 * kEps)
        << "k " << k;
    EXPECT_NEAR(s * s + c * c, 1, 2 * kEps);
  }
  for (long double x : {0.5L, 3.0L, 40.0L}) EXPECT_NEAR(ExpX(x) * ExpX(-x), 1, 3 * kEps);
}

TEST(ElementaryTest, FastPathsRaiseNoFaultFlags) {
  std::feclearexcept(FE_ALL_EXCEPT);
  long double sum = 0;
  for (int n = -2000; n <= 2000; ++n) {
    long double s, c;
    SinCosX(n * 0.37L, &s, &c);
    sum += ExpX(n * 0.05L) + s + c;
  }
  EXPECT_TRUE(std::isfinite(sum));
  // Inexact and underflow are left out, because ordinary rounding raises the first and tiny
  // results may raise the second.
  EXPECT_FALSE(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW));
}

TEST(ElementaryTest, BeyondTheFastRangesLibmDecidesValueAndFlags) {
  EXPECT_EQ(ExpX(11000.5L), expl(11000.5L));
  std::feclearexcept(FE_ALL_EXCEPT);
  // e^12000 is about 10^5211, beyond the largest extended value of about 10^4932.
  EXPECT_EQ(ExpX(12000), HUGE_VALL);
  EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_TRUE(std::isnan(ExpX(std::numeric_limits<long double>::quiet_NaN())));
  EXPECT_EQ(ExpX(-INFINITY), 0);
  long double s, c, s_libm, c_libm;
  SinCosX(3e7L, &s, &c);
  sincosl(3e7L, &s_libm, &c_libm);
  EXPECT_EQ(s, s_libm);
  EXPECT_EQ(c, c_libm);
  std::feclearexcept(FE_ALL_EXCEPT);
  SinCosX(INFINITY, &s, &c);
  EXPECT_TRUE(std::isnan(s));
  EXPECT_TRUE(std::fetestexcept(FE_INVALID));
  // Flags stay set until cleared, so the invalid flag raised on purpose must not reach the next
  // test.
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
}  // namespace quibrex
