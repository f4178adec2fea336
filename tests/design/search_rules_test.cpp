// The search rules on their own: the generator, trial values, the coupling clamp, the
// acceptance criteria and the tolerance schedule.
#include "design/search_rules.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "design/optimizer.h"
#include "design/random_state.h"

namespace quibrex {
namespace {

constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
constexpr long double kInf = std::numeric_limits<long double>::infinity();

TEST(NextRandom, FirstResultsFromTheStartState) {
  RandomState = 0;
  EXPECT_EQ(NextRandom(), 0x1p-32L);
  EXPECT_EQ(RandomState, 1u);
  const long double second = NextRandom();
  EXPECT_EQ(RandomState, 134775814u);
  EXPECT_EQ(second, 134775814.0L * 0x1p-32L);
  EXPECT_NEAR(static_cast<double>(second), 0.0313799, 1e-7);
  const long double third = NextRandom();
  EXPECT_EQ(RandomState, 3698175007u);
  EXPECT_NEAR(static_cast<double>(third), 0.8610484, 1e-7);
}

TEST(NextRandom, StepsFromAnyStateModulo2To32) {
  // Successors worked out in exact integer arithmetic: state * 134775813 + 1 reduced
  // modulo 2^32. The result is the new state times 2^-32, from 0 up to 1 - 2^-32.
  struct Case {
    uint32_t state, next;
    long double result;
  };
  const Case cases[] = {
      {0, 1, 0x1p-32L},
      {1, 134775814u, 134775814 * 0x1p-32L},
      {134775814u, 3698175007u, 3698175007u * 0x1p-32L},
      {12345678u, 2689212039u, 2689212039u * 0x1p-32L},
      {0x80000000u, 0x80000001u, 0.5L + 0x1p-32L},         // the odd multiplier keeps 2^31
      {0x7FFFFFFFu, 2012707836u, 2012707836u * 0x1p-32L},  // wraps within 32 bits
      {0xFFFFFFFFu, 4160191484u, 4160191484u * 0x1p-32L},  // -134775812 modulo 2^32
      {0x4D60AE66u, 0xFFFFFFFFu, 1.0L - 0x1p-32L},         // the largest result
      {0x26B05733u, 0, 0},                                 // zero is a result as well
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.state);
    RandomState = c.state;
    EXPECT_EQ(NextRandom(), c.result);
    EXPECT_EQ(RandomState, c.next);
  }
}

TEST(NextRandom, TheThousandthStateFromTheStart) {
  // 1995684248 worked out by jumping ahead: the step s -> 134775813 s + 1 (mod 2^32) composed
  // with itself by repeated squaring, ten compositions instead of a thousand steps.
  RandomState = 0;
  long double last = -1;
  for (int i = 0; i < 1000; ++i) last = NextRandom();
  EXPECT_EQ(RandomState, 1995684248u);
  EXPECT_EQ(last, 1995684248u * 0x1p-32L);
}

TEST(PerturbedValue, FactorSpansPlusMinusToleranceAroundOne) {
  EXPECT_EQ(PerturbedValue(1e-9L, 0.5L, 0.1L), 1e-9L);  // r = 1/2: factor exactly 1
  EXPECT_EQ(PerturbedValue(8.0L, 0.0L, 0.25L), 6.0L);   // r = 0: 1 - tolerance
  EXPECT_EQ(PerturbedValue(8.0L, 0.75L, 0.25L), 9.0L);  // 1 + tolerance/2
  EXPECT_LT(PerturbedValue(8.0L, 1.0L - 0x1p-32L, 0.25L), 10.0L);
  EXPECT_EQ(PerturbedValue(0.0L, 0.9L, 0.5L), 0.0L);   // a zero element stays zero
  EXPECT_EQ(PerturbedValue(3.0L, 0.0L, 1.0L), 0.0L);   // tolerance 1 can reach zero
  EXPECT_EQ(PerturbedValue(3.0L, 0.0L, 2.0L), -3.0L);  // and beyond 1 change the sign
}

TEST(PerturbedValue, FormedInTheStatedOrder) {
  // ((2r - 1) * tolerance + 1) * best with each step rounded to the 64-bit significand, worked
  // out in exact rational arithmetic. The rows are chosen so that other orders of the same
  // operations round differently: best * ((2r - 1) * tolerance) + best, (2r - 1) * (tolerance
  // * best) + best and (2r * tolerance - tolerance + 1) * best land one or two units in the
  // last place away, as the comments say. r are the generator's first three results.
  struct Case {
    long double best, r, tolerance, expected;
  };
  const Case cases[] = {
      // others: ...9999999Ap1 (both best + forms), ...9999999Cp1 (2r t - t + 1)
      {3, 3698175007u * 0x1p-32L, 0.3L, 0x1.d32f814f19999998p1L},
      // others: ...B3333334p1 (both best + forms)
      {7, 0x1p-32L, 0.7L, 0x1.0cccccd1b3333332p1L},
      // others: ...E74256DCp-32 (best * (...) + best), ...E74256D8p-32 ((2r - 1)(t best) + best)
      {1e-9L, 134775814 * 0x1p-32L, 0.7L, 0x1.7a283a54e74256dap-32L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<double>(c.best) << " r " << static_cast<double>(c.r));
    EXPECT_EQ(PerturbedValue(c.best, c.r, c.tolerance), c.expected);
  }
}

TEST(ClampCoupling, OnlyValuesAboveOneAreClamped) {
  struct Case {
    long double k12, expected;
  };
  const Case cases[] = {
      {1.0L + 0x1p-63L, 0.999L}, {1.045L, 0.999L}, {kInf, 0.999L}, {1.0L, 1.0L},
      {0.9995L, 0.9995L},        {0.999L, 0.999L}, {0.6L, 0.6L},   {-1.5L, -1.5L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.k12));
    EXPECT_EQ(ClampCoupling(c.k12), c.expected);
  }
  EXPECT_TRUE(std::isnan(ClampCoupling(kNaN)));
}

