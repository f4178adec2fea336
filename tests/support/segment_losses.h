// What R1 and R2 take from a piecewise response up to an instant, for the tests' energy
// balances: the squares of the segments' currents integrated by 16-point Gauss-Legendre on
// pieces no longer than a given one within each segment, where the response is smooth.
#pragma once

#include <algorithm>
#include <cmath>

#include "analysis/spark_gap.h"

namespace quibrex::testing {

struct ResistorLosses {
  long double r1 = 0, r2 = 0;  // J
};

// R1 IL1^2 and R2 IL2^2 integrated from 0 to t_end (s) over the segments found, on pieces of at
// most `piece` seconds.
inline ResistorLosses LossesUpTo(long double t_end, long double piece, long double r1,
                                 long double r2) {
  static constexpr long double kX[8] = {
      0.0950125098376374L, 0.2816035507792589L, 0.4580167776572274L, 0.6178762444026438L,
      0.7554044083550030L, 0.8656312023878318L, 0.9445750230732326L, 0.9894009349916499L};
  static constexpr long double kW[8] = {
      0.1894506104550685L, 0.1826034150449236L, 0.1691565193950025L, 0.1495959888165767L,
      0.1246289712555339L, 0.0951585116824928L, 0.0622535239386479L, 0.0271524594117541L};
  ResistorLosses losses;
  for (int32_t k = 1; k <= GapSegmentCount && GapSegments[k].T0 < t_end; ++k) {
    const long double from = GapSegments[k].T0;
    const long double to = k < GapSegmentCount ? std::min(GapSegments[k + 1].T0, t_end) : t_end;
    const int pieces = std::max(1, static_cast<int>(ceill((to - from) / piece)));
    const long double h = (to - from) / pieces;
    for (int p = 0; p < pieces; ++p) {
      const long double mid = from + (p + 0.5L) * h;
      for (int g = 0; g < 8; ++g) {
        for (const long double sign : {-1.0L, 1.0L}) {
          long double v[5];
          GapStateIn(k, mid + sign * kX[g] * h / 2, v);
          losses.r1 += kW[g] * h / 2 * r1 * v[3] * v[3];
          losses.r2 += kW[g] * h / 2 * r2 * v[4] * v[4];
        }
      }
    }
  }
  return losses;
}

}  // namespace quibrex::testing
