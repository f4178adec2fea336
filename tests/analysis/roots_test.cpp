// The Newton root finder: placement of the roots in the output, conjugate pairs, removal of
// exact zeros, multiple roots through the derivative, tolerance growth and its log lines,
// and residuals of the roots found.
#include "analysis/roots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "app/command.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

using Complex = std::complex<long double>;

class RootsTest : public HeadlessTest {
 protected:
  // Runs FindRoots on c of degree n into arrays prefilled with a marker.
  void Find(int n, const long double (&c)[6]) {
    for (int i = 0; i < 7; ++i) re[i] = im[i] = kMarker;
    FindRoots(n, c, re, im);
  }
  Complex Root(int i) const { return {re[i], im[i]}; }

  static constexpr long double kMarker = 777;
  long double re[7];
  long double im[7];
};

// |p(r)| / max(1, |p'(r)|) of the real polynomial c of degree n at r.
long double Residual(int n, const long double (&c)[6], Complex r) {
  Complex p = c[n], d = 0;
  for (int k = n - 1; k >= 0; --k) {
    d = d * r + p;
    p = p * r + c[k];
  }
  return std::abs(p) / std::max(1.0L, std::abs(d));
}

TEST_F(RootsTest, DegreeZeroLogsAndStoresNothing) {
  const long double c[6] = {3};
  Find(0, c);
  EXPECT_EQ(platform.NewLogLines(), std::vector<std::string>{"No finite roots"});
  for (int i = 0; i < 7; ++i) EXPECT_EQ(re[i], kMarker);
}

struct Expected {
  const char* name;
  int n;
  long double c[6];
  Complex roots[6];  // expected root at index 1..n (entry 0 unused)
  long double tolerance;
};

// Known roots and where the search order puts them.
const Expected kKnown[] = {
    {"s + 2", 1, {2, 1}, {{}, {-2, 0}}, 0},
    {"s^2", 2, {0, 0, 1}, {{}, {0, 0}, {0, 0}}, 0},
    {"s^3", 3, {0, 0, 0, 1}, {{}, {0, 0}, {0, 0}, {0, 0}}, 0},
    {"s^3 + s", 3, {0, 1, 0, 1}, {{}, {0, -1}, {0, 1}, {0, 0}}, 1e-18L},
    {"s^2 + 1", 2, {1, 0, 1}, {{}, {0, -1}, {0, 1}}, 1e-18L},
    {"two undamped resonances",
     4,
     {1.5625L, 0, 3.125L, 0, 1},
     {{}, {0, -sqrtl(2.5L)}, {0, sqrtl(2.5L)}, {0, -sqrtl(0.625L)}, {0, sqrtl(0.625L)}},
     1e-18L},
    {"(s^2 + 2s + 2)(s^2 + 0.2s + 4)",
     4,
     {8, 8.4L, 6.4L, 2.2L, 1},
     {{}, {-0.1L, -sqrtl(3.99L)}, {-0.1L, sqrtl(3.99L)}, {-1, -1}, {-1, 1}},
     1e-17L},
    {"(s + 1)(s + 2)(s + 3)", 3, {6, 11, 6, 1}, {{}, {-3, 0}, {-2, 0}, {-1, 0}}, 1e-17L},
    {"s (s + 1)(s + 2)", 3, {0, 2, 3, 1}, {{}, {-2, 0}, {-1, 0}, {0, 0}}, 1e-17L},
    {"s^2 (s^2 + 4)", 4, {0, 0, 4, 0, 1}, {{}, {0, -2}, {0, 2}, {0, 0}, {0, 0}}, 1e-17L},
};

TEST_F(RootsTest, KnownRootsStandAtTheirIndices) {
  for (const Expected& e : kKnown) {
    SCOPED_TRACE(e.name);
    platform.log.clear();
    Find(e.n, e.c);
    for (int i = 1; i <= e.n; ++i) {
      EXPECT_LE(std::abs(Root(i) - e.roots[i]), e.tolerance)
          << "index " << i << ": " << Root(i) << " expected " << e.roots[i];
    }
    for (int i = e.n + 1; i < 7; ++i) EXPECT_EQ(re[i], kMarker) << "entries above n untouched";
    EXPECT_EQ(re[0], kMarker);
    EXPECT_TRUE(platform.log.empty()) << platform.log.front();
  }
}

TEST_F(RootsTest, CoefficientsAreNotChanged) {
  const long double c[6] = {8, 8.4L, 6.4L, 2.2L, 1, 42};
  const long double copy[6] = {8, 8.4L, 6.4L, 2.2L, 1, 42};
  Find(4, c);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(c[k], copy[k]);
}

