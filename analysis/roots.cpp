#include "analysis/roots.h"

#include <cmath>
#include <initializer_list>

#include "analysis/checked_ops.h"
#include "analysis/gj.h"
#include "app/fpu.h"
#include "app/log.h"
#include "app/number_format.h"

namespace quibrex {

namespace {

// The working polynomial of one FindRoots call: complex coefficients 0..5, lowest power first.
struct Poly {
  long double re[6];
  long double im[6];
};

// Drops coefficient 0 and moves the others down one place: w[k] := w[k + 1], k = 0..deg.
void ShiftDown(Poly& w, int32_t deg) {
  for (int32_t k = 0; k <= deg; ++k) {
    w.re[k] = w.re[k + 1];
    w.im[k] = w.im[k + 1];
  }
}

// Replaces w of degree deg by w'/deg (a monic w stays monic); returns the new degree.
int32_t Differentiate(Poly& w, int32_t deg) {
  const long double n = deg;
  for (int32_t k = 1; k <= deg; ++k) {
    const long double factor = k;
    w.re[k - 1] = factor * w.re[k] / n;
    w.im[k - 1] = factor * w.im[k] / n;
  }
  return deg - 1;
}

// Divides w of degree deg by (s - (x + jy)) by synthetic division, dropping the remainder;
// returns the new degree.
template <bool kChecked>
int32_t Deflate(Poly& w, int32_t deg, long double x, long double y) {
  for (int32_t j = deg - 1; j >= 1; --j) {
    long double im;
    const long double re = Product<kChecked>(x, y, w.re[j + 1], w.im[j + 1], im);
    w.re[j] = Op<kChecked>(w.re[j] + re);
    w.im[j] = Op<kChecked>(w.im[j] + im);
  }
  --deg;
  ShiftDown(w, deg);
  return deg;
}

// The root -w[0]/w[1] of the linear w into (x, y).
template <bool kChecked>
void SolveLinear(const Poly& w, long double& x, long double& y) {
  constexpr auto f = Op<kChecked>;
  const long double q = f(-f(f(w.re[1] * w.re[1]) + f(w.im[1] * w.im[1])));
  x = f(f(f(w.re[0] * w.re[1]) + f(w.im[0] * w.im[1])) / q);
  y = f(f(f(w.im[0] * w.re[1]) - f(w.re[0] * w.im[1])) / q);
}

// W(z) into (pr, pi) and W'(z) into (dr, di) by Horner's rule, deg >= 1.
template <bool kChecked>
void Evaluate(const Poly& w, int32_t deg, long double x, long double y, long double& pr,
              long double& pi, long double& dr, long double& di) {
  pr = w.re[deg];
  pi = w.im[deg];
  dr = pr;
  di = pi;
  for (int32_t k = deg - 1; k >= 0; --k) {
    long double im;
    const long double re = Product<kChecked>(pr, pi, x, y, im);
    pi = Op<kChecked>(im + w.im[k]);
    pr = Op<kChecked>(re + w.re[k]);
    if (k > 0) {
      const long double dre = Product<kChecked>(dr, di, x, y, im);
      di = Op<kChecked>(im + pi);
      dr = Op<kChecked>(dre + pr);
    }
  }
}

// Newton step (dx, dy) = P/D: the plain quotient when a part of D is exactly 0, else the form
// scaled by the parts of D.
template <bool kChecked>
void NewtonStep(long double pr, long double pi, long double dr, long double di, long double& dx,
                long double& dy, long double& q) {
  constexpr auto f = Op<kChecked>;
  if (dr == 0 || di == 0) {
    q = f(f(dr * dr) + f(di * di));
    dx = f(f(f(pr * dr) + f(pi * di)) / q);
    dy = f(f(f(pi * dr) - f(pr * di)) / q);
  } else {
    q = f(f(dr / di) + f(di / dr));
    dx = f(f(f(pr / di) + f(pi / dr)) / q);
    dy = f(f(f(pi / di) - f(pr / dr)) / q);
  }
}

// True when none of the values is an infinity or a NaN.
bool AllFinite(std::initializer_list<long double> values) {
  for (long double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// P, D and the Newton step at z = x + jy.
void Step(const Poly& w, int32_t deg, long double x, long double y, long double& pr,
          long double& pi, long double& dr, long double& di, long double& dx, long double& dy) {
  long double q;
  Evaluate<false>(w, deg, x, y, pr, pi, dr, di);
  NewtonStep<false>(pr, pi, dr, di, dx, dy, q);
  if (AllFinite({pr, pi, dr, di, q, dx, dy})) return;
  EndWithFirstFault([&] {
    Evaluate<true>(w, deg, x, y, pr, pi, dr, di);
    NewtonStep<true>(pr, pi, dr, di, dx, dy, q);
  });
}

// Abandons the command when a coefficient of w is not finite after a replacement by the
// derivative (whose operations are independent, so the one fault shows alone).
void CheckCoefficients(const Poly& w, int32_t deg) {
  for (int32_t k = 0; k <= deg; ++k) {
    if (!std::isfinite(w.re[k]) || !std::isfinite(w.im[k])) CheckFpu();
  }
}

// Divides w by (s - z) count times, returns the new degree.
int32_t DeflateTimes(Poly& w, int32_t deg, int32_t count, long double x, long double y) {
  const Poly before = w;
  const int32_t deg_before = deg;
  for (int32_t t = 0; t < count; ++t) deg = Deflate<false>(w, deg, x, y);
  bool finite = true;
  for (int32_t k = 0; k <= deg; ++k) finite = finite && AllFinite({w.re[k], w.im[k]});
  if (finite) return deg;
  EndWithFirstFault([&] {
    w = before;
    deg = deg_before;
    for (int32_t t = 0; t < count; ++t) deg = Deflate<true>(w, deg, x, y);
  });
}

// Stores the root x + jy at indices deg + m down to deg, once the flags show no fault.
void StoreRoot(long double (&re)[7], long double (&im)[7], int32_t deg, int32_t m, long double x,
               long double y) {
  CheckFpu();
  for (int32_t i = deg + m; i >= deg; --i) {
    re[i] = x;
    im[i] = y;
  }
}

}  // namespace

void FindRoots(int32_t n, const long double (&c)[6], long double (&re)[7], long double (&im)[7]) {
  if (n == 0) {
    Log("No finite roots");
    return;
  }
  Poly w{};
  for (int32_t k = 0; k <= n; ++k) w.re[k] = c[k];
  Poly saved = w;
  int32_t deg = n;
  long double x = 1.1L;
  long double y = 1.1L;
  long double step_tolerance = 1e-14L;
  const long double value_threshold = 1e-14L;
  int32_t m = 0;
  int32_t unconverged = 0;

  while (deg > 1 && w.re[0] == 0) {
    re[deg] = 0;
    im[deg] = 0;
    --deg;
    ShiftDown(w, deg);
  }
  for (;;) {
    if (deg <= 1) {
      SolveLinear<false>(w, x, y);
      if (!AllFinite({x, y})) EndWithFirstFault([&] { SolveLinear<true>(w, x, y); });
      StoreRoot(re, im, deg, m, x, y);
      return;
    }
    long double pr, pi, dr, di, dx, dy;
    Step(w, deg, x, y, pr, pi, dr, di, dx, dy);
    const long double d_size = fabsl(dr) + fabsl(di);
    const long double p_size = fabsl(pr) + fabsl(pi);
    if (!AllFinite({d_size, p_size})) CheckFpu();  // an overflow, alone
    if (d_size < value_threshold && p_size < value_threshold) {
      if (m == 0) saved = w;
      deg = Differentiate(w, deg);
      CheckCoefficients(w, deg);
      ++m;
      continue;
    }
    x = x - dx;
    y = y - dy;
    const long double step_size = fabsl(dx) + fabsl(dy);
    if (!AllFinite({x, y, step_size})) CheckFpu();  // an overflow, alone
    if (!(step_size < step_tolerance)) {
      if (++unconverged == 51) {
        step_tolerance = step_tolerance * 10;
        Log("*  Tolerance increased to " + RealText(step_tolerance, 10, -1));
        unconverged = 0;
      }
      continue;
    }
    StoreRoot(re, im, deg, m, x, y);
    if (m > 0) {
      w = saved;
      deg += m;
    }
    deg = DeflateTimes(w, deg, m + 1, x, y);
    y = fabsl(y) <= 0.01L ? 0.1L : -y;
    if (m > 0) x = x - 0.01L;
    m = 0;
    unconverged = 0;
  }
}

}  // namespace quibrex
