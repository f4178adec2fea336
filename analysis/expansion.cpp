#include "analysis/expansion.h"

#include <cmath>
#include <numbers>
#include <string>

#include "analysis/checked_ops.h"
#include "analysis/circuit.h"
#include "analysis/gj.h"
#include "app/fpu.h"
#include "app/log.h"
#include "app/number_text.h"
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
SamplePoints sample_points[7];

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

// Row r of the interpolation system at the sample point (sr, si): the basis functions of the
// n terms, then Gain*N/D in column n + 1. Returns false, the row unfinished, at a sample point
// within 1e-6 of a pole.
template <bool kChecked>
bool FillRow(const OutputChannel& out, int32_t r, long double sr, long double si) {
  constexpr auto f = Op<kChecked>;
  const int32_t n = out.TermCount;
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
  long double dr = 1;
  long double di = 0;
  for (int32_t j = 1; j <= DenDegree; ++j) {
    dr = Product<kChecked>(dr, di, f(sr - PoleRe[j]), f(si - PoleIm[j]), di);
  }
  long double nr = out.Num[out.NumDegree];
  long double ni = 0;
  for (int32_t g = out.NumDegree - 1; g >= 0; --g) {
    nr = f(Product<kChecked>(nr, ni, sr, si, ni) + out.Num[g]);
  }
  GJRe[r][n + 1] = Quotient<kChecked>(f(out.Gain * nr), f(out.Gain * ni), dr, di, GJIm[r][n + 1]);
  return true;
}

// Row r as FillRow<false> builds it; a row that raised a fault flag is built again operation
// by operation, ending the command at its first fault. Then a sample point too close to a pole
// abandons the command.
void BuildRow(const OutputChannel& out, int32_t r, long double sr, long double si) {
  const bool clear = FillRow<false>(out, r, sr, si);
  if (FaultFlagged()) EndWithFirstFault([&] { FillRow<true>(out, r, sr, si); });
  if (!clear) FailTooCloseToPole();
}

// The system as set up, rows 1..n and columns 1..n + 1, for replaying a solve that faulted.
long double saved_re[7][8];
long double saved_im[7][8];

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
  EndWithFirstFault([&] {
    for (int32_t r = 1; r <= n; ++r) {
      for (int32_t c = 1; c <= n + 1; ++c) {
        GJRe[r][c] = saved_re[r][c];
        GJIm[r][c] = saved_im[r][c];
      }
    }
    GJSolveChecked();
  });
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

}  // namespace

void ExpandOutput(int32_t i) {
  OutputChannel& out = Outputs[i];
  if (ListTerms) Log("Output " + std::string(out.Name) + ":");
  LayOutTerms(out);
  ClassifyPoles(out);

  SolveCoefficients(out);
  if (ListTerms) ListComponents(out);
}

}  // namespace quibrex
