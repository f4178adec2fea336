#include "geometry/spiral_neumann.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace quibrex::geometry::testing {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMu0 = 1.25663706212e-6;

// Points closer than this along the path (radians) lie on the same stretch of conductor.
constexpr double kStretch = 1;

// Six-point Gauss-Legendre on [-1, 1].
constexpr double kNode[6] = {-0.9324695142031521, -0.6612093864662645, -0.2386191860831969,
                             0.2386191860831969,  0.6612093864662645,  0.9324695142031521};
constexpr double kWeight[6] = {0.1713244923791704, 0.3607615730481386, 0.4679139345726910,
                               0.4679139345726910, 0.3607615730481386, 0.1713244923791704};

// A point where the integrand peaks: at x, of angular width `width`.
struct Break {
  double x;
  double width;
};

// Integral of f over [breaks.front().x, breaks.back().x]: each interval split at its middle,
// each half graded from its end by u = width sinh(s), which makes a peak 1/sqrt(u^2 + width^2)
// at that end smooth in s, then Gauss-Legendre on panels of 0.4 in s.
template <typename F>
double GradedIntegral(std::vector<Break> breaks, F f) {
  std::sort(breaks.begin(), breaks.end(), [](const Break& a, const Break& b) { return a.x < b.x; });
  double sum = 0;
  auto half = [&](double from, double direction, double length, double width) {
    const double s_max = std::asinh(length / width);
    const int panels = std::max(1, static_cast<int>(std::ceil(s_max / 0.4)));
    const double h = s_max / panels;
    for (int p = 0; p < panels; ++p) {
      for (int i = 0; i < 6; ++i) {
        const double s = h * (p + 0.5 * (kNode[i] + 1));
        sum +=
            h / 2 * kWeight[i] * width * std::cosh(s) * f(from + direction * width * std::sinh(s));
      }
    }
  };
  for (size_t i = 0; i + 1 < breaks.size(); ++i) {
    const double length = (breaks[i + 1].x - breaks[i].x) / 2;
    if (length <= 0) continue;
    half(breaks[i].x, 1, length, breaks[i].width);
    half(breaks[i + 1].x, -1, length, breaks[i + 1].width);
  }
  return sum;
}

struct Point {
  double x, y, z;
};

}  // namespace

double SpiralNeumannInductance(const SpiralPath& path, double rho) {
  const double end = 2 * kPi * path.turns;
  const double rate_r = path.dr / (2 * kPi);
  const double rate_z = path.dz / (2 * kPi);
  // The unit normal to the generator in the (r, z) plane carries the second filament.
  const double generator = std::hypot(path.dr, path.dz);
  const double off_r = generator > 0 ? -rho / 2 * path.dz / generator : 0;
  const double off_z = generator > 0 ? rho / 2 * path.dr / generator : rho / 2;
  const double pitch = generator;
  auto point = [&](double t, double dr, double dz) {
    const double r = path.r0 + rate_r * t + dr;
    return Point{r * std::cos(t), r * std::sin(t), rate_z * t + dz};
  };
  auto tangent = [&](double t, double dr) {
    const double r = path.r0 + rate_r * t + dr;
    return Point{rate_r * std::cos(t) - r * std::sin(t), rate_r * std::sin(t) + r * std::cos(t),
                 rate_z};
  };
  // Peaks in the integrand where the two points are a whole number of turns apart along the
  // path (neighbouring turns at k pitches), and at the path's ends.
  auto peaks = [&](double around, double radius, bool ends_too) {
    std::vector<Break> breaks{{0, 0}, {end, 0}};
    for (int k = -static_cast<int>(path.turns) - 1; k <= static_cast<int>(path.turns) + 1; ++k) {
      const double width = std::hypot(k * pitch, rho) / radius;
      const double x = around + 2 * kPi * k;
      if (x > 0 && x < end) breaks.push_back({x, width});
      if (ends_too) {
        const double x_end = end - 2 * kPi * k;
        if (k >= 0 && x_end > 0 && x_end < end) breaks.push_back({x_end, width});
      }
    }
    for (Break& b : breaks) {
      if (b.width == 0) b.width = rho / radius;
    }
    return breaks;
  };
  // A path of no advance is one closed loop, all of it one stretch.
  const bool closed = generator == 0;
  const double integral = GradedIntegral(peaks(0, path.r0, true), [&](double t1) {
    const Point p1 = point(t1, -off_r, -off_z);
    const Point d1 = tangent(t1, -off_r);
    const Point c1 = point(t1, 0, 0);
    const Point e1 = tangent(t1, 0);
    const double radius = path.r0 + rate_r * t1;  // of the path's centre line
    std::vector<Break> breaks = peaks(t1, radius, false);
    for (const double x : {t1 - kStretch, t1 + kStretch}) {
      if (!closed && x > 0 && x < end) breaks.push_back({x, kStretch});
    }
    return GradedIntegral(breaks, [&](double t2) {
      const bool stretch = closed || std::abs(t1 - t2) <= kStretch;
      const Point& q1 = stretch ? p1 : c1;
      const Point& f1 = stretch ? d1 : e1;
      const Point p2 = stretch ? point(t2, off_r, off_z) : point(t2, 0, 0);
      const Point d2 = tangent(t2, stretch ? off_r : 0);
      const double dx = q1.x - p2.x, dy = q1.y - p2.y, dz = q1.z - p2.z;
      return (f1.x * d2.x + f1.y * d2.y + f1.z * d2.z) / std::sqrt(dx * dx + dy * dy + dz * dz);
    });
  });
  return kMu0 / (4 * kPi) * integral;
}

}  // namespace quibrex::geometry::testing
