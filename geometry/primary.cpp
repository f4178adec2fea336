#include "geometry/primary.h"

#include <cmath>
#include <numbers>

#include "geometry/filament.h"

namespace quibrex::geometry {

namespace {

constexpr long double kTwoPi = 2 * std::numbers::pi_v<long double>;

}  // namespace

PrimaryStep StepOf(const PrimaryWinding& p) {
  switch (p.shape) {
    case PrimaryWinding::Shape::kFlat:
      return {p.pitch, 0};
    case PrimaryWinding::Shape::kHelix:
      return {0, p.pitch};
    case PrimaryWinding::Shape::kCone:
      break;
  }
  const long double angle = p.angle_deg * std::numbers::pi_v<long double> / 180;
  return {p.pitch * cosl(angle), p.pitch * sinl(angle)};
}

int PrimaryCircles(const PrimaryWinding& p, TurnCircle* circles) {
  const auto [dr, dz] = StepOf(p);
  const long double r0 = p.inner_diameter / 2;
  int count = 0;
  for (long double start = 0; start < p.tap && count < kMaxPrimaryCircles; ++start) {
    const long double weight = fminl(p.tap - start, 1);
    const long double middle = start + weight / 2;
    circles[count++] = {r0 + middle * dr, p.height + middle * dz, weight};
  }
  return count;
}

long double PrimaryInductance(const PrimaryWinding& p) {
  TurnCircle circles[kMaxPrimaryCircles];
  const int count = PrimaryCircles(p, circles);
  const int whole = count > 0 && circles[count - 1].weight < 1 ? count - 1 : count;
  const long double rho = p.conductor / 2;
  long double self = 0;
  long double mutual = 0;
  for (int i = 0; i < whole; ++i) {
    const TurnCircle& a = circles[i];
    self += LoopSelf(a.radius, rho, Current::kSurface);
    for (int j = i + 1; j < whole; ++j) {
      const TurnCircle& b = circles[j];
      mutual += CoaxialMutual(a.radius, b.radius, a.height - b.height);
    }
  }
  if (whole < count) {
    // The partial turn: its own arc, and the whole turns over its angles.
    const TurnCircle& part = circles[whole];
    const long double f = part.weight;
    self += LoopSelf(part.radius, rho, Current::kSurface) *
            ArcSelf(part.radius, kTwoPi * f, rho, Current::kSurface) /
            ArcSelf(part.radius, kTwoPi, rho, Current::kSurface);
    const auto [dr, dz] = StepOf(p);
    const long double back = (1 - f) / 2;
    for (int i = 0; i < whole; ++i) {
      const TurnCircle& b = circles[i];
      mutual += f * CoaxialMutual(part.radius, b.radius - back * dr,
                                  part.height - (b.height - back * dz));
    }
  }
  return self + 2 * mutual + StraightWireSelf(p.leads, rho, Current::kSurface);
}

}  // namespace quibrex::geometry
