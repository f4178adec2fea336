// The modes the quadruple-precision references integrate: the coupled circuit's state equations
// in states balanced by energy, with the primary closed through a constant source or open. For
// the switched references (switched_reference.h, driven_reference.h); nothing here uses the
// analysis code.
#pragma once

#include <quadmath.h>

#include <algorithm>

#include "reference_circuit.h"

namespace quibrex::reference::modes {

using Quad = __float128;

// States balanced by energy, z = (sqrt(C1) VC1, sqrt(C2) VC2, sqrt(L1) IL1, sqrt(L2) IL2), so
// that every entry of the state matrix is a frequency; dz/dt = B z + d in one mode.
struct Mode {
  Quad b[4][4] = {};
  Quad d[4] = {};
};

struct Balance {
  Quad s[4];  // z_k = s_k state_k
  Quad mutual;
};

inline Balance BalanceOf(const Elements& e) {
  return {{sqrtq(Quad(e.C1)), sqrtq(Quad(e.C2)), sqrtq(Quad(e.L1)), sqrtq(Quad(e.L2))},
          Quad(e.K12) * sqrtq(Quad(e.L1) * Quad(e.L2))};
}

// The primary loop closed through the source u.
inline Mode Closed(const Elements& e, const Balance& bal, Quad u) {
  const Quad l1 = e.L1, l2 = e.L2, c1 = e.C1, c2 = e.C2, r1 = e.R1, r2 = e.R2, m = bal.mutual;
  const Quad det = l1 * l2 - m * m;
  const Quad g11 = l2 / det, g12 = -m / det, g22 = l1 / det;
  const Quad a[4][4] = {{0, 0, -1 / c1, 0},
                        {0, 0, 0, -1 / c2},
                        {g11, g12, -g11 * r1, -g12 * r2},
                        {g12, g22, -g12 * r1, -g22 * r2}};
  const Quad f[4] = {0, 0, g11 * u, g12 * u};
  Mode mode;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) mode.b[r][c] = bal.s[r] * a[r][c] / bal.s[c];
    mode.d[r] = bal.s[r] * f[r];
  }
  return mode;
}

// The primary open: IL1 0, C1 held, the secondary alone.
inline Mode Open(const Elements& e) {
  const Quad w = 1 / sqrtq(Quad(e.L2) * Quad(e.C2));
  Mode mode;
  mode.b[1][3] = -w;
  mode.b[3][1] = w;
  mode.b[3][3] = -Quad(e.R2) / Quad(e.L2);
  return mode;
}

inline Quad RowNorm(const Mode& m) {
  Quad best = 0;
  for (int r = 0; r < 4; ++r) {
    Quad row = 0;
    for (int c = 0; c < 4; ++c) row += fabsq(m.b[r][c]);
    best = std::max(best, row);
  }
  return best;
}

// The point of [lo, hi] where pred turns from true to false, by bisection to the type's limit.
template <class P>
Quad Bisect(P pred, Quad lo, Quad hi) {
  for (int n = 0; n < 200; ++n) {
    const Quad mid = lo + (hi - lo) / 2;
    if (!(mid > lo && mid < hi)) break;
    if (pred(mid)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return hi;
}

}  // namespace quibrex::reference::modes
