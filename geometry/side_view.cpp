#include "geometry/side_view.h"

#include <algorithm>
#include <cmath>

#include "geometry/coil_parts.h"
#include "geometry/physical_constants.h"

namespace quibrex::geometry {

namespace {

void Include(SideRect& b, bool& any, long double x0, long double y0, long double x1,
             long double y1) {
  if (!any) {
    b = {x0, y0, x1, y1};
    any = true;
    return;
  }
  b.x0 = std::min(b.x0, x0);
  b.y0 = std::min(b.y0, y0);
  b.x1 = std::max(b.x1, x1);
  b.y1 = std::max(b.y1, y1);
}

void Include(SideRect& b, bool& any, const SideCircle& c) {
  Include(b, any, c.x - c.r, c.y - c.r, c.x + c.r, c.y + c.r);
}

void AddWinding(const CoilDescription& d, SideView& v) {
  if (!(d.secondary_diameter > 0 && d.secondary_height > 0)) return;
  const PartBox w = WindingPart(d);
  v.has_winding = true;
  v.winding_right = {w.inner, w.bottom, w.outer, w.top};
  v.winding_left = {-w.outer, w.bottom, -w.inner, w.top};
}

void AddTopload(const CoilDescription& d, SideView& v) {
  if (d.topload == ToploadKind::kNone || !(d.topload_diameter > 0)) return;
  const PartCircle t = ToploadPart(d);
  if (d.topload == ToploadKind::kSphere) {
    v.topload[0] = {0, t.z, t.radius};
    v.topload_count = 1;
    return;
  }
  if (!(d.topload_tube > 0)) return;
  v.topload[0] = {-t.r, t.z, t.radius};
  v.topload[1] = {t.r, t.z, t.radius};
  v.topload_count = 2;
}

void AddStrikeRing(const CoilDescription& d, SideView& v) {
  if (!(d.strike_ring_diameter > 0 && d.strike_ring_conductor > 0)) return;
  const PartCircle ring = StrikeRingPart(d);
  v.ring[0] = {-ring.r, ring.z, ring.radius};
  v.ring[1] = {ring.r, ring.z, ring.radius};
  v.ring_count = 2;
}

void AddPrimary(const CoilDescription& d, SideView& v) {
  if (!(d.primary_inner > 0 && d.primary_pitch > 0 && d.primary_conductor > 0 &&
        d.primary_turns > 0)) {
    return;
  }
  const PartStrand p = PrimaryPart(d);
  const long double r0 = p.r0, z0 = p.z0, dr = p.dr, dz = p.dz, radius = p.radius;
  const long double turns = std::min<long double>(p.turns, kMaxPrimaryCircles);
  for (int32_t half = 0; half <= 2 * kMaxPrimaryCircles + 1; ++half) {
    const long double t = half / 2.0L;
    if (t > turns || v.section_count == kMaxSideSections) break;
    const long double r = r0 + dr * t;
    v.sections[v.section_count++] = {{half % 2 == 0 ? r : -r, z0 + dz * t, radius},
                                     t <= d.primary_tap};
  }
  if (d.primary_tap > 0 && d.primary_tap <= d.primary_turns) {
    const long double t = d.primary_tap;
    v.has_tap = true;
    v.tap_x = (r0 + dr * t) * cosl(2 * kPi * t);
    v.tap_y = z0 + dz * t;
  }
}

}  // namespace

SideView ViewFromSide(const CoilDescription& d) {
  SideView v;
  AddWinding(d, v);
  AddTopload(d, v);
  AddPrimary(d, v);
  AddStrikeRing(d, v);
  bool any = false;
  if (v.has_winding) {
    Include(v.bounds, any, v.winding_left.x0, v.winding_left.y0, v.winding_right.x1,
            v.winding_right.y1);
  }
  for (int32_t i = 0; i < v.topload_count; ++i) Include(v.bounds, any, v.topload[i]);
  for (int32_t i = 0; i < v.section_count; ++i) Include(v.bounds, any, v.sections[i].circle);
  for (int32_t i = 0; i < v.ring_count; ++i) Include(v.bounds, any, v.ring[i]);
  if (any) {
    // Symmetric about the axis, down to the ground line at least.
    const long double half = std::max(std::fabs(v.bounds.x0), std::fabs(v.bounds.x1));
    v.bounds.x0 = -half;
    v.bounds.x1 = half;
    v.bounds.y0 = std::min(0.0L, v.bounds.y0);
  }
  return v;
}

}  // namespace quibrex::geometry
