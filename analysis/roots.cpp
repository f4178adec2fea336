#include "analysis/roots.h"

#include <cmath>

#include "analysis/gj.h"
#include "app/fpu.h"
#include "app/log.h"
#include "app/number_text.h"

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

// Divides w of degree deg by (s - (x + jy)) by synthetic division, dropping the remainder;
// returns the new degree.
int32_t Deflate(Poly& w, int32_t deg, long double x, long double y) {
  for (int32_t j = deg - 1; j >= 1; --j) {
    const long double re = CMult(x, y, w.re[j + 1], w.im[j + 1]);
    w.re[j] = w.re[j] + re;
    w.im[j] = w.im[j] + ImResult;
  }
  --deg;
  ShiftDown(w, deg);
  return deg;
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

// W(z) into (pr, pi) and W'(z) into (dr, di) by Horner's rule, deg >= 1.
void Evaluate(const Poly& w, int32_t deg, long double x, long double y, long double& pr,
              long double& pi, long double& dr, long double& di) {
  pr = w.re[deg];
  pi = w.im[deg];
  dr = pr;
  di = pi;
  for (int32_t k = deg - 1; k >= 0; --k) {
    const long double re = CMult(pr, pi, x, y);
    pi = ImResult + w.im[k];
    pr = re + w.re[k];
    if (k > 0) {
      const long double dre = CMult(dr, di, x, y);
      di = ImResult + pi;
      dr = dre + pr;
    }
  }
}

// Newton step (dx, dy) = P/D: the plain quotient when a part of D is exactly 0, else the form
// scaled by the parts of D.
void NewtonStep(long double pr, long double pi, long double dr, long double di, long double& dx,
                long double& dy) {
  if (dr == 0 || di == 0) {
    const long double q = dr * dr + di * di;
    dx = (pr * dr + pi * di) / q;
    dy = (pi * dr - pr * di) / q;
  } else {
    const long double q = dr / di + di / dr;
    dx = (pr / di + pi / dr) / q;
    dy = (pi / di - pr / dr) / q;
  }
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
      const long double q = -(w.re[1] * w.re[1] + w.im[1] * w.im[1]);
      x = (w.re[0] * w.re[1] + w.im[0] * w.im[1]) / q;
      y = (w.im[0] * w.re[1] - w.re[0] * w.im[1]) / q;
      StoreRoot(re, im, deg, m, x, y);
      return;
    }
    long double pr, pi, dr, di, dx, dy;
    Evaluate(w, deg, x, y, pr, pi, dr, di);
    NewtonStep(pr, pi, dr, di, dx, dy);
    // A fault anywhere in this step shows in the step itself.
    if (!std::isfinite(dx) || !std::isfinite(dy)) CheckFpu();
    if (fabsl(dr) + fabsl(di) < value_threshold && fabsl(pr) + fabsl(pi) < value_threshold) {
      if (m == 0) saved = w;
      deg = Differentiate(w, deg);
      ++m;
      continue;
    }
    x = x - dx;
    y = y - dy;
    if (!(fabsl(dx) + fabsl(dy) < step_tolerance)) {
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
    for (int32_t t = 0; t <= m; ++t) deg = Deflate(w, deg, x, y);
    y = fabsl(y) <= 0.01L ? 0.1L : -y;
    if (m > 0) x = x - 0.01L;
    m = 0;
    unconverged = 0;
  }
}

}  // namespace quibrex
