#include "geometry/self_capacitance.h"

#include <cmath>
#include <iterator>

#include "geometry/physical_constants.h"

namespace quibrex::geometry {

namespace {

// Medhurst's table: l/D and H (pF per cm of diameter).
struct MedhurstRow {
  long double length_over_diameter, h;
};
constexpr MedhurstRow kMedhurstTable[] = {
    {0.10L, 0.96L}, {0.15L, 0.79L}, {0.20L, 0.70L}, {0.25L, 0.64L}, {0.30L, 0.60L}, {0.35L, 0.57L},
    {0.40L, 0.54L}, {0.45L, 0.52L}, {0.50L, 0.50L}, {0.60L, 0.48L}, {0.70L, 0.47L}, {0.80L, 0.46L},
    {0.90L, 0.46L}, {1.0L, 0.46L},  {1.5L, 0.47L},  {2.0L, 0.50L},  {2.5L, 0.56L},  {3.0L, 0.61L},
    {3.5L, 0.67L},  {4.0L, 0.72L},  {4.5L, 0.77L},  {5.0L, 0.81L},  {6.0L, 0.92L},  {7.0L, 1.01L},
    {8.0L, 1.12L},  {9.0L, 1.22L},  {10.0L, 1.32L}, {15.0L, 1.86L}, {20.0L, 2.36L}, {25.0L, 2.9L},
    {30.0L, 3.4L},  {40.0L, 4.6L},  {50.0L, 5.8L},
};

}  // namespace

long double MedhurstFormulaH(long double length_over_diameter) {
  return 0.1126L * length_over_diameter + 0.08L + 0.27L / sqrtl(length_over_diameter);
}

long double MedhurstH(long double length_over_diameter) {
  const long double x = length_over_diameter;
  const MedhurstRow* const first = std::begin(kMedhurstTable);
  const MedhurstRow* const last = std::end(kMedhurstTable) - 1;
  if (!(x >= first->length_over_diameter && x <= last->length_over_diameter))
    return MedhurstFormulaH(x);
  const MedhurstRow* upper = first + 1;
  while (upper < last && upper->length_over_diameter < x) ++upper;
  const MedhurstRow& lower = upper[-1];
  const auto ratio = [](const MedhurstRow& row) {
    return row.h / MedhurstFormulaH(row.length_over_diameter);
  };
  const long double t =
      (x - lower.length_over_diameter) / (upper->length_over_diameter - lower.length_over_diameter);
  return MedhurstFormulaH(x) * (ratio(lower) + t * (ratio(*upper) - ratio(lower)));
}

long double MedhurstCapacitance(long double diameter, long double length) {
  // H pF per cm: H * (D / 0.01 m) * 1e-12 F.
  return MedhurstH(length / diameter) * diameter * 1e-10L;
}

long double KnightCapacitance(long double diameter, long double length, long double pitch,
                              long double eps_inside, long double eps_outside) {
  const long double s = diameter / length;
  const long double k_c = 0.717439L * s + 0.933048L * s * sqrtl(s) + 0.106L * s * s;
  const long double tan_psi = pitch / (kPi * diameter);
  return 4 * kEps0 * eps_outside / kPi * length * (1 + k_c * (1 + eps_inside / eps_outside) / 2) *
         (1 + tan_psi * tan_psi);
}

long double SelfCapacitance(const Winding& winding, SelfCapacitanceMethod method) {
  switch (method) {
    case SelfCapacitanceMethod::kMedhurst:
      return MedhurstCapacitance(winding.diameter, winding.length);
    case SelfCapacitanceMethod::kKnight:
      return KnightCapacitance(winding.diameter, winding.length, winding.length / winding.turns);
  }
  return MedhurstCapacitance(winding.diameter, winding.length);
}

SecondaryCapacitance SecondaryC2(const Winding& winding, SelfCapacitanceMethod method,
                                 const Topload& topload, ToploadModel model) {
  const long double self = SelfCapacitance(winding, method);
  const long double top = model(topload);
  return {self, top, self + top};
}

}  // namespace quibrex::geometry