struct CriterionCase {
  const char* name;
  int32_t criterion;
  PeakCandidate trial;  // vc1, vc2, il1, il2, c2
  PeakCandidate best;
  long double vc1_max;
  bool accepted;
};

const CriterionCase kCriterionCases[] = {
    // 0, maximum voltage: |VC2| only, strictly.
    {"0 larger |VC2| of the other sign", 0, {0, -3, 0, 0, 1}, {0, 2, 0, 0, 1}, 1, true},
    {"0 equal |VC2|", 0, {0, -2, 0, 0, 1}, {0, 2, 0, 0, 1}, 1, false},
    {"0 smaller |VC2|, all else better", 0, {0, 1.5L, 0, 0, 9}, {5, 2, 5, 5, 1}, 1, false},
    {"0 NaN trial", 0, {0, kNaN, 0, 0, 1}, {0, 2, 0, 0, 1}, 1, false},
    // 1, maximum energy: VC2^2 times each design's own C2.
    {"1 more energy", 1, {0, 3, 0, 0, 1e-11L}, {0, 2, 0, 0, 2e-11L}, 1, true},
    {"1 larger |VC2| but less energy", 1, {0, 2.1L, 0, 0, 1e-11L}, {0, 2, 0, 0, 2e-11L}, 1, false},
    {"1 smaller |VC2| but more energy", 1, {0, -1.5L, 0, 0, 4e-11L}, {0, 2, 0, 0, 2e-11L}, 1, true},
    {"1 equal energy", 1, {0, 1, 0, 0, 4}, {0, 2, 0, 0, 1}, 1, false},
    // 2, complete energy transfer: (VC2 up and IL1 down) or VC1 down.
    {"2 VC2 up and IL1 down", 2, {5, 3, 1, 0, 1}, {5, 2, 2, 0, 1}, 1, true},
    {"2 VC2 up, IL1 up, VC1 same", 2, {5, 3, 3, 0, 1}, {5, 2, 2, 0, 1}, 1, false},
    {"2 VC2 down, IL1 down, VC1 same", 2, {5, 1, 1, 0, 1}, {5, 2, 2, 0, 1}, 1, false},
    {"2 VC1 down, VC2 and IL1 worse", 2, {-4, 1, 3, 0, 1}, {5, 2, 2, 0, 1}, 1, true},
    {"2 VC1 equal magnitude", 2, {-5, 1, 3, 0, 1}, {5, 2, 2, 0, 1}, 1, false},
    {"2 VC2 equal, IL1 down", 2, {5, 2, 1, 0, 1}, {5, 2, 2, 0, 1}, 1, false},
    {"2 VC2 up, IL1 equal magnitude, VC1 same", 2, {5, 3, -2, 0, 1}, {5, 2, 2, 0, 1}, 1, false},
    {"2 VC2 up, IL1 equal, VC1 same", 2, {5, 3, 2, 0, 1}, {5, 2, 2, 0, 1}, 1, false},
    // 3, maximum VC2 and zero VC1: |VC2 / (|VC1/m| + 1)|, the same m for both.
    {"3 larger VC2 outweighed by VC1", 3, {2, 4, 0, 0, 1}, {0, 3, 0, 0, 1}, 2, false},
    {"3 larger VC2 beats the VC1 penalty", 3, {2, 7, 0, 0, 1}, {0, 3, 0, 0, 1}, 2, true},
    {"3 smaller VC2 wins by a lower VC1", 3, {0, -2.5L, 0, 0, 1}, {4, 3, 0, 0, 1}, -2, true},
    {"3 equal", 3, {1, 4, 0, 0, 1}, {-1, -4, 0, 0, 1}, 2, false},
    // 4, maximum voltage, zero IL1: VC2 up, or else IL1 down.
    {"4 VC2 up, IL1 up", 4, {0, 3, 9, 0, 1}, {0, 2, 1, 0, 1}, 1, true},
    {"4 VC2 down, IL1 down", 4, {0, 1, -0.5L, 0, 1}, {0, 2, 1, 0, 1}, 1, true},
    {"4 both worse", 4, {0, 1, 2, 0, 1}, {0, 2, 1, 0, 1}, 1, false},
    {"4 both equal", 4, {0, -2, -1, 0, 1}, {0, 2, 1, 0, 1}, 1, false},
    {"4 VC2 down, IL1 equal magnitude", 4, {0, 1, -1, 0, 1}, {0, 2, 1, 0, 1}, 1, false},
    {"4 VC2 down, IL1 equal", 4, {0, 1, 1, 0, 1}, {0, 2, 1, 0, 1}, 1, false},
    // No item selected, or an index beyond the group: nothing is accepted.
    {"-1 better in everything", -1, {0, 9, 0, 0, 9}, {9, 1, 9, 9, 1}, 1, false},
    {"5 better in everything", 5, {0, 9, 0, 0, 9}, {9, 1, 9, 9, 1}, 1, false},
};

