#include "analysis/circuit.h"

#include <cmath>

#include "analysis/expansion.h"
#include "analysis/roots.h"
#include "app/fpu.h"
#include "app/parameters.h"
#include "app/platform.h"

namespace quibrex {

long double Delta, TimeScale;
int32_t DenDegree;
long double Den[6];
long double PoleRe[7], PoleIm[7];
OutputChannel Outputs[5];
long double TimeAxis[kMaxSamples + 1];

namespace {

// The elements multiplied by TimeScale; the resistances stay as they are.
struct ScaledElements {
  long double c1, c2, l1, l2;
};

// Delta, then TimeScale: q^(-1/4) for q = Delta*L1*L2*C1*C2, truncated to a power of ten 10^n
// (n = log10 truncated toward zero) computed as exp(n ln 10).
void Normalise() {
  Delta = checked(1 - K12 * K12);
  const long double q = Delta * L1 * L2 * C1 * C2;
  TimeScale = checked(sqrtl(q));
  TimeScale = checked(1 / sqrtl(TimeScale));
  const long double decades = checked(logl(TimeScale) / logl(10.0L));
  const int32_t n = static_cast<int32_t>(decades);
  TimeScale = checked(expl(n * logl(10.0L)));
}

// The monic quartic D, the determinant of the two loop equations over l1*l2*c1*c2*Delta.
void BuildDenominator(const ScaledElements& e) {
  DenDegree = 4;
  Den[0] = checked((1 / (e.l1 * e.l2 * e.c1 * e.c2)) / Delta);
  Den[1] = checked((R2 / (e.l2 * e.l1 * e.c1) + R1 / (e.l1 * e.l2 * e.c2)) / Delta);
  Den[2] = checked((1 / (e.l1 * e.c1) + 1 / (e.l2 * e.c2) + R1 * R2 / (e.l1 * e.l2)) / Delta);
  Den[3] = checked((R1 / e.l1 + R2 / e.l2) / Delta);
  Den[4] = 1;
}

// Sets the name, trace colour and width of output i.
void Describe(int32_t i, std::string_view name, uint32_t color, int32_t pen_width) {
  Outputs[i].Name = name;
  Outputs[i].Color = color;
  Outputs[i].PenWidth = pen_width;
}

// Numerators and gains of VC1, VC2, IL1 (times RFactor) and IL2 (times RFactor).
void BuildNumerators(const ScaledElements& e) {
  OutputChannel& vc1 = Outputs[1];
  vc1.NumDegree = 3;
  vc1.Num[0] = checked((R1 / (e.l1 * e.l2 * e.c2)) / Delta);
  vc1.Num[1] = checked((1 / (e.l2 * e.c2) + R1 * R2 / (e.l1 * e.l2)) / Delta);
  vc1.Num[2] = checked((R1 / e.l1 + R2 / e.l2) / Delta);
  vc1.Num[3] = 1;
  vc1.Gain = Vc10;
  Describe(1, "VC1", Rgb(255, 255, 0), 2);

  OutputChannel& vc2 = Outputs[2];
  vc2.NumDegree = 1;
  vc2.Num[0] = 0;
  vc2.Num[1] = 1;
  vc2.Gain = checked(((Vc10 * K12) / e.c2) / sqrtl(e.l1 * e.l2) / Delta);
  Describe(2, "VC2", Rgb(255, 0, 0), 2);

  OutputChannel& il1 = Outputs[3];
  il1.NumDegree = 2;
  il1.Num[0] = checked(1 / (e.l2 * e.c2));
  il1.Num[1] = checked(R2 / e.l2);
  il1.Num[2] = 1;
  il1.Gain = checked(((Vc10 / e.l1) / Delta) * RFactor);
  Describe(3, "IL1", Rgb(0, 255, 0), 1);

  OutputChannel& il2 = Outputs[4];
  il2.NumDegree = 2;
  il2.Num[0] = 0;
  il2.Num[1] = 0;
  il2.Num[2] = 1;
  il2.Gain = checked(((-Vc10 * K12) / sqrtl(e.l1 * e.l2) / Delta) * RFactor);
  Describe(4, "IL2", Rgb(0, 255, 255), 1);
}

}  // namespace

void BuildCircuit() {
  Normalise();
  const ScaledElements e{C1 * TimeScale, C2 * TimeScale, L1 * TimeScale, L2 * TimeScale};
  BuildDenominator(e);
  BuildNumerators(e);
  FindRoots(DenDegree, Den, PoleRe, PoleIm);
  for (int32_t i = 1; i <= 4; ++i) ExpandOutput(i);
}

}  // namespace quibrex
