// The network functions' formulas are checked once for all of them, yet a build whose formula
// faults ends as a check after each formula ends it: the formulas before the faulting one are
// stored, that one and those after it are not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "app/command.h"
#include "app/parameters.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

constexpr long double kSentinel = -321.5L;

using NetworkFunctionsTest = HeadlessTest;

TEST_F(NetworkFunctionsTest, AFaultingFormulaLeavesOnlyTheFormulasBeforeItStored) {
  C1 = 1e-9L, L1 = 1e-3L, R1 = 10, C2 = 1e-11L, L2 = 0.1L, R2 = 300, K12 = 0.6L;
  Vc10 = 1, RFactor = 1000;
  ListTerms = false;
  ASSERT_TRUE(RunCommand(&BuildCircuit));
  long double den[4];
  for (int k = 0; k < 4; ++k) den[k] = Den[k];
  const long double vc1_num0 = Outputs[1].Num[0];

  Den[3] = kSentinel;
  Outputs[1].Num[0] = kSentinel;
  Outputs[1].Gain = kSentinel;
  Outputs[2].Num[1] = kSentinel;
  Outputs[2].Gain = kSentinel;
  Outputs[3].NumDegree = 9;
  Outputs[3].Num[0] = kSentinel;
  Outputs[3].Gain = kSentinel;
  Outputs[4].Gain = kSentinel;
  // VC1(0) = 1e4932 is stored as VC1's gain; VC2's gain multiplies it by k12/c2 = 6e4 and
  // overflows, the first formula to fault.
  Vc10 = 1e4932L;
  EXPECT_FALSE(RunCommand(&BuildCircuit));
  EXPECT_EQ(platform.errors, std::vector<std::string>{"Floating point overflow."});
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Den[k], den[k]) << "Den[" << k << "] stored";
  EXPECT_EQ(Outputs[1].Num[0], vc1_num0) << "VC1's numerator stored";
  EXPECT_EQ(Outputs[1].Gain, 1e4932L) << "VC1's gain stored";
  EXPECT_EQ(Outputs[2].Num[1], 1) << "VC2's numerator, set before its gain";
  EXPECT_EQ(Outputs[2].Gain, kSentinel) << "the faulting formula's value is not stored";
  EXPECT_EQ(Outputs[3].NumDegree, 9) << "nothing after it is stored";
  EXPECT_EQ(Outputs[3].Num[0], kSentinel);
  EXPECT_EQ(Outputs[3].Gain, kSentinel);
  EXPECT_EQ(Outputs[4].Gain, kSentinel);
}

TEST_F(NetworkFunctionsTest, AFaultInTheFirstFormulaStoresNothing) {
  C1 = 1e-9L, L1 = 1e-3L, R1 = 10, C2 = 1e-11L, L2 = 0.1L, R2 = 300, K12 = 0.6L;
  Vc10 = 1, RFactor = 1000;
  ListTerms = false;
  ASSERT_TRUE(RunCommand(&BuildCircuit));
  const long double delta = Delta, time_scale = TimeScale, den0 = Den[0];
  // k12^2 overflows in Delta = 1 - k12^2, the first formula.
  K12 = 1e3000L;
  EXPECT_FALSE(RunCommand(&BuildCircuit));
  EXPECT_EQ(platform.errors, std::vector<std::string>{"Floating point overflow."});
  EXPECT_EQ(Delta, delta);
  EXPECT_EQ(TimeScale, time_scale);
  EXPECT_EQ(Den[0], den0);
}

}  // namespace
}  // namespace quibrex
