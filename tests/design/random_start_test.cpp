// The generator as a fresh process starts it: the first trial draws r = 2^-32.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command.h"
#include "app/parameters.h"
#include "design/optimizer.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

using RandomStart = HeadlessTest;

TEST_F(RandomStart, FirstTrialAfterStartUsesTheSmallestNumber) {
  platform.canvas.recording = false;
  // Only C1, tolerance 2: the factor (2 * 2^-32 - 1) * 2 + 1 = 2^-30 - 1 makes C1 negative and
  // the analysis fails, which leaves the trial value in the parameter set.
  platform.selected[0] = true;
  // Moved from a temporary: GCC 12 misreports copying a literal over it at -O3 (-Wrestrict).
  platform.edits[static_cast<int>(Edit::Etol1)] = std::string("2");
  EXPECT_FALSE(RunCommand(&BoptimizeClick));
  EXPECT_EQ(platform.errors, std::vector<std::string>{"Invalid floating point operation."});
  EXPECT_EQ(C1, (0x1p-30L - 1) * 1e-9L);
  // Exactly one number was drawn; the sequence goes on with the second and third.
  EXPECT_EQ(NextRandom(), 134775814.0L * 0x1p-32L);
  EXPECT_EQ(NextRandom(), 3698175007.0L * 0x1p-32L);
}

}  // namespace
}  // namespace quibrex
