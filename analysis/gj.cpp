#include "analysis/gj.h"

#include <cmath>
#include <utility>

#include "analysis/checked_ops.h"

namespace quibrex {

long double ImResult;
int32_t GJN, GJCols;
long double** GJRe;
long double** GJIm;
long double GJTol;
bool GJAllocated;

namespace {

// One matrix: a table of row references 0..rows, each row a block of columns 0..cols.
// The table starts empty so that a failed allocation can still be released row by row.
long double** NewMatrix(int32_t rows) {
  return new long double*[rows + 1]();
}

void FillRows(long double** matrix, int32_t rows, int32_t cols) {
  for (int32_t r = 0; r <= rows; ++r) matrix[r] = new long double[cols + 1];
}

void FreeMatrix(long double**& matrix, int32_t rows) {
  if (matrix == nullptr) return;
  for (int32_t r = rows; r >= 0; --r) delete[] matrix[r];
  delete[] matrix;
  matrix = nullptr;
}

}  // namespace

bool GJInit(int32_t n, int32_t m) {
  if (GJAllocated) GJRelease();
  GJN = n;
  GJCols = n + m;
  GJRe = NewMatrix(n);
  GJAllocated = true;
  FillRows(GJRe, n, GJCols);
  GJIm = NewMatrix(n);
  FillRows(GJIm, n, GJCols);
  return true;
}

void GJRelease() {
  if (!GJAllocated) return;
  FreeMatrix(GJRe, GJN);
  FreeMatrix(GJIm, GJN);
  GJAllocated = false;
}

GJStorage::GJStorage(int32_t n, int32_t m) {
  try {
    GJInit(n, m);
  } catch (...) {
    GJRelease();  // the rows allocated before the failure; the destructor will not run
    throw;
  }
}

namespace {

// Row i..GJN of column i with the largest |re| + |im|; the lowest such row on ties, row i when
// the column is zero there.
template <bool kChecked>
int32_t PivotRow(int32_t i) {
  int32_t pivot = i;
  long double best = 0;
  for (int32_t r = i; r <= GJN; ++r) {
    const long double size = Op<kChecked>(fabsl(GJRe[r][i]) + fabsl(GJIm[r][i]));
    if (size > best) {
      best = size;
      pivot = r;
    }
  }
  return pivot;
}

// Pivot step i: divides row i by its pivot and eliminates column i from the other rows, column
// by column from the last one down to i + 1. False when the pivot is too small.
template <bool kChecked>
bool EliminateColumn(int32_t i) {
  constexpr auto f = Op<kChecked>;
  const int32_t p = PivotRow<kChecked>(i);
  if (p != i) {
    std::swap(GJRe[i], GJRe[p]);
    std::swap(GJIm[i], GJIm[p]);
  }
  const long double a = GJRe[i][i];
  const long double b = GJIm[i][i];
  const long double d = f(f(a * a) + f(b * b));
  for (int32_t k = GJCols; k >= i + 1; --k) {
    if (!(d > f(GJTol * GJTol))) return false;
    const long double re = GJRe[i][k];
    const long double im = GJIm[i][k];
    GJRe[i][k] = f(f(f(re * a) + f(im * b)) / d);
    GJIm[i][k] = f(f(f(im * a) - f(re * b)) / d);
    for (int32_t l = 1; l <= GJN; ++l) {
      if (l == i) continue;
      long double product_im;
      const long double product =
          Product<kChecked>(GJRe[l][i], GJIm[l][i], GJRe[i][k], GJIm[i][k], product_im);
      GJRe[l][k] = f(GJRe[l][k] - product);
      GJIm[l][k] = f(GJIm[l][k] - product_im);
    }
  }
  return true;
}

template <bool kChecked>
bool Solve() {
  for (int32_t i = 1; i <= GJN; ++i) {
    if (!EliminateColumn<kChecked>(i)) return false;
  }
  for (int32_t s = GJN + 1; s <= GJCols; ++s) {
    GJRe[0][s] = 0;
    GJIm[0][s] = 0;
  }
  return true;
}

}  // namespace

bool GJSolve() {
  return Solve<false>();
}

bool GJSolveChecked() {
  return Solve<true>();
}

}  // namespace quibrex
