// The secondary's self-capacitance against Medhurst's published table (H for l/D 1 to 5, as
// quoted from Wireless Engineer 24, 1947, by M. S. Rzeszotarski on the Tesla coil mailing list,
// pupman.com, January 1997) and the long-coil limit 4 eps0 l / pi that both formulas share;
// and C2's replaceable topload.
#include "geometry/self_capacitance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quibrex::geometry {
namespace {

constexpr long double kEps0 = 8.8541878128e-12L;
constexpr long double kPi = std::numbers::pi_v<long double>;

struct TableRow {
  long double length_over_diameter, h;
};
constexpr TableRow kMedhurstTable[] = {
    {1.0L, 0.46L}, {1.5L, 0.47L}, {2.0L, 0.50L}, {2.5L, 0.56L}, {3.0L, 0.61L},
    {3.5L, 0.67L}, {4.0L, 0.72L}, {4.5L, 0.77L}, {5.0L, 0.81L},
};

TEST(Medhurst, FitsHisTable) {
  for (const TableRow& row : kMedhurstTable) {
    SCOPED_TRACE(static_cast<double>(row.length_over_diameter));
    const long double h = MedhurstH(row.length_over_diameter);
    EXPECT_LE(fabsl(h / row.h - 1), 0.08L);
    // In F: H pF for each cm of diameter, here a 20 cm form.
    EXPECT_LE(fabsl(MedhurstCapacitance(0.2L, 0.2L * row.length_over_diameter) / (h * 20e-12L) - 1),
              1e-18L);
  }
  // Within 1 % where the table turns, l/D 1 to 2.
  for (int i = 0; i < 3; ++i)
    EXPECT_LE(fabsl(MedhurstH(kMedhurstTable[i].length_over_diameter) / kMedhurstTable[i].h - 1),
              0.01L);
}

// Medhurst's H is his table at its rows (more rows of the November 1997 quotation, the ones
// above among them), runs on without a step between them, rising where the table rises, and is
// his fit outside it: 0.1126 x + 0.08 + 0.27 / sqrt(x).
TEST(Medhurst, IsHisTableAtItsRowsAndHisFitOutside) {
  const TableRow rows[] = {{0.1L, 0.96L}, {0.25L, 0.64L}, {0.5L, 0.50L}, {0.9L, 0.46L},
                           {3.0L, 0.61L}, {6.0L, 0.92L},  {10, 1.32L},   {50, 5.8L}};
  for (const TableRow& row : rows) {
    EXPECT_NEAR(MedhurstH(row.length_over_diameter) / row.h, 1, 1e-15L)
        << static_cast<double>(row.length_over_diameter);
  }
  for (const TableRow& row : kMedhurstTable) {
    EXPECT_NEAR(MedhurstH(row.length_over_diameter) / row.h, 1, 1e-15L)
        << static_cast<double>(row.length_over_diameter);
  }
  // From l/D = 1.5, where the table rises for good (below it, between its rows at 0.46 and
  // 0.47, the fit's own minimum near 1.13 bends it 0.2 % under 0.46).
  long double last = MedhurstH(1.5L);
  for (long double x = 1.51L; x <= 50; x += 0.01L) {
    const long double h = MedhurstH(x);
    EXPECT_GT(h, last) << static_cast<double>(x);
    EXPECT_LT(h - last, 0.002L) << static_cast<double>(x);
    last = h;
  }
  for (const long double x : {0.05L, 60.0L, 1000.0L}) {
    EXPECT_EQ(MedhurstH(x), 0.1126L * x + 0.08L + 0.27L / sqrtl(x)) << static_cast<double>(x);
    EXPECT_EQ(MedhurstFormulaH(x), MedhurstH(x));
  }
}

TEST(Knight, MeetsMedhurstOnPolystyreneAndTheLongCoilLimit) {
  // Medhurst's coils were wound on solid polystyrene, eps = 2.3, pitch small beside pi D.
  for (const TableRow& row : kMedhurstTable) {
    SCOPED_TRACE(static_cast<double>(row.length_over_diameter));
    const long double d = 0.1L, l = d * row.length_over_diameter;
    const long double c = KnightCapacitance(d, l, 1e-3L, 2.3L, 1);
    EXPECT_LE(fabsl(c / (row.h * 10e-12L) - 1), 0.07L);
  }
  // A long thin coil: both tend to 4 eps0 l / pi, with the rest falling as D/l.
  const long double d = 0.01L, l = 100;
  const long double limit = 4 * kEps0 * l / kPi;
  EXPECT_LE(fabsl(KnightCapacitance(d, l, 1e-6L) / limit - 1), 1e-3L);
  EXPECT_LE(fabsl(MedhurstCapacitance(d, l) / limit - 1), 2e-3L);
}

TEST(Knight, PitchAngleRaisesItByOneOverCosineSquared) {
  // At a pitch of pi D the turns rise at 45 degrees: 1 / cos^2 = 2 against a flat winding.
  const long double d = 0.1L, l = 0.5L;
  const long double flat = KnightCapacitance(d, l, 0);
  EXPECT_LE(fabsl(KnightCapacitance(d, l, kPi * d) / (2 * flat) - 1), 1e-18L);
  // Through the winding: pitch l / turns.
  EXPECT_EQ(SelfCapacitance({d, l, 1000}, SelfCapacitanceMethod::kKnight),
            KnightCapacitance(d, l, l / 1000));
  EXPECT_EQ(SelfCapacitance({d, l, 1000}, SelfCapacitanceMethod::kMedhurst),
            MedhurstCapacitance(d, l));
}

TEST(SecondaryC2, AddsTheToploadOfWhicheverModelIsGiven) {
  const Winding winding{0.2L, 0.8L, 1000};
  const long double self = MedhurstCapacitance(0.2L, 0.8L);
  const Topload sphere{ToploadKind::kSphere, 0.3L, 0, 1.2L};
  const SecondaryCapacitance closed =
      SecondaryC2(winding, SelfCapacitanceMethod::kMedhurst, sphere);
  EXPECT_EQ(closed.self, self);
  EXPECT_EQ(closed.topload, SphereAboveGroundCapacitance(0.15L, 1.2L));
  EXPECT_EQ(closed.total, closed.self + closed.topload);

  const Topload toroid{ToploadKind::kToroid, 0.6L, 0.15L, 1.3L};
  EXPECT_EQ(ClosedFormTopload(toroid), TorusAboveGroundCapacitance(0.6L, 0.15L, 1.3L));
  EXPECT_EQ(ClosedFormTopload({ToploadKind::kNone, 0.6L, 0.15L, 1.3L}), 0.0L);

  // A stand-in for a later field solution: what it returns is what C2 takes.
  const ToploadModel field = [](const Topload& t) { return t.diameter * 1e-10L; };
  const SecondaryCapacitance replaced =
      SecondaryC2(winding, SelfCapacitanceMethod::kMedhurst, toroid, field);
  EXPECT_EQ(replaced.topload, toroid.diameter * 1e-10L);
  EXPECT_EQ(replaced.total, self + toroid.diameter * 1e-10L);
}

}  // namespace
}  // namespace quibrex::geometry