TEST(TrialAccepted, EachCriterionAsDefined) {
  for (const CriterionCase& c : kCriterionCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TrialAccepted(c.criterion, c.trial, c.best, c.vc1_max), c.accepted);
  }
}

TEST(TrialAccepted, CriterionThreeWithZeroMaximumRaisesTheFaultFlag) {
  std::feclearexcept(FE_ALL_EXCEPT);
  TrialAccepted(3, {0, 1, 0, 0, 1}, {0, 1, 0, 0, 1}, 0);
  EXPECT_TRUE(std::fetestexcept(FE_INVALID));
  std::feclearexcept(FE_ALL_EXCEPT);
}

struct ScheduleCase {
  int32_t failures;
  long double attempts;
  bool shrinks;
};

TEST(ShrinkTolerance, ComparesTheFailureCountWithAttemptsInExtended) {
  const ScheduleCase cases[] = {
      {9, 10, false},
      {10, 10, true},
      {11, 10, true},
      {1, 0, true},
      {1, -3, true},
      {2, 2.5L, false},
      {3, 2.5L, true},
      {1, 0.5L, true},
      {1, 1e-30L, true},
      {1, kInf, false},
      {2147483647, kInf, false},
  };
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.failures << " failures, attempts " << static_cast<double>(c.attempts));
    int64_t failures = c.failures;
    long double tolerance = 1;
    EXPECT_EQ(ShrinkTolerance(failures, tolerance, c.attempts), c.shrinks);
    if (c.shrinks) {
      EXPECT_EQ(failures, 0);
      EXPECT_EQ(tolerance, 0.1L);
    } else {
      EXPECT_EQ(failures, c.failures);
      EXPECT_EQ(tolerance, 1.0L);
    }
  }
}

TEST(ShrinkTolerance, DividesByTenEachTime) {
  // From 100 the first five quotients round to the decimal literals themselves, worked out in
  // exact rational arithmetic; 0.01 tells division from multiplication by 0.1, as 0.1L * 0.1L
  // lies one unit above 0.01L. The sixth level carries the roundings of the earlier divisions
  // and lies one unit below 1e-4L, which tells it from 100 / 10^6 formed at once.
  const long double levels[] = {10, 1, 0.1L, 0.01L, 0.001L, 0x1.a36e2eb1c432ca56p-14L};
  long double tolerance = 100;
  for (long double level : levels) {
    SCOPED_TRACE(static_cast<double>(level));
    int64_t failures = 1;
    ASSERT_TRUE(ShrinkTolerance(failures, tolerance, 1));
    EXPECT_EQ(tolerance, level);
  }
}

}  // namespace
}  // namespace quibrex
