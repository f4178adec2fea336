#include "analysis/expansion.h"

#include <cmath>
#include <numbers>
#include <string>

#include "analysis/checked_ops.h"
#include "analysis/circuit.h"
#include "analysis/gj.h"
#include "app/fpu.h"
#include "app/log.h"
#include "app/number_format.h"
#include "app/parameters.h"

namespace quibrex {

namespace {

constexpr long double kRadius = 1.1L;      // interpolation radius
constexpr long double kTolerance = 1e-6L;  // pole comparisons, sample clearance, pivot threshold

// The n sample points 1.1 (cos (r-1)2pi/n, sin (r-1)2pi/n), r = 1..n, for each term count
// n = 1..6, computed once on first use.
struct SamplePoints {
  bool ready;
  long double re[7];
  long double im[7];
};
constinit thread_local SamplePoints sample_points[7];

const SamplePoints& SamplesFor(int32_t n) {
  SamplePoints& points = sample_points[n];
  if (!points.ready) {
    const long double step = 2 * std::numbers::pi_v<long double> / n;
    for (int32_t r = 1; r <= n; ++r) {
      const long double angle = (r - 1) * step;
      points.re[r] = kRadius * cosl(angle);
      points.im[r] = kRadius * sinl(angle);
    }
    points.ready = true;
  }
  return points;
}

// Lays out the polynomial terms after the poles and sets TermCount.
void LayOutTerms(OutputChannel& out) {
  if (out.NumDegree >= DenDegree) {
    for (int32_t j = DenDegree + 1; j <= out.NumDegree + 1; ++j) {
      out.TermKind[j] = TermKind::Polynomial;
      out.Order[j] = j - DenDegree - 1;
    }
    out.TermCount = out.NumDegree + 1;
  } else {
    out.TermCount = DenDegree;
  }
}

// Kinds, multiplicity counters and conjugate partners of the pole terms 1..DenDegree.
void ClassifyPoles(OutputChannel& out) {
  for (int32_t j = 1; j <= DenDegree; ++j) {
    out.Order[j] = 1;
    out.Partner[j] = 0;
    out.TermKind[j] = fabsl(PoleIm[j]) < kTolerance ? TermKind::RealPole : TermKind::ComplexPole;
    for (int32_t k = 1; k < j; ++k) {
      const long double im_difference = fabsl(PoleIm[j] - PoleIm[k]);
      const long double re_difference = fabsl(PoleRe[j] - PoleRe[k]);
      const long double im_sum = fabsl(PoleIm[j] + PoleIm[k]);
      if (!std::isfinite(im_difference) || !std::isfinite(re_difference) ||
          !std::isfinite(im_sum)) {
        CheckFpu();  // an overflow, alone
      }
      if (im_difference < kTolerance && re_difference < kTolerance) ++out.Order[j];
      if (out.TermKind[j] == TermKind::ComplexPole && out.Partner[j] == 0 &&
          out.TermKind[k] == TermKind::ComplexPole && out.Partner[k] == 0 && im_sum < kTolerance &&
          re_difference < kTolerance) {
        out.TermKind[j] = TermKind::Conjugate;
        out.Partner[j] = k;
        out.Partner[k] = j;
      }
    }
  }
}

// Logs "* Please use another interpolation radius" and abandons.
[[noreturn]] void FailTooCloseToPole() {
  Log("* Please use another interpolation radius");
  throw CommandError("Please use another interpolation radius");
}

// Logs the singular-system lines and abandons.
[[noreturn]] void FailSingular() {
  Log("* Singular system of equations");
  Log("  Check parameters and normalization");
  throw CommandError("Singular system of equations");
}

// Columns 1..n of row r of the interpolation system at the sample point (sr, si): the basis
// functions of out's n terms, which depend on the poles alone. Returns false, the row
// unfinished, at a sample point within 1e-6 of a pole.
template <bool kChecked>
bool FillBasis(const OutputChannel& out, int32_t n, int32_t r, long double sr, long double si) {
  constexpr auto f = Op<kChecked>;
  for (int32_t c = 1; c <= n; ++c) {
    const bool polynomial = out.TermKind[c] == TermKind::Polynomial;
    const long double br = polynomial ? sr : f(sr - PoleRe[c]);
    const long double bi = polynomial ? si : f(si - PoleIm[c]);
    long double ar = 1;
    long double ai = 0;
    for (int32_t p = 1; p <= out.Order[c]; ++p) ar = Product<kChecked>(ar, ai, br, bi, ai);
    if (!polynomial) {
      if (f(fabsl(ar) + fabsl(ai)) < kTolerance) return false;
      ar = Quotient<kChecked>(1, 0, ar, ai, ai);
    }
    GJRe[r][c] = ar;
    GJIm[r][c] = ai;
  }
  return true;
}

// D at the sample point (sr, si), the product of its differences from the poles: the real part,
// the imaginary part into di.
template <bool kChecked>
long double DenominatorAt(long double sr, long double si, long double& di) {
  constexpr auto f = Op<kChecked>;
  long double dr = 1;
  di = 0;
  for (int32_t j = 1; j <= DenDegree; ++j) {
    dr = Product<kChecked>(dr, di, f(sr - PoleRe[j]), f(si - PoleIm[j]), di);
  }
  return dr;
}

// gain*N/D at the sample point (sr, si), N of degree `degree` with coefficients num, D being
// dr + j di, into re + j im.
template <bool kChecked>
void FillRightHandSide(const long double* num, int32_t degree, long double gain, long double sr,
                       long double si, long double dr, long double di, long double& re,
                       long double& im) {
  constexpr auto f = Op<kChecked>;
  long double nr = num[degree];
  long double ni = 0;
  for (int32_t g = degree - 1; g >= 0; --g) {
    nr = f(Product<kChecked>(nr, ni, sr, si, ni) + num[g]);
  }
  re = Quotient<kChecked>(f(gain * nr), f(gain * ni), dr, di, im);
}

// Gain*N/D of output out at the sample point (sr, si), D being dr + j di, into re + j im.
template <bool kChecked>
void FillRightHandSide(const OutputChannel& out, long double sr, long double si, long double dr,
                       long double di, long double& re, long double& im) {
  FillRightHandSide<kChecked>(out.Num, out.NumDegree, out.Gain, sr, si, dr, di, re, im);
}

// Row r of the interpolation system at the sample point (sr, si): the basis functions of the
// n terms, then Gain*N/D in column n + 1; D there into dr + j di. Returns false, the row
// unfinished, at a sample point within 1e-6 of a pole.
template <bool kChecked>
bool FillRow(const OutputChannel& out, int32_t r, long double sr, long double si, long double& dr,
             long double& di) {
  const int32_t n = out.TermCount;
  if (!FillBasis<kChecked>(out, n, r, sr, si)) return false;
  dr = DenominatorAt<kChecked>(sr, si, di);
  FillRightHandSide<kChecked>(out, sr, si, dr, di, GJRe[r][n + 1], GJIm[r][n + 1]);
  return true;
}

// Row r as FillRow<false> builds it; a row that raised a fault flag is built again operation
// by operation, ending the command at its first fault. Then a sample point too close to a pole
// abandons the command.
void BuildRow(const OutputChannel& out, int32_t r, long double sr, long double si) {
  long double dr, di;
  const bool clear = FillRow<false>(out, r, sr, si, dr, di);
  if (FaultFlagged()) EndWithFirstFault([&] { FillRow<true>(out, r, sr, si, dr, di); });
  if (!clear) FailTooCloseToPole();
}

// The system as set up, rows 1..n and columns 1..n + 1, for replaying a solve that faulted.
constinit thread_local long double saved_re[7][8];
constinit thread_local long double saved_im[7][8];

// The saved system solved again operation by operation, ending the command at its first fault.
void ReplaySolve(int32_t n) {
  for (int32_t r = 1; r <= n; ++r) {
    for (int32_t c = 1; c <= n + 1; ++c) {
      GJRe[r][c] = saved_re[r][c];
      GJIm[r][c] = saved_im[r][c];
    }
  }
  GJSolveChecked();
}

// Solves the system; a solve that raised a fault flag is replayed from the saved system
// operation by operation, ending the command at its first fault.
bool SolveSystem(int32_t n) {
  for (int32_t r = 1; r <= n; ++r) {
    for (int32_t c = 1; c <= n + 1; ++c) {
      saved_re[r][c] = GJRe[r][c];
      saved_im[r][c] = GJIm[r][c];
    }
  }
  const bool solved = GJSolve();
  if (!FaultFlagged()) return solved;
  EndWithFirstFault([&] { ReplaySolve(n); });
}

// The coefficients ResRe, ResIm of the TermCount terms, from the interpolation system. The
// solver's storage is held for this solve alone and released on every way out.
void SolveCoefficients(OutputChannel& out) {
  const int32_t n = out.TermCount;
  const GJStorage storage(n, 1);
  GJTol = kTolerance;
  const SamplePoints& points = SamplesFor(n);
  for (int32_t r = 1; r <= n; ++r) BuildRow(out, r, points.re[r], points.im[r]);
  if (!SolveSystem(n)) FailSingular();
  for (int32_t j = 1; j <= n; ++j) {
    out.ResRe[j] = GJRe[j][n + 1];
    out.ResIm[j] = GJIm[j][n + 1];
  }
}

// Suffix of a pole term's entry: the power of t and the exponential factor.
std::string PoleSuffix(int32_t order, long double pole_re) {
  std::string suffix;
  if (order == 2) suffix = "*t";
  if (order > 2) suffix = "*t^" + IntText(order - 1);
  if (fabsl(pole_re) > kTolerance) suffix += "*e^(" + RealText(pole_re, 7, 5) + "*t)";
  return suffix;
}

// Logs the time-domain components of the expanded output.
void ListComponents(const OutputChannel& out) {
  Log("The time response components are:");
  for (int32_t j = 1; j <= out.TermCount; ++j) {
    // Appended rather than "#" + IntText(j): GCC 12 warns falsely (-Wrestrict) on that form at -O3.
    std::string head = "#";
    head += IntText(j);
    head += ": ";
    switch (out.TermKind[j]) {
      case TermKind::RealPole:
        Log(head + RealText(out.ResRe[j], 7, 5) + PoleSuffix(out.Order[j], PoleRe[j]));
        break;
      case TermKind::ComplexPole: {
        const std::string w = RealText(PoleIm[j], 7, 5);
        Log(head + "(" + RealText(2 * out.ResRe[j], 7, 5) + "*cos(" + w + "*t)+\r\n     " +
            RealText(-2 * out.ResIm[j], 7, 5) + "*sin(" + w + "*t))" +
            PoleSuffix(out.Order[j], PoleRe[j]));
        break;
      }
      case TermKind::Polynomial:
        Log(head + RealText(out.ResRe[j], 7, 5) + "i" + std::string(out.Order[j], '\'') + "(t)");
        break;
      default:
        break;
    }
  }
  Log("with t multiplied by " + RealText(TimeScale, 12, 3));
}

// Rows 1..n of output out's system as FillRow<false> builds them, D at each sample point into
// dr, di, with one flag check for them all: when it shows a fault, the rows are built again
// from the first, operation by operation, ending the command at the first fault, as BuildRow
// ends it at the first row that faults. Then a sample point too close to a pole abandons.
void BuildRows(const OutputChannel& out, const SamplePoints& points, long double (&dr)[7],
               long double (&di)[7]) {
  const int32_t n = out.TermCount;
  int32_t last = 0;
  bool clear = true;
  while (clear && last < n) {
    ++last;
    clear = FillRow<false>(out, last, points.re[last], points.im[last], dr[last], di[last]);
  }
  if (FaultFlagged()) {
    EndWithFirstFault([&] {
      for (int32_t r = 1; r <= last; ++r) {
        FillRow<true>(out, r, points.re[r], points.im[r], dr[r], di[r]);
      }
    });
  }
  if (!clear) FailTooCloseToPole();
}

// Column n + 1 of output out's system, Gain*N/D at each sample point with D as the first
// output's rows found it, written by equation into `rows`. One flag check; a fault is replayed
// as BuildRows replays it, over whole rows.
void BuildRightHandSides(const OutputChannel& out, const SamplePoints& points,
                         const GJRowOrder& rows, const long double (&dr)[7],
                         const long double (&di)[7]) {
  const int32_t n = out.TermCount;
  for (int32_t r = 1; r <= n; ++r) {
    FillRightHandSide<false>(out, points.re[r], points.im[r], dr[r], di[r], rows.re[r][n + 1],
                             rows.im[r][n + 1]);
  }
  if (FaultFlagged()) {
    EndWithFirstFault([&] {
      long double d_re, d_im;
      for (int32_t r = 1; r <= n; ++r)
        FillRow<true>(out, r, points.re[r], points.im[r], d_re, d_im);
    });
  }
}

// Output out's system solved from the first output's reduction, its right-hand side standing
// by equation in `before` (GJSolveAgain); a solve that raised a fault flag is replayed as
// SolveSystem replays it, from the system as set up: the first output's matrix, the same for
// every output, and this output's right-hand side.
bool SolveAgain(int32_t n, const GJRowOrder& before) {
  for (int32_t r = 1; r <= n; ++r) {
    saved_re[r][n + 1] = before.re[r][n + 1];
    saved_im[r][n + 1] = before.im[r][n + 1];
  }
  const bool solved = GJSolveAgain(before, n + 1);
  if (!FaultFlagged()) return solved;
  EndWithFirstFault([&] { ReplaySolve(n); });
}

// The four expansions when no output has polynomial terms, so that all four systems have the
// same matrix: the basis functions at the same sample points, which depend on the poles alone.
// The first output builds and solves its system as ExpandOutput does; the others take its
// terms' layout, D at each sample point and its reduction of the matrix, form only their
// Gain*N/D column and solve for it by the same eliminations. So each output performs only
// operations that its own system performs, in the same order; those left out repeat the first
// output's operations on the same values and can raise no flag that these did not. Log lines,
// checks and replays come in the order of ExpandOutput(1) to ExpandOutput(4).
void ExpandSharingTheMatrix() {
  const int32_t n = DenDegree;
  const GJStorage storage(n, 1);
  GJTol = kTolerance;
  const SamplePoints& points = SamplesFor(n);
  long double dr[7], di[7];
  GJRowOrder before{};
  for (int32_t i = 1; i <= 4; ++i) {
    OutputChannel& out = Outputs[i];
    if (ListTerms) Log("Output " + std::string(out.Name) + ":");
    LayOutTerms(out);
    if (i == 1) {
      ClassifyPoles(out);
      BuildRows(out, points, dr, di);
      before = GJRows();
      if (!SolveSystem(n)) FailSingular();
    } else {
      for (int32_t j = 1; j <= n; ++j) {
        out.TermKind[j] = Outputs[1].TermKind[j];
        out.Order[j] = Outputs[1].Order[j];
        out.Partner[j] = Outputs[1].Partner[j];
      }
      BuildRightHandSides(out, points, before, dr, di);
      if (!SolveAgain(n, before)) FailSingular();
    }
    for (int32_t j = 1; j <= n; ++j) {
      out.ResRe[j] = GJRe[j][n + 1];
      out.ResIm[j] = GJIm[j][n + 1];
    }
    if (ListTerms) ListComponents(out);
  }
}

}  // namespace

void ExpandOutput(int32_t i) {
  OutputChannel& out = Outputs[i];
  if (ListTerms) Log("Output " + std::string(out.Name) + ":");
  LayOutTerms(out);
  ClassifyPoles(out);

  SolveCoefficients(out);
  if (ListTerms) ListComponents(out);
}

void ExpandOverPoles(const long double (*num)[4], int32_t count, long double (*res_re)[7],
                     long double (*res_im)[7]) {
  const OutputChannel& first = Outputs[1];
  const int32_t n = first.TermCount;
  const GJStorage storage(n, 1);
  GJTol = kTolerance;
  const SamplePoints& points = SamplesFor(n);
  long double dr[7], di[7];
  BuildRows(first, points, dr, di);
  const GJRowOrder before = GJRows();
  if (!SolveSystem(n)) FailSingular();
  for (int32_t k = 0; k < count; ++k) {
    for (int32_t r = 1; r <= n; ++r) {
      FillRightHandSide<false>(num[k], 3, 1, points.re[r], points.im[r], dr[r], di[r],
                               before.re[r][n + 1], before.im[r][n + 1]);
    }
    if (!GJSolveAgain(before, n + 1)) FailSingular();
    for (int32_t j = 1; j <= n; ++j) {
      res_re[k][j] = GJRe[j][n + 1];
      res_im[k][j] = GJIm[j][n + 1];
    }
  }
  CheckFpu();
}

void ExpandOutputs() {
  for (int32_t i = 1; i <= 4; ++i) {
    if (Outputs[i].NumDegree >= DenDegree) {
      for (int32_t k = 1; k <= 4; ++k) ExpandOutput(k);
      return;
    }
  }
  ExpandSharingTheMatrix();
}

}  // namespace quibrex
