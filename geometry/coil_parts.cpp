#include "geometry/coil_parts.h"

#include <algorithm>
#include <cmath>

#include "geometry/primary.h"

namespace quibrex::geometry {

namespace {

struct Point {
  long double r, z;
};

long double Distance(Point a, Point b) {
  return hypotl(a.r - b.r, a.z - b.z);
}

// The distance from p to the segment from a to b.
long double ToSegment(Point p, Point a, Point b) {
  const long double dr = b.r - a.r, dz = b.z - a.z;
  const long double length2 = dr * dr + dz * dz;
  long double t = length2 > 0 ? ((p.r - a.r) * dr + (p.z - a.z) * dz) / length2 : 0;
  t = std::clamp(t, 0.0L, 1.0L);
  return Distance(p, {a.r + t * dr, a.z + t * dz});
}

// The distance from p to the box [0, outer] x [bottom, top], 0 inside it.
long double ToBox(Point p, const PartBox& box) {
  const long double dr = std::max({-p.r, 0.0L, p.r - box.outer});
  const long double dz = std::max({box.bottom - p.z, 0.0L, p.z - box.top});
  return hypotl(dr, dz);
}

// Whether the segment from a to b meets the box [0, outer] x [bottom, top] (Liang and Barsky's
// clipping of the segment to the box's four sides).
bool MeetsBox(Point a, Point b, const PartBox& box) {
  long double low = 0, high = 1;
  const long double d[2] = {b.r - a.r, b.z - a.z};
  const long double from[2] = {a.r, a.z};
  const long double lower[2] = {0, box.bottom};
  const long double upper[2] = {box.outer, box.top};
  for (int axis = 0; axis < 2; ++axis) {
    if (d[axis] == 0) {
      if (from[axis] < lower[axis] || from[axis] > upper[axis]) return false;
      continue;
    }
    long double t0 = (lower[axis] - from[axis]) / d[axis];
    long double t1 = (upper[axis] - from[axis]) / d[axis];
    if (t0 > t1) std::swap(t0, t1);
    low = std::max(low, t0);
    high = std::min(high, t1);
    if (low > high) return false;
  }
  return true;
}

Point Start(const PartStrand& s) {
  return {s.r0, s.z0};
}
Point End(const PartStrand& s) {
  return {s.r0 + s.turns * s.dr, s.z0 + s.turns * s.dz};
}

}  // namespace

PartBox WindingPart(const CoilDescription& d) {
  const long double inner = d.secondary_diameter / 2;
  return {inner, inner + std::max(0.0L, d.secondary_wire) + d.secondary_insulation,
          d.secondary_base, d.secondary_base + d.secondary_height};
}

PartCircle ToploadPart(const CoilDescription& d) {
  const long double z = d.secondary_base + d.secondary_height + d.topload_height;
  if (d.topload == ToploadKind::kSphere) return {0, z, d.topload_diameter / 2};
  const long double tube = d.topload_tube / 2;
  return {d.topload_diameter / 2 - tube, z, tube};
}

PartCircle StrikeRingPart(const CoilDescription& d) {
  return {d.strike_ring_diameter / 2, d.secondary_base + d.strike_ring_height,
          d.strike_ring_conductor / 2};
}

PartStrand PrimaryPart(const CoilDescription& d) {
  const PrimaryStep step = StepOf(PrimaryOf(d));
  return {d.primary_inner / 2,
          d.secondary_base + d.primary_height,
          step.dr,
          step.dz,
          d.primary_turns,
          d.primary_conductor / 2};
}

long double Clearance(const PartCircle& a, const PartCircle& b) {
  return Distance({a.r, a.z}, {b.r, b.z}) - a.radius - b.radius;
}

long double Clearance(const PartStrand& s, const PartCircle& c) {
  return ToSegment({c.r, c.z}, Start(s), End(s)) - s.radius - c.radius;
}

long double Clearance(const PartStrand& s, const PartBox& box) {
  const Point a = Start(s), b = End(s);
  if (MeetsBox(a, b, box)) return -s.radius;
  long double least = std::min(ToBox(a, box), ToBox(b, box));
  for (const Point corner : {Point{box.outer, box.bottom}, Point{box.outer, box.top},
                             Point{0, box.bottom}, Point{0, box.top}}) {
    least = std::min(least, ToSegment(corner, a, b));
  }
  return least - s.radius;
}

}  // namespace quibrex::geometry
