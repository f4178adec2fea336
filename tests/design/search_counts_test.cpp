// The tolerance schedule at counts beyond 32 bits: a run whose Attempts exceeds 2147483647
// reaches it instead of wrapping its failure count and running without end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "design/search_rules.h"

namespace quibrex {
namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// A run with nothing selected accepts no trial, so its failure count climbs by one per trial
// from 0 and the tolerance shrinks on the trial that brings it to Attempts (the next integer up
// for a fractional Attempts). Counted on from a few trials before that one, for Attempts of
// 2^31, 3e9 and beyond.
TEST(SearchCounts, AFailureCountBeyond32BitsReachesAttempts) {
  const struct {
    int64_t failures;  // the count before the trial
    long double attempts;
  } cases[] = {
      {kInt32Max - 2, 0x1p31L},  // across the 32-bit limit
      {2999999997, 3e9L},
      {4294967295, 4294967296.5L},  // 2^32 - 1, and Attempts acting as 2^32 + 1
      {999999999999, 1e12L},
      {(int64_t{1} << 62) - 1, 0x1p62L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.failures << " failures, attempts " << static_cast<double>(c.attempts));
    int64_t failures = c.failures;
    long double tolerance = 0.1L;
    // Count on as the run does until the schedule shrinks the tolerance.
    int64_t trials = 0;
    const int64_t expected = static_cast<int64_t>(ceill(c.attempts)) - c.failures;
    bool shrank = false;
    while (!shrank && trials <= expected) {
      ++failures;
      ++trials;
      shrank = ShrinkTolerance(failures, tolerance, c.attempts);
    }
    EXPECT_TRUE(shrank);
    EXPECT_EQ(trials, expected) << "the trial that reaches Attempts, none earlier";
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(tolerance, 0.1L / 10);
  }
}

TEST(SearchCounts, TheLargestCountsCompareExactly) {
  // 2^63 - 2 failures stay below an Attempts of 2^63: the count converts to extended exactly.
  int64_t failures = std::numeric_limits<int64_t>::max() - 1;
  long double tolerance = 1;
  EXPECT_FALSE(ShrinkTolerance(failures, tolerance, 0x1p63L));
  EXPECT_EQ(failures, std::numeric_limits<int64_t>::max() - 1);
  ++failures;
  EXPECT_FALSE(ShrinkTolerance(failures, tolerance, 0x1p63L));
  EXPECT_TRUE(ShrinkTolerance(failures, tolerance, 0x1p63L - 1));
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace quibrex