TEST_F(RootsTest, OnlyAnExactZeroIsRemovedAsARootAtZero) {
  const long double c[6] = {1e-30L, 1, 1};  // roots -1e-30 (to rounding) and -1
  Find(2, c);
  EXPECT_NE(re[2], 0) << "index 2 comes from the iteration, not from the removal";
  EXPECT_LT(Residual(2, c, Root(1)), 1e-18L);
  EXPECT_LT(Residual(2, c, Root(2)), 1e-18L);
}

TEST_F(RootsTest, TheConjugateOfAnIteratedComplexRootFollowsItExactly) {
  // s^2 + 1: the iteration finds +j from 1.1 + 1.1j; the linear case gives its conjugate.
  const long double c[6] = {1, 0, 1};
  Find(2, c);
  EXPECT_GT(im[2], 0) << "Newton's iteration from 1.1 + 1.1j stays in the upper half-plane";
  EXPECT_NEAR(re[1], re[2], 1e-18L);
  EXPECT_NEAR(im[1], -im[2], 1e-18L);
}

// (s^2 - 2.2 s + 2.42)^2: a double pair whose upper root is the start point 1.1 + 1.1j itself,
// so both W and W' vanish there and W is replaced by its derivative at once.
TEST_F(RootsTest, AMultipleRootFoundOnTheDerivativeFillsConsecutiveIndices) {
  const long double x = 1.1L, y = 1.1L;
  const long double a = -2 * x, b = x * x + y * y;
  const long double c[6] = {b * b, 2 * a * b, a * a + 2 * b, 2 * a, 1};
  Find(4, c);
  EXPECT_EQ(re[4], re[3]);
  EXPECT_EQ(im[4], im[3]);
  EXPECT_LT(std::abs(Root(4) - Complex(x, y)), 1e-17L);
  // The deflated quadratic keeps the conjugate double root, found to about sqrt(eps).
  EXPECT_LT(std::abs(Root(2) - Complex(x, -y)), 1e-8L);
  EXPECT_LT(std::abs(Root(1) - Complex(x, -y)), 1e-8L);
  EXPECT_LT(std::abs(Root(1) + Root(2) - Complex(2 * x, -2 * y)), 1e-16L)
      << "the two conjugate estimates split symmetrically about the true root";
  EXPECT_TRUE(platform.NewLogLines().empty());
}

// Checks that every log line is a tolerance line and that they count up by decades.
void ExpectToleranceLines(const std::vector<std::string>& lines) {
  const char* const texts[] = {
      "*  Tolerance increased to  1.0E-0013", "*  Tolerance increased to  1.0E-0012",
      "*  Tolerance increased to  1.0E-0011", "*  Tolerance increased to  1.0E-0010",
      "*  Tolerance increased to  1.0E-0009", "*  Tolerance increased to  1.0E-0008",
  };
  ASSERT_LE(lines.size(), std::size(texts));
  for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k], texts[k]);
}

