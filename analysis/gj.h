// Complex arithmetic on separate real and imaginary parts, and the complex Gauss-Jordan solver.
//
// A complex value is always a pair of extended reals, real part first; CMult and CDiv return
// the real part of their result and leave the imaginary part in ImResult. The solver holds one
// system at a time in GJRe/GJIm: equation r in row r (1..GJN), the coefficient of unknown c in
// column c (1..GJN), right-hand side h in column GJN + h. Row 0 and column 0 carry no equation.
// Each thread has its own ImResult and system.
#pragma once

#include <cstdint>

namespace quibrex {

extern constinit thread_local long double ImResult;  // imaginary part of the last CMult or CDiv

extern constinit thread_local int32_t GJN;  // number of equations and of unknowns
extern constinit thread_local int32_t
    GJCols;  // GJN + number of right-hand sides: the last column in use
extern constinit thread_local long double**
    GJRe;  // row references 0..GJN, each row columns 0..GJCols (real parts)
extern constinit thread_local long double** GJIm;  // same shape, imaginary parts
extern constinit thread_local long double
    GJTol;  // pivot threshold on the modulus; 0 at start, set by the caller
extern constinit thread_local bool GJAllocated;  // the two matrices are held

// (ar + j ai)(br + j bi): returns ar*br - ai*bi, ImResult = ar*bi + ai*br.
inline long double CMult(long double ar, long double ai, long double br, long double bi) {
  ImResult = ar * bi + ai * br;
  return ar * br - ai * bi;
}

// (ar + j ai)/(br + j bi) through the conjugate product over br^2 + bi^2, without scaling;
// a zero divisor is the invalid operation 0/0.
inline long double CDiv(long double ar, long double ai, long double br, long double bi) {
  const long double d = br * br + bi * bi;
  const long double re = CMult(ar, ai, br, -bi);
  ImResult = ImResult / d;
  return re / d;
}

// Holds a new system of n equations with m right-hand sides (releasing a held one first, with
// its own sizes). The entries are not cleared. Always returns true; out of memory throws.
bool GJInit(int32_t n, int32_t m);

// Frees the held matrices, rows from GJN down to 0, then the row tables. GJN, GJCols kept.
void GJRelease();

// The solver's storage for one scope: holds a system of n equations with m right-hand sides
// (GJInit) and releases it (GJRelease) on every way out, a thrown fault or a failed
// allocation included.
class GJStorage {
 public:
  GJStorage(int32_t n, int32_t m);
  ~GJStorage() { GJRelease(); }
  GJStorage(const GJStorage&) = delete;
  GJStorage& operator=(const GJStorage&) = delete;
};

// Solves the held system in place by Gauss-Jordan elimination, pivoting on the largest
// |re| + |im| in the column (rows exchanged by reference). Afterwards unknown r for right-hand
// side h stands in row r, column GJN + h, and row 0 of those columns is 0. Returns false, the
// matrix partly reduced, when a pivot's modulus is not above GJTol.
bool GJSolve();

// GJSolve with the floating-point flags read after every operation, for replaying a solve that
// has faulted: the command ends at the first faulting operation.
bool GJSolveChecked();

// The row references of the held system, rows 1..GJN, in the order they stand.
struct GJRowOrder {
  long double* re[7];
  long double* im[7];
};
GJRowOrder GJRows();

// One more right-hand side for a system that GJSolve has reduced, its rows having stood in the
// order `before` when it started: column c (above GJN) holds the new right-hand side by
// equation, equation r in the row before.re[r], before.im[r]. Repeats on column c, operation for
// operation, the eliminations GJSolve performed on each of its own right-hand sides, so that
// unknown r stands in row r, column c, as GJSolve would leave it; the matrix columns must be as
// GJSolve left them. Returns false where GJSolve did.
bool GJSolveAgain(const GJRowOrder& before, int32_t c);

}  // namespace quibrex
