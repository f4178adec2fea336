// Complex product and quotient, and the Gauss-Jordan solver: pivot rules, the singularity
// threshold, row exchange by reference, storage handling and residuals of random systems.
#include "analysis/gj.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "alloc_counter.h"
#include "app/command.h"
#include "app/fpu.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

using Complex = std::complex<long double>;

// Fixture for the solver, which works on global matrices GJRe and GJIm. Equations and unknowns are
// counted from 1, right-hand sides follow in columns n + 1 onwards, and after GJSolve those same
// columns hold the solutions. TearDown releases the storage even when a test stops early.
class GJTest : public HeadlessTest {
 protected:
  void TearDown() override {
    GJRelease();
    HeadlessTest::TearDown();
  }

  // Holds the system a x = b (n equations, one right-hand side) with threshold tol.
  static void Hold(const std::vector<std::vector<Complex>>& a, const std::vector<Complex>& b,
                   long double tol) {
    const int n = static_cast<int>(b.size());
    // GJInit has to come before any Put, since it allocates the rows. Calling Hold again is fine
    // because a second GJInit frees the earlier matrices.
    GJInit(n, 1);
    GJTol = tol;
    for (int r = 1; r <= n; ++r) {
      for (int c = 1; c <= n; ++c) Put(r, c, a[r - 1][c - 1]);
      Put(r, n + 1, b[r - 1]);
    }
  }
  static void Put(int r, int c, Complex v) {
    GJRe[r][c] = v.real();
    GJIm[r][c] = v.imag();
  }
  static Complex At(int r, int c) { return {GJRe[r][c], GJIm[r][c]}; }
};

TEST_F(GJTest, ProductAndQuotientOfTheWorkedExamples) {
  struct Case {
    bool divide;
    long double ar, ai, br, bi, re, im;
  };
  // The first two cases undo each other: (1 + 2j)(3 + 4j) = -5 + 10j, and dividing that by 3 + 4j
  // gives 1 + 2j again.
  const Case cases[] = {
      {false, 1, 2, 3, 4, -5, 10}, {true, -5, 10, 3, 4, 1, 2},  {true, 1, 0, 0, 2, 0, -0.5L},
      {false, 0, 1, 0, 1, -1, 0},  {true, 2, 0, 4, 0, 0.5L, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.ar << "," << c.ai << (c.divide ? " / " : " * ") << c.br << "," << c.bi);
    // The functions return the real part and leave the imaginary part in ImResult. The odd preset
    // makes sure that a value left from an earlier call cannot pass.
    ImResult = 12345;
    const long double re = c.divide ? CDiv(c.ar, c.ai, c.br, c.bi) : CMult(c.ar, c.ai, c.br, c.bi);
    EXPECT_EQ(re, c.re);
    EXPECT_EQ(ImResult, c.im);
  }
}

TEST_F(GJTest, QuotientByZeroIsTheInvalidOperationAndAbandonsTheCommand) {
  std::feclearexcept(FE_ALL_EXCEPT);
  // volatile keeps the compiler from working out the quotient in advance, so the division really
  // runs and raises its flag.
  volatile long double zero = 0;
  CDiv(1, 0, zero, zero);
  EXPECT_TRUE(std::fetestexcept(FE_INVALID));
  std::feclearexcept(FE_ALL_EXCEPT);

  EXPECT_FALSE(RunCommand([] {
    volatile long double z = 0;
    ImResult = checked(CDiv(1, 0, z, z));
  }));
  ASSERT_EQ(platform.errors.size(), 1u);
  EXPECT_EQ(platform.errors[0], "Invalid floating point operation.");
}

TEST_F(GJTest, OneEquation) {
  Hold({{2}}, {{4, 2}}, 0);
  // Row 0 belongs to no equation. The junk shows that GJSolve clears it in the right-hand-side
  // column.
  GJRe[0][2] = GJIm[0][2] = 99;
  ASSERT_TRUE(GJSolve());
  EXPECT_EQ(At(1, 2), Complex(2, 1));
  EXPECT_EQ(At(0, 2), Complex(0, 0));
}

TEST_F(GJTest, NoEquationsOnlyClearsRowZeroOfTheRightHandSides) {
  GJInit(0, 2);
  GJRe[0][1] = GJIm[0][1] = GJRe[0][2] = GJIm[0][2] = 7;
  GJRe[0][0] = 5;
  ASSERT_TRUE(GJSolve());
  EXPECT_EQ(At(0, 1), Complex(0, 0));
  EXPECT_EQ(At(0, 2), Complex(0, 0));
  EXPECT_EQ(GJRe[0][0], 5);
}