TEST_F(RootsTest, MultipleRealRootsAreFoundToTheirAttainableAccuracy) {
  struct Case {
    const char* name;
    int n;
    long double c[6];
    long double root;
    long double accuracy;  // about eps^(1/multiplicity)
  };
  const Case cases[] = {
      {"(s + 1)^2", 2, {1, 2, 1}, -1, 1e-9L},
      {"(s + 1)^3", 3, {1, 3, 3, 1}, -1, 1e-5L},
      {"(s - 1)^3", 3, {-1, 3, -3, 1}, 1, 1e-5L},
      {"(s + 1)^5", 5, {1, 5, 10, 10, 5, 1}, -1, 1e-3L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.log.clear();
    Find(c.n, c.c);
    Complex sum = 0;
    for (int i = 1; i <= c.n; ++i) {
      EXPECT_LT(std::abs(Root(i) - c.root), c.accuracy) << "index " << i << ": " << Root(i);
      sum += Root(i);
    }
    // The sum of the roots is -c[n-1] (the polynomials are monic), whatever the splitting.
    EXPECT_LT(std::abs(sum + c.c[c.n - 1]), 1e-8L);
    ExpectToleranceLines(platform.log);
  }
}

TEST_F(RootsTest, AStepThatCannotGetBelowTheToleranceRaisesItWithALogLine) {
  // Roots of size 1.4e6: a step is at least a rounding unit of the root, about 1e-13, so the
  // iteration cannot settle at 1e-14.
  const long double c[6] = {2e12L, 0, 1};
  Find(2, c);
  ASSERT_FALSE(platform.NewLogLines().empty());
  ExpectToleranceLines(platform.NewLogLines());
  EXPECT_NEAR(im[2], sqrtl(2e12L), 1e-12L);
  EXPECT_NEAR(im[1], -sqrtl(2e12L), 1e-12L);
}

TEST_F(RootsTest, TheToleranceGrowsAfterExactly51UnconvergedSteps) {
  // s^2 + b^2 from 1.1 + 1.1j: the first Newton step lands near -b^2/3.1, each later one
  // about halves the distance until the last few close in on j b, where P is exactly 0 and
  // so is the converged step. Each doubling of b adds one halving: b = 1e13 takes 49
  // unconverged steps, 2e13 takes 50 and 4e13 takes 51, and only the 51st raises the
  // tolerance. b^2 and the roots are exact.
  struct Case {
    long double b;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {1e13L, {}},
      {2e13L, {}},
      {4e13L, {"*  Tolerance increased to  1.0E-0013"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.b));
    platform.log.clear();
    const long double p[6] = {c.b * c.b, 0, 1};
    Find(2, p);
    EXPECT_EQ(platform.log, c.lines);
    EXPECT_EQ(Root(2), Complex(0, c.b));
    EXPECT_EQ(Root(1), Complex(0, -c.b));
  }
}

TEST_F(RootsTest, AFaultInTheIterationAbandonsTheCommandBeforeAnyRootIsStored) {
  struct Case {
    const char* name;
    long double c[6];
    const char* error;
  };
  // Roots near 1e2000: the first Newton step jumps to about 1e4000 and squaring it overflows.
  const Case cases[] = {
      {"overflow", {1e4000L, 0, 1}, "Floating point overflow."},
      {"overflow, negative", {-1e4000L, 0, 1}, "Floating point overflow."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.errors.clear();
    for (int i = 0; i < 7; ++i) re[i] = im[i] = kMarker;
    static const long double* coefficients;
    static long double(*out_re)[7];
    static long double(*out_im)[7];
    coefficients = c.c;
    out_re = &re;
    out_im = &im;
    EXPECT_FALSE(RunCommand([] {
      long double copy[6];
      std::copy(coefficients, coefficients + 6, copy);
      FindRoots(2, copy, *out_re, *out_im);
    }));
    EXPECT_EQ(platform.errors, std::vector<std::string>{c.error});
    for (int i = 0; i < 7; ++i) EXPECT_EQ(re[i], kMarker);
  }
}

TEST_F(RootsTest, RandomPolynomialsGiveSmallResidualsAndConjugatePairs) {
  std::mt19937_64 random(4242);
  std::uniform_real_distribution<double> coordinate(-3, 3);
  for (int trial = 0; trial < 400; ++trial) {
    const int n = 1 + trial % 5;
    // Roots: conjugate pairs and real ones, kept apart so that each is simple.
    std::vector<Complex> roots;
    while (static_cast<int>(roots.size()) < n) {
      Complex r(coordinate(random), 0);
      if (n - roots.size() >= 2 && trial % 2 == 0) r.imag(coordinate(random));
      bool apart = true;
      for (const Complex& other : roots)
        if (std::abs(other - r) < 0.3L || std::abs(other - std::conj(r)) < 0.3L) apart = false;
      if (std::abs(r.imag()) > 0 && std::abs(r.imag()) < 0.3L) apart = false;
      if (!apart) continue;
      roots.push_back(r);
      if (r.imag() != 0) roots.push_back(std::conj(r));
    }
    long double c[6] = {1};
    std::vector<Complex> poly{1};
    for (const Complex& r : roots) {
      std::vector<Complex> next(poly.size() + 1, 0);
      for (size_t k = 0; k < poly.size(); ++k) {
        next[k + 1] += poly[k];
        next[k] -= r * poly[k];
      }
      poly = next;
    }
    for (int k = 0; k <= n; ++k) c[k] = poly[k].real();
    SCOPED_TRACE(testing::Message() << "trial " << trial << " degree " << n);
    platform.log.clear();
    Find(n, c);
    for (int i = n; i >= 1; --i) {
      EXPECT_LT(Residual(n, c, Root(i)), 1e-15L) << "index " << i << ": " << Root(i);
    }
    // A complex root found by the iteration is followed by its conjugate at the next index,
    // the search for which starts exactly there.
    for (int i = n; i >= 2; --i) {
      if (std::abs(im[i]) <= 0.01L) continue;
      EXPECT_NEAR(re[i - 1], re[i], 1e-15L) << "index " << i;
      EXPECT_NEAR(im[i - 1], -im[i], 1e-15L) << "index " << i;
      --i;
    }
    for (const Complex& r : roots) {
      long double nearest = INFINITY;
      for (int i = 1; i <= n; ++i) nearest = std::min(nearest, std::abs(Root(i) - r));
      EXPECT_LT(nearest, 1e-14L) << "root " << r << " found";
    }
  }
}

}  // namespace
}  // namespace quibrex
