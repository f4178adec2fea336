#include "analysis/gj.h"

#include <cmath>
#include <utility>

#include "analysis/checked_ops.h"

namespace quibrex {

constinit thread_local long double ImResult;
constinit thread_local int32_t GJN, GJCols;
constinit thread_local long double** GJRe;
constinit thread_local long double** GJIm;
constinit thread_local long double GJTol;
constinit thread_local bool GJAllocated;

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

// Column k of pivot step i over the rows in the order `re`, `im` hold them (rows 1..GJN, the
// pivot a + jb with d = a^2 + b^2 in row i): divides row i's entry by the pivot and
// eliminates it from the other rows. False when the pivot is too small.
template <bool kChecked>
bool EliminateEntry(long double* const* re, long double* const* im, int32_t i, int32_t k,
                    long double a, long double b, long double d) {
  constexpr auto f = Op<kChecked>;
  if (!(d > f(GJTol * GJTol))) return false;
  const long double entry_re = re[i][k];
  const long double entry_im = im[i][k];
  re[i][k] = f(f(f(entry_re * a) + f(entry_im * b)) / d);
  im[i][k] = f(f(f(entry_im * a) - f(entry_re * b)) / d);
  for (int32_t l = 1; l <= GJN; ++l) {
    if (l == i) continue;
    long double product_im;
    const long double product =
        Product<kChecked>(re[l][i], im[l][i], re[i][k], im[i][k], product_im);
    re[l][k] = f(re[l][k] - product);
    im[l][k] = f(im[l][k] - product_im);
  }
  return true;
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
    if (!EliminateEntry<kChecked>(GJRe, GJIm, i, k, a, b, d)) return false;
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

GJRowOrder GJRows() {
  GJRowOrder rows{};
  for (int32_t r = 1; r <= GJN; ++r) {
    rows.re[r] = GJRe[r];
    rows.im[r] = GJIm[r];
  }
  return rows;
}

bool GJSolveAgain(const GJRowOrder& before, int32_t c) {
  // The rows in the order of each pivot step: GJSolve exchanged the row that stands in row i
  // now into row i at step i, and no row above i moved afterwards.
  GJRowOrder step = before;
  for (int32_t i = 1; i <= GJN; ++i) {
    int32_t p = i;
    while (p < GJN && step.re[p] != GJRe[i]) ++p;
    std::swap(step.re[i], step.re[p]);
    std::swap(step.im[i], step.im[p]);
    const long double a = step.re[i][i];
    const long double b = step.im[i][i];
    const long double d = a * a + b * b;
    if (!EliminateEntry<false>(step.re, step.im, i, c, a, b, d)) return false;
  }
  GJRe[0][c] = 0;
  GJIm[0][c] = 0;
  return true;
}

}  // namespace quibrex
