// The coil seen from the side, to scale: what the geometry dialog draws of a description, in
// metres, cut through the axis.
#pragma once

#include <cstdint>

#include "geometry/coil_description.h"
#include "geometry/primary.h"

namespace quibrex::geometry {

// A rectangle (m): x across the axis, y up from the ground plane.
struct SideRect {
  long double x0, y0, x1, y1;
};

// A conductor's or a topload's section: a circle of radius r about (x, y), m.
struct SideCircle {
  long double x, y, r;
};

// The primary's sections in the cut: where the conductor's centre line crosses the plane
// through the axis, on the right (x > 0) at whole turns and on the left at half turns from the
// inner end. Those up to the tap carry the current.
inline constexpr int32_t kMaxSideSections = 2 * kMaxPrimaryCircles + 2;

struct SidePrimarySection {
  SideCircle circle;
  bool in_use;
};

// What is drawn, each part only when its sizes are given (more than 0).
struct SideView {
  bool has_winding = false;
  SideRect winding_right{}, winding_left{};  // the wire's layer, insulation included
  int32_t topload_count = 0;                 // 1 for a sphere, 2 for a toroid's sections
  SideCircle topload[2]{};
  int32_t ring_count = 0;  // a strike ring's two sections, grounded
  SideCircle ring[2]{};
  int32_t section_count = 0;
  SidePrimarySection sections[kMaxSideSections]{};
  bool has_tap = false;  // the tap's point on the centre line, seen from the side
  long double tap_x = 0, tap_y = 0;
  SideRect bounds{};  // all the parts and the ground line under them, with no margin
};

// The side view of d as far as it goes: the keys are taken as they stand, without the checks
// between them, so a part shows as soon as its own sizes are given. Heights of the primary
// are above the winding's bottom in d, here above the ground plane.
SideView ViewFromSide(const CoilDescription& d);

}  // namespace quibrex::geometry
