// The faster evaluation gives the bits the former one gave: the integer part of the reduced
// argument at its edges, and the exponential, sine and cosine over their whole ranges.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>

#include "analysis/elementary.h"
#include "former_evaluation.h"

namespace quibrex {
namespace {

using former::SameBits;

// The nearest integer, ties to even, from libm in the default rounding mode.
int64_t LibmNearest(long double v) {
  return llrintl(v);
}

TEST(NearestTest, TheIntegerPartAtItsEdges) {
  const long double half = 0.5L;
  const long double two52 = 0x1p52L, two53 = 0x1p53L;
  const long double cases[] = {0,
                               -0.0L,
                               half,
                               -half,
                               1.5L,
                               2.5L,
                               -1.5L,
                               -2.5L,
                               std::nextafter(half, 0.0L),
                               std::nextafter(half, 1.0L),
                               -std::nextafter(half, 1.0L),
                               0.49999999999999999997L,
                               1e-4000L,
                               -1e-4000L,
                               1e7L + 0.5L,
                               -1e7L - 0.5L,
                               16383.5L,
                               -16382.5L,
                               508000.5L,
                               two52 - 0.5L,
                               two52 + 0.5L,
                               two52 + 1.5L,
                               -two52 - 0.5L,
                               two53 - 0.5L,
                               two53 - 1.5L,
                               two53,
                               -two53,
                               -two53 + 0.5L};
  for (long double v : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(v) << " (" << std::hexfloat
                                    << static_cast<double>(v) << ")");
    std::feclearexcept(FE_ALL_EXCEPT);
    int64_t n = -12345;
    const long double k = elementary::Nearest(v, &n);
    EXPECT_FALSE(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW));
    EXPECT_EQ(n, LibmNearest(v));
    EXPECT_EQ(k, static_cast<long double>(LibmNearest(v)));
  }
}

TEST(NearestTest, RandomArgumentsAgreeWithLibm) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> fraction(-1, 1);
  std::uniform_int_distribution<int> scale(0, 53);
  for (int trial = 0; trial < 1000000; ++trial) {
    // Integers plus a fraction, many of them exact halves, at every magnitude up to 2^53.
    const long double base = std::ldexp(static_cast<long double>(fraction(random)), scale(random));
    const long double v = trial % 4 == 0 ? std::floor(base) + 0.5L : base;
    if (!(fabsl(v) <= 0x1p53L)) continue;
    int64_t n = 0;
    const long double k = elementary::Nearest(v, &n);
    ASSERT_EQ(n, LibmNearest(v)) << static_cast<double>(v);
    ASSERT_EQ(k, static_cast<long double>(n)) << static_cast<double>(v);
  }
}

TEST(NearestTest, PowersOfTwoAcrossBothForms) {
  for (int32_t k = -16382; k <= 16383; ++k) {
    ASSERT_TRUE(SameBits(elementary::PowerOfTwo(k), former::PowerOfTwo(k))) << k;
    ASSERT_EQ(elementary::PowerOfTwo(k), std::ldexp(1.0L, k)) << k;
  }
}

// Arguments that reach every branch and every table entry: uniform over each range, near the
// ends of the fast ranges, near the multiples of the reduction step (where the rounding of the
// reduced argument's integer part ties), and beyond the fast ranges.
std::vector<long double> Arguments(long double step, long double fast_end) {
  std::vector<long double> args = {0,
                                   -0.0L,
                                   fast_end,
                                   -fast_end,
                                   std::nextafter(fast_end, 0.0L),
                                   std::nextafter(fast_end, 2 * fast_end),
                                   2 * fast_end};
  std::mt19937_64 random(17);
  for (const long double range : {1.0L, 100.0L, fast_end}) {
    std::uniform_real_distribution<long double> uniform(-range, range);
    for (int n = 0; n < 300000; ++n) args.push_back(uniform(random));
  }
  std::uniform_int_distribution<int64_t> multiple(-static_cast<int64_t>(fast_end / step),
                                                  static_cast<int64_t>(fast_end / step));
  for (int n = 0; n < 100000; ++n) {
    const long double at = (static_cast<long double>(multiple(random)) + 0.5L) * step;
    args.push_back(at);
    args.push_back(std::nextafter(at, 0.0L));
    args.push_back(std::nextafter(at, 2 * at));
  }
  return args;
}

TEST(SameBitsTest, TheExponentialAsBefore) {
  int checked = 0;
  for (long double x : Arguments(std::numbers::ln2_v<long double> / 32, 11000)) {
    ASSERT_TRUE(SameBits(ExpX(x), former::ExpX(x))) << std::hexfloat << static_cast<double>(x);
    ++checked;
  }
  EXPECT_GT(checked, 1000000);
}

TEST(SameBitsTest, SineAndCosineAsBefore) {
  for (long double w : Arguments(std::numbers::pi_v<long double> / 32, 1e6L)) {
    long double s, c, s_before, c_before;
    SinCosX(w, &s, &c);
    former::SinCosX(w, &s_before, &c_before);
    ASSERT_TRUE(SameBits(s, s_before) && SameBits(c, c_before))
        << std::hexfloat << static_cast<double>(w);
  }
}

}  // namespace
}  // namespace quibrex
