#include "reference_circuit.h"

#include <quadmath.h>

#include <algorithm>
#include <cmath>

#include "app/parameters.h"

namespace quibrex::reference {

namespace {

using Quad = __float128;

// States balanced by energy: z = (sqrt(C1) VC1, sqrt(C2) VC2, sqrt(L1) IL1, sqrt(L2) IL2), so
// that every entry of the state matrix B is a frequency of the circuit.
struct Matrix {
  Quad a[4][4];
};

Matrix Product(const Matrix& x, const Matrix& y) {
  Matrix p{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      Quad sum = 0;
      for (int k = 0; k < 4; ++k) sum += x.a[r][k] * y.a[k][c];
      p.a[r][c] = sum;
    }
  return p;
}

Quad Norm(const Matrix& x) {
  Quad best = 0;
  for (int r = 0; r < 4; ++r) {
    Quad row = 0;
    for (int c = 0; c < 4; ++c) row += fabsq(x.a[r][c]);
    best = std::max(best, row);
  }
  return best;
}

struct Model {
  Matrix b{};     // dz/dt = B z
  Quad scale[4];  // z_k = scale_k * state_k
  Quad z0[4];
};

Model BuildModel(const Elements& e) {
  const Quad c1 = e.C1, l1 = e.L1, r1 = e.R1, c2 = e.C2, l2 = e.L2, r2 = e.R2, k = e.K12;
  const Quad m = k * sqrtq(l1 * l2);
  const Quad det = l1 * l2 - m * m;
  // d(i1, i2)/dt = inv([[l1, m], [m, l2]]) (v1 - r1 i1, v2 - r2 i2)
  const Quad g11 = l2 / det, g12 = -m / det, g22 = l1 / det;
  Quad a[4][4] = {};
  a[0][2] = -1 / c1;
  a[1][3] = -1 / c2;
  a[2][0] = g11;
  a[2][1] = g12;
  a[2][2] = -g11 * r1;
  a[2][3] = -g12 * r2;
  a[3][0] = g12;
  a[3][1] = g22;
  a[3][2] = -g12 * r1;
  a[3][3] = -g22 * r2;
  Model model;
  model.scale[0] = sqrtq(c1);
  model.scale[1] = sqrtq(c2);
  model.scale[2] = sqrtq(l1);
  model.scale[3] = sqrtq(l2);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) model.b.a[r][c] = model.scale[r] * a[r][c] / model.scale[c];
  model.z0[0] = model.scale[0] * Quad(e.Vc10);
  model.z0[1] = model.z0[2] = model.z0[3] = 0;
  return model;
}

// exp(B h) by its Taylor series, for ||B h|| <= 1/2.
Matrix Propagator(const Matrix& b, Quad h) {
  Matrix bh{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) bh.a[r][c] = b.a[r][c] * h;
  Matrix sum{};
  Matrix term{};
  for (int r = 0; r < 4; ++r) sum.a[r][r] = term.a[r][r] = 1;
  for (int n = 1; n < 80; ++n) {
    term = Product(term, bh);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) term.a[r][c] /= n;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) sum.a[r][c] += term.a[r][c];
    if (Norm(term) < Quad(1e-40L)) break;
  }
  return sum;
}

void Apply(const Matrix& p, Quad (&z)[4]) {
  Quad next[4];
  for (int r = 0; r < 4; ++r) {
    next[r] = 0;
    for (int c = 0; c < 4; ++c) next[r] += p.a[r][c] * z[c];
  }
  std::copy(next, next + 4, z);
}

// Number of equal steps that keep ||B h|| at or below 1/2 over a span.
long Steps(const Model& model, Quad span) {
  const Quad n = ceilq(fabsq(span) * Norm(model.b) * 2);
  return std::max(1L, static_cast<long>(n));
}

State ToState(const Model& model, Quad t, const Quad (&z)[4]) {
  return {static_cast<long double>(t), static_cast<long double>(z[0] / model.scale[0]),
          static_cast<long double>(z[1] / model.scale[1]),
          static_cast<long double>(z[2] / model.scale[2]),
          static_cast<long double>(z[3] / model.scale[3])};
}

// z at time t, quadruple precision.
void Advance(const Model& model, Quad t, Quad (&z)[4]) {
  std::copy(model.z0, model.z0 + 4, z);
  if (t == 0) return;
  const long steps = Steps(model, t);
  const Matrix p = Propagator(model.b, t / steps);
  for (long s = 0; s < steps; ++s) Apply(p, z);
}

}  // namespace

Elements DefaultElements() {
  return {1e-9L, 1e-3L, 0, 1e-11L, 0.1L, 0, 0.6L, 1};
}

Elements ParameterElements() {
  return {C1, L1, R1, C2, L2, R2, K12, Vc10};
}

Circuit::Circuit(const Elements& elements) : e_(elements) {}

State Circuit::At(long double t) const {
  const Model model = BuildModel(e_);
  Quad z[4];
  Advance(model, t, z);
  return ToState(model, t, z);
}

std::vector<State> Circuit::Trajectory(long double t_begin, long double t_end, int count) const {
  const Model model = BuildModel(e_);
  std::vector<State> states;
  states.reserve(count);
  Quad z[4];
  Advance(model, t_begin, z);
  const Quad spacing = (Quad(t_end) - Quad(t_begin)) / (count - 1);
  const long sub = Steps(model, spacing);
  const Matrix p = Propagator(model.b, spacing / sub);
  for (int n = 0; n < count; ++n) {
    if (n > 0)
      for (long s = 0; s < sub; ++s) Apply(p, z);
    states.push_back(ToState(model, Quad(t_begin) + spacing * n, z));
  }
  return states;
}

State Circuit::PeakOfVc2(long double t_begin, long double t_end, int grid) const {
  const std::vector<State> states = Trajectory(t_begin, t_end, grid);
  size_t best = 0;
  for (size_t n = 1; n < states.size(); ++n)
    if (fabsl(states[n].vc2) > fabsl(states[best].vc2)) best = n;
  if (best == 0 || best + 1 == states.size()) return states[best];
  // dVC2/dt = -IL2/C2: the peak lies where IL2 changes sign next to the best sample.
  long double lo = states[best - 1].t, hi = states[best + 1].t;
  long double il_lo = states[best - 1].il2;
  for (int n = 0; n < 200 && hi - lo > 0; ++n) {
    const long double mid = lo + (hi - lo) / 2;
    if (mid <= lo || mid >= hi) break;
    const State s = At(mid);
    if ((s.il2 > 0) == (il_lo > 0)) {
      lo = mid;
      il_lo = s.il2;
    } else {
      hi = mid;
    }
  }
  return At(lo + (hi - lo) / 2);
}

long double Circuit::Energy(const State& s) const {
  const long double m = e_.K12 * sqrtl(e_.L1 * e_.L2);
  return (e_.C1 * s.vc1 * s.vc1 + e_.C2 * s.vc2 * s.vc2 + e_.L1 * s.il1 * s.il1 +
          e_.L2 * s.il2 * s.il2) /
             2 +
         m * s.il1 * s.il2;
}

}  // namespace quibrex::reference
