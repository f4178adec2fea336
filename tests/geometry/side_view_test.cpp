// The side view of a described coil: every part where its sizes put it, worked by hand from
// the real-sized coil's figures, and the parts left out while their sizes are missing.
#include "geometry/side_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "real_coil.h"

namespace quibrex::geometry {
namespace {

using test::RealCoil;

constexpr long double kTight = 1e-15L;

TEST(SideView, PartsOfTheRealCoilLieWhereItsSizesPutThem) {
  const SideView v = ViewFromSide(RealCoil());
  // The winding: from the form's radius 80 mm out by the wire (0.5 mm) and its insulation
  // (0.05 mm), from the base 0.5 m up 0.6 m.
  ASSERT_TRUE(v.has_winding);
  EXPECT_NEAR(double(v.winding_right.x0), 0.080, kTight);
  EXPECT_NEAR(double(v.winding_right.x1), 0.08055, kTight);
  EXPECT_NEAR(double(v.winding_right.y0), 0.5, kTight);
  EXPECT_NEAR(double(v.winding_right.y1), 1.1, kTight);
  EXPECT_NEAR(double(v.winding_left.x0), -0.08055, kTight);
  EXPECT_NEAR(double(v.winding_left.x1), -0.080, kTight);
  // The toroid's two sections: tube radius 75 mm about 225 mm out, 1.1 + 0.1 m up.
  ASSERT_EQ(v.topload_count, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(double(fabsl(v.topload[i].x)), 0.225, kTight);
    EXPECT_NEAR(double(v.topload[i].y), 1.2, kTight);
    EXPECT_NEAR(double(v.topload[i].r), 0.075, kTight);
  }
  EXPECT_LT(v.topload[0].x * v.topload[1].x, 0);
  // The flat primary: 15 turns cut every half turn, 31 sections; at t turns the radius is
  // 0.11 + 0.015 t, on the right at whole turns and the left at half turns, all at the base's
  // height; those up to the tap of 12.5 turns (26 of them) carry the current.
  ASSERT_EQ(v.section_count, 31);
  int in_use = 0;
  for (int i = 0; i < v.section_count; ++i) {
    const SidePrimarySection& s = v.sections[i];
    const long double t = i / 2.0L;
    const long double r = 0.11L + 0.015L * t;
    EXPECT_NEAR(double(s.circle.x), double(i % 2 == 0 ? r : -r), 1e-12) << i;
    EXPECT_NEAR(double(s.circle.y), 0.5, kTight) << i;
    EXPECT_NEAR(double(s.circle.r), 0.003175, kTight) << i;
    EXPECT_EQ(s.in_use, t <= 12.5L) << i;
    in_use += s.in_use;
  }
  EXPECT_EQ(in_use, 26);
  // The tap half a turn past the 12th: on the left at radius 0.11 + 0.015 * 12.5.
  ASSERT_TRUE(v.has_tap);
  EXPECT_NEAR(double(v.tap_x), -(0.11 + 0.015 * 12.5), 1e-12);
  EXPECT_NEAR(double(v.tap_y), 0.5, kTight);
  // Bounds: symmetric about the axis to the outermost section, from the ground to the
  // toroid's top.
  EXPECT_NEAR(double(v.bounds.x1), 0.11 + 0.015 * 15 + 0.003175, 1e-12);
  EXPECT_NEAR(double(v.bounds.x0), -double(v.bounds.x1), kTight);
  EXPECT_EQ(v.bounds.y0, 0);
  EXPECT_NEAR(double(v.bounds.y1), 1.275, kTight);
}

TEST(SideView, AConeRisesAlongItsGeneratorAndASphereSitsOnTheAxis) {
  CoilDescription d = RealCoil();
  AssignDescription(d, "Primary", "cone");
  AssignDescription(d, "PrimaryAngle", "30");
  AssignDescription(d, "PrimaryHeight", "-0.02");
  AssignDescription(d, "Topload", "sphere");
  AssignDescription(d, "ToploadDiameter", "0.3");
  AssignDescription(d, "ToploadHeight", "0.2");
  const SideView v = ViewFromSide(d);
  // Two turns along: radius 0.11 + 2 * 0.015 cos 30°, height 0.5 - 0.02 + 2 * 0.015 sin 30°.
  const SidePrimarySection& s = v.sections[4];
  EXPECT_NEAR(double(s.circle.x), 0.11 + 0.03 * std::sqrt(3.0) / 2, 1e-12);
  EXPECT_NEAR(double(s.circle.y), 0.48 + 0.015, 1e-12);
  ASSERT_EQ(v.topload_count, 1);
  EXPECT_EQ(v.topload[0].x, 0);
  EXPECT_EQ(v.ring_count, 0);
  // A strike ring: its two sections at its radius, its centre above the winding's bottom.
  AssignDescription(d, "StrikeRingDiameter", "0.9");
  AssignDescription(d, "StrikeRingConductor", "12mm");
  AssignDescription(d, "StrikeRingHeight", "0.1");
  const SideView ringed = ViewFromSide(d);
  ASSERT_EQ(ringed.ring_count, 2);
  EXPECT_NEAR(double(ringed.ring[1].x), 0.45, kTight);
  EXPECT_NEAR(double(ringed.ring[0].x), -0.45, kTight);
  EXPECT_NEAR(double(ringed.ring[1].y), 0.6, kTight);
  EXPECT_NEAR(double(ringed.ring[1].r), 0.006, kTight);
  EXPECT_NEAR(double(ringed.bounds.x1), 0.456, 1e-12);
  EXPECT_NEAR(double(v.topload[0].y), 1.3, kTight);
  EXPECT_NEAR(double(v.topload[0].r), 0.15, kTight);
}

TEST(SideView, APartShowsOnlyOnceItsOwnSizesAreGiven) {
  CoilDescription d;
  SideView v = ViewFromSide(d);
  EXPECT_FALSE(v.has_winding);
  EXPECT_EQ(v.topload_count, 0);
  EXPECT_EQ(v.section_count, 0);
  EXPECT_FALSE(v.has_tap);
  AssignDescription(d, "SecondaryDiameter", "0.1");
  v = ViewFromSide(d);
  EXPECT_FALSE(v.has_winding) << "no height yet";
  AssignDescription(d, "SecondaryHeight", "0.4");
  AssignDescription(d, "Topload", "toroid");
  AssignDescription(d, "ToploadDiameter", "0.5");
  v = ViewFromSide(d);
  EXPECT_TRUE(v.has_winding);
  EXPECT_EQ(v.topload_count, 0) << "a toroid without its tube";
  // A tap beyond the wound turns is not marked; every section is in use.
  AssignDescription(d, "PrimaryInner", "0.2");
  AssignDescription(d, "PrimaryPitch", "0.01");
  AssignDescription(d, "PrimaryConductor", "0.005");
  AssignDescription(d, "PrimaryTurns", "3");
  AssignDescription(d, "PrimaryTap", "4");
  v = ViewFromSide(d);
  EXPECT_EQ(v.section_count, 7);
  EXPECT_FALSE(v.has_tap);
}

}  // namespace
}  // namespace quibrex::geometry
