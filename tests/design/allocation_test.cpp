// A trial of the search allocates nothing of its own: each one costs exactly the allocations
// of one circuit build (the solver's matrix), whatever the number of trials.
#include <gtest/gtest.h>

#include "alloc_counter.h"
#include "analysis/circuit.h"
#include "app/command.h"
#include "app/parameters.h"
#include "design/optimizer.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

void ReadAndBuild() {
  ReadParameters();
  BuildCircuit();
}

using OptimizerAllocations = HeadlessTest;

TEST_F(OptimizerAllocations, EachTrialAllocatesOnlyWhatOneBuildDoes) {
  platform.canvas.recording = false;
  platform.selected[2] = true;  // R1 is 0: a random number is drawn, every trial is rejected
  // Moved from a temporary: GCC 12 misreports copying a literal over it at -O3 (-Wrestrict).
  platform.edits[static_cast<int>(Edit::Etol1)] = std::string("1");
  platform.edits[static_cast<int>(Edit::Etol2)] = "0.5";
  const auto allocations_of = [&](void (*command)(), const char* attempts) {
    platform.edits[static_cast<int>(Edit::Etentativas)] = attempts;
    platform.log.clear();  // keeps its capacity, so later runs log without growing it
    alloc::Start();
    EXPECT_TRUE(RunCommand(command));
    alloc::Stop();
    return static_cast<long>(alloc::Allocations());
  };
  allocations_of(&BoptimizeClick, "100");  // lets the log reach its size
  const long build = allocations_of(&ReadAndBuild, "100");
  const long hundred = allocations_of(&BoptimizeClick, "100");
  const long two_hundred = allocations_of(&BoptimizeClick, "200");
  EXPECT_GT(build, 0) << "the counter sees the solver matrix";
  EXPECT_EQ(two_hundred - hundred, 100 * build);
}

}  // namespace
}  // namespace quibrex
