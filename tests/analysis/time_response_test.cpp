// Evaluation of the stored terms in time, driven through the analysis globals: the power
// factor of multiple poles, the real form of conjugate pairs, the exponential cut-off at -88
// and the terms that are never evaluated.
#include "analysis/time_response.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/circuit.h"

namespace quibrex {
namespace {

class TimeResponseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TimeScale = 1;
    DenDegree = 1;
    out = &Outputs[1];
  }
  // Term j: pole (re, im), kind, order and coefficient.
  void Term(int j, long double re, long double im, TermKind kind, int order, long double a,
            long double b) {
    PoleRe[j] = re;
    PoleIm[j] = im;
    out->TermKind[j] = kind;
    out->Order[j] = order;
    out->ResRe[j] = a;
    out->ResIm[j] = b;
  }
  OutputChannel* out = nullptr;
};

TEST_F(TimeResponseTest, RealPoleTermsWithTheirPowerFactor) {
  struct Case {
    int order;
    long double tau, expected;
  };
  // 3 tau^(order-1)/(order-1)! e^(-0.5 tau)
  const Case cases[] = {
      {1, 0, 3},
      {2, 0, 0},
      {3, 0, 0},
      {1, 2, 3 * expl(-1.0L)},
      {2, 2, 3 * 2 * expl(-1.0L)},
      {3, 2, 3 * 2 * expl(-1.0L)},
      {4, 3, 3 * 4.5L * expl(-1.5L)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << " tau " << c.tau);
    Term(1, -0.5L, 0, TermKind::RealPole, c.order, 3, 99);
    EXPECT_NEAR(EvalOutput(1, c.tau), c.expected, 1e-18L);
  }
}

TEST_F(TimeResponseTest, AComplexTermCarriesItsConjugate) {
  // (a + jb)/(s - p) + conjugate -> 2 e^(sigma t) (a cos wt - b sin wt)
  DenDegree = 2;
  Term(1, -0.25L, 1.5L, TermKind::ComplexPole, 1, 0.75L, -0.4L);
  Term(2, -0.25L, -1.5L, TermKind::Conjugate, 1, 1234, 5678);
  for (long double tau : {0.0L, 0.3L, 1.0L, 7.25L, -2.0L}) {
    const long double expected =
        2 * expl(-0.25L * tau) * (0.75L * cosl(1.5L * tau) + 0.4L * sinl(1.5L * tau));
    EXPECT_NEAR(EvalOutput(1, tau), expected, 1e-18L) << "tau " << tau;
  }
}

TEST_F(TimeResponseTest, TheExponentialIsCutOffAtMinus88) {
  Term(1, -1, 0, TermKind::RealPole, 1, 2, 0);
  EXPECT_EQ(EvalOutput(1, 88), 0) << "exponent exactly -88";
  EXPECT_EQ(EvalOutput(1, 100), 0);
  EXPECT_NEAR(EvalOutput(1, 87.9L), 2 * expl(-87.9L), 1e-18L * 2 * expl(-87.9L))
      << "just above the cut-off";
  EXPECT_GT(EvalOutput(1, 87.9L), 0);
  // The same for a pair.
  DenDegree = 2;
  Term(1, -2, 1, TermKind::ComplexPole, 1, 1, 0);
  Term(2, -2, -1, TermKind::Conjugate, 1, 1, 0);
  EXPECT_EQ(EvalOutput(1, 44), 0);
  EXPECT_NE(EvalOutput(1, 43.9L), 0);
}

TEST_F(TimeResponseTest, UndampedPairsDoNotDecay) {
  DenDegree = 2;
  Term(1, 0, 2, TermKind::ComplexPole, 1, 0.5L, 0);
  Term(2, 0, -2, TermKind::Conjugate, 1, 0.5L, 0);
  const long double period = std::numbers::pi_v<long double>;
  for (int n : {0, 1, 1000, 100000}) EXPECT_NEAR(EvalOutput(1, n * period), 1, 1e-12L);
}

TEST_F(TimeResponseTest, PartnersPolynomialTermsAndUnknownKindsAddNothing) {
  DenDegree = 3;
  Term(1, -1, 0, TermKind::RealPole, 1, 1, 0);
  Term(2, -1, 1, TermKind::Conjugate, 1, 50, 60);       // conjugate partner
  Term(3, -1, 0, static_cast<TermKind>(7), 1, 70, 80);  // no such kind
  Term(4, -1, 0, TermKind::RealPole, 1, 90, 0);         // beyond DenDegree
  Term(5, 0, 0, TermKind::Polynomial, 0, 11, 0);        // polynomial term (an impulse)
  out->TermCount = 5;
  EXPECT_EQ(EvalOutput(1, 0.5L), expl(-0.5L));
}

TEST_F(TimeResponseTest, PhysicalTimeIsScaledByTimeScale) {
  TimeScale = 1000000;
  Term(1, -1, 0, TermKind::RealPole, 1, 1, 0);
  EXPECT_NEAR(EvalOutput(1, 1e-6L), expl(-1.0L), 1e-18L);
  EXPECT_NEAR(EvalOutput(1, 2.5e-6L), expl(-2.5L), 1e-18L);
}

TEST_F(TimeResponseTest, OutputsAreIndependent) {
  Term(1, -1, 0, TermKind::RealPole, 1, 1, 0);
  Outputs[2].TermKind[1] = TermKind::RealPole;
  Outputs[2].Order[1] = 1;
  Outputs[2].ResRe[1] = -4;
  EXPECT_NEAR(EvalOutput(1, 1), expl(-1.0L), 1e-18L);
  EXPECT_NEAR(EvalOutput(2, 1), -4 * expl(-1.0L), 1e-18L);
}

}  // namespace
}  // namespace quibrex