TEST_F(GJTest, PivotChoiceBySizeNotModulus) {
  struct Case {
    const char* name;
    // Size means |re| + |im|. The value 0.6 + 0.6j has size 1.2 but modulus 0.85, so it beats the
    // 1 in row 1 only by size. A tie, as with 0 + 1j, causes no exchange.
    Complex second_row;  // column 1 of row 2; row 1 holds 1
    bool exchanged;
  };
  const Case cases[] = {
      {"equal sizes keep the lower row", {0, 1}, false},
      {"larger size, smaller modulus", {0.6L, 0.6L}, true},
      {"smaller size", {0.5L, 0.4L}, false},
      {"negative parts count by magnitude", {-0.7L, -0.7L}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hold({{1, 2}, {c.second_row, 1}}, {{1, 0}, {2, 0}}, 0);
    // The row addresses are kept from before the solve, because an exchange swaps the row pointers
    // and does not move the numbers.
    long double* const row1 = GJRe[1];
    long double* const row2 = GJRe[2];
    long double* const im1 = GJIm[1];
    ASSERT_TRUE(GJSolve());
    EXPECT_EQ(GJRe[1] == row2 && GJRe[2] == row1, c.exchanged);
    EXPECT_EQ(GJIm[1] != im1, c.exchanged) << "both matrices exchange together";
    // The solution is the same either way.
    const Complex a21 = c.second_row;
    // Cramer's rule for the rows (1, 2) and (a21, 1) with right-hand sides 1 and 2, as a check
    // independent of the pivoting.
    const Complex det = Complex(1) * Complex(1) - Complex(2) * a21;
    const Complex x1 = (Complex(1) * Complex(1) - Complex(2) * Complex(2)) / det;
    const Complex x2 = (Complex(1) * Complex(2) - a21 * Complex(1)) / det;
    EXPECT_LT(std::abs(At(1, 3) - x1), 1e-17L);
    EXPECT_LT(std::abs(At(2, 3) - x2), 1e-17L);
  }
}

TEST_F(GJTest, PivotThresholdIsStrictOnTheModulus) {
  struct Case {
    Complex pivot;
    long double tol;
    bool solved;
  };
  // A pivot equal to the threshold is refused, so even a threshold of 0 rejects a zero pivot but
  // accepts 1e-300. The last case would pass by size, 1.4e-6, and fails because the threshold
  // looks at the modulus.
  const Case cases[] = {
      {{1e-6L, 0}, 1e-6L, false},     {{0, 1e-6L}, 1e-6L, false}, {{2e-6L, 0}, 1e-6L, true},
      {{0.9e-6L, 0}, 1e-6L, false},   {{0, 0}, 0, false},         {{1e-300L, 0}, 0, true},
      {{6e-7L, 8e-7L}, 1e-6L, false},  // modulus 1e-6 to rounding, size 1.4e-6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pivot " << c.pivot << " tol " << c.tol);
    Hold({{c.pivot}}, {{1, 0}}, c.tol);
    EXPECT_EQ(GJSolve(), c.solved);
  }
}

TEST_F(GJTest, AColumnOfZerosBelowTheDiagonalIsSingularWithoutThreshold) {
  // Row 2 is twice row 1. Step 1 pivots on the 2 and leaves one row all zeros, step 2 takes the
  // row with the 1, and step 3 finds only the zero.
  Hold({{1, 2, 3}, {2, 4, 6}, {0, 1, 1}}, {{1, 0}, {2, 0}, {3, 0}}, 0);
  EXPECT_FALSE(GJSolve());
  // Still held: only the release is meaningful now.
  EXPECT_TRUE(GJAllocated);
}

TEST_F(GJTest, SingularFailureHappensBeforeThePivotRowIsDivided) {
  // Step 1 pivots on row 1; it leaves column 2 zero in rows 2 and 3, so step 2 fails before
  // dividing row 2 by its zero pivot (which would raise the invalid flag and write NaNs).
  Hold({{1, 1, 1}, {1, 1, 1}, {1, 1, 2}}, {{1, 0}, {1, 0}, {2, 0}}, 0);
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_FALSE(GJSolve());
  EXPECT_FALSE(std::fetestexcept(FE_INVALID | FE_DIVBYZERO));
  // The right-hand sides 1 - 1 = 0 and 2 - 1 = 1 show that step 1 was carried out in full and that
  // step 2 changed nothing before it failed.
  EXPECT_EQ(At(2, 4), Complex(0, 0)) << "row 2 as step 1 left it";
  EXPECT_EQ(At(3, 4), Complex(1, 0));
}

TEST_F(GJTest, RandomSystemsSolveToSmallResiduals) {
  std::mt19937_64 random(20261221);
  std::uniform_real_distribution<double> part(-1, 1);
  for (int n = 1; n <= 6; ++n) {
    for (int trial = 0; trial < 20; ++trial) {
      const int m = 1 + trial % 3;
      std::vector<std::vector<Complex>> a(n, std::vector<Complex>(n));
      std::vector<std::vector<Complex>> b(n, std::vector<Complex>(m));
      for (auto& row : a)
        for (auto& v : row) v = {part(random), part(random)};
      for (auto& row : b)
        for (auto& v : row) v = {part(random), part(random)};
      GJInit(n, m);
      GJTol = 1e-6L;
      for (int r = 1; r <= n; ++r) {
        // The solver overwrites its matrices, so a and b stay as the originals that the residuals
        // are computed from.
        for (int c = 1; c <= n; ++c) Put(r, c, a[r - 1][c - 1]);
        for (int h = 1; h <= m; ++h) Put(r, n + h, b[r - 1][h - 1]);
      }
      ASSERT_TRUE(GJSolve());
      for (int h = 1; h <= m; ++h) {
        long double scale = 0;
        for (int r = 0; r < n; ++r) {
          Complex sum = 0;
          for (int c = 0; c < n; ++c) {
            sum += a[r][c] * At(c + 1, n + h);
            // Rounding error grows with the largest product in the sum, so the bound grows with
            // it. Otherwise a nearly singular random system with large solutions could fail
            // without a real error.
            scale = std::max(scale, std::abs(a[r][c] * At(c + 1, n + h)));
          }
          EXPECT_LT(std::abs(sum - b[r][h - 1]), 1e-16L * (1 + scale))
              << "n " << n << " trial " << trial << " row " << r + 1 << " rhs " << h;
        }
        EXPECT_EQ(At(0, n + h), Complex(0, 0));
      }
      GJRelease();
    }
  }
}

TEST_F(GJTest, RowsAreSeparateBlocksAndSecondInitFreesTheFirstWithItsOwnSizes) {
  std::vector<const void*> first;
  // The space is reserved before counting starts, so that growth of this vector does not show up
  // among the solver's allocations.
  first.reserve(10);
  alloc::Start();
  GJInit(3, 2);
  // Rows run from 0 to n, one more than there are equations. Their addresses must be noted now,
  // because the second GJInit replaces them.
  for (int r = 0; r <= 3; ++r) {
    first.push_back(GJRe[r]);
    first.push_back(GJIm[r]);
  }
  first.push_back(GJRe);
  first.push_back(GJIm);
  const size_t first_allocations = alloc::Allocations();
  GJInit(1, 1);
  alloc::Stop();

  // 2 tables of 4 references and 2 x 4 rows of 6 columns, then 2 tables of 2 and 2 x 2 rows.
  EXPECT_EQ(first_allocations, 10u);
  EXPECT_EQ(alloc::Allocations(), 16u);
  EXPECT_EQ(alloc::Releases(), 10u) << "the second init frees all of the first";
  size_t row_bytes = 0, table_bytes = 0;
  for (size_t k = 0; k < first_allocations; ++k) {
    const alloc::Event& event = alloc::EventAt(k);
    // Rows are recognised by their six columns: column 0, three unknowns and two right-hand sides.
    // Every other size is counted as a table.
    ASSERT_TRUE(event.allocation);
    (event.bytes == 6 * sizeof(long double) ? row_bytes : table_bytes) += 1;
  }
  EXPECT_EQ(row_bytes, 8u);
  EXPECT_EQ(table_bytes, 2u);
  // Events 10 to 19 must all be releases of blocks from the first set, in whatever order, and only
  // then may the new allocations follow.
  for (size_t k = first_allocations; k < first_allocations + 10; ++k) {
    const alloc::Event& event = alloc::EventAt(k);
    ASSERT_FALSE(event.allocation) << "frees come before the new allocations";
    EXPECT_NE(std::find(first.begin(), first.end(), event.block), first.end());
  }
  EXPECT_EQ(GJN, 1);
  EXPECT_EQ(GJCols, 2);
}

TEST_F(GJTest, ReleaseFreesEverythingAndKeepsTheSizes) {
  GJTol = 0.25L;
  alloc::Start();
  GJInit(4, 1);
  GJRelease();
  GJRelease();  // nothing held: nothing happens
  alloc::Stop();
  // Equal counts after two releases show that the second one freed nothing again.
  EXPECT_EQ(alloc::Allocations(), alloc::Releases());
  EXPECT_FALSE(GJAllocated);
  EXPECT_EQ(GJRe, nullptr);
  EXPECT_EQ(GJIm, nullptr);
  EXPECT_EQ(GJN, 4);
  EXPECT_EQ(GJCols, 5);
  EXPECT_EQ(GJTol, 0.25L) << "neither init nor release touches the threshold";
}

}  // namespace
}  // namespace quibrex
