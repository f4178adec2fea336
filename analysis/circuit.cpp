#include "analysis/circuit.h"

#include <cmath>

#include "analysis/checked_ops.h"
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
bool CircuitBuilt;

namespace {

// The elements multiplied by TimeScale; the resistances stay as they are.
struct ScaledElements {
  long double c1, c2, l1, l2;
};

// Each formula below is evaluated by Evaluated, so that a fault ends the build at the first
// faulting operation and nothing is stored from a formula that faulted.

// Delta, then TimeScale: q^(-1/4) for q = Delta*L1*L2*C1*C2, truncated to a power of ten 10^n
// (n = log10 truncated toward zero) computed as exp(n ln 10).
void Normalise() {
  Delta = Evaluated([](auto v) { return v(1) - v(K12) * v(K12); });
  const long double q = Evaluated([](auto v) { return v(Delta) * v(L1) * v(L2) * v(C1) * v(C2); });
  TimeScale = Evaluated([&](auto v) { return Sqrt(v(q)); });
  TimeScale = Evaluated([](auto v) { return v(1) / Sqrt(v(TimeScale)); });
  const long double decades = Evaluated([](auto v) { return Log(v(TimeScale)) / Log(v(10)); });
  const int32_t n = static_cast<int32_t>(decades);
  TimeScale = Evaluated([&](auto v) { return Exp(v(n) * Log(v(10))); });
}

// The elements multiplied by TimeScale.
ScaledElements Scale() {
  return {Evaluated([](auto v) { return v(C1) * v(TimeScale); }),
          Evaluated([](auto v) { return v(C2) * v(TimeScale); }),
          Evaluated([](auto v) { return v(L1) * v(TimeScale); }),
          Evaluated([](auto v) { return v(L2) * v(TimeScale); })};
}

// The monic quartic D, the determinant of the two loop equations over l1*l2*c1*c2*Delta.
void BuildDenominator(const ScaledElements& e) {
  DenDegree = 4;
  Den[0] = Evaluated(
      [&](auto v) { return (v(1) / (v(e.l1) * v(e.l2) * v(e.c1) * v(e.c2))) / v(Delta); });
  Den[1] = Evaluated([&](auto v) {
    return (v(R2) / (v(e.l2) * v(e.l1) * v(e.c1)) + v(R1) / (v(e.l1) * v(e.l2) * v(e.c2))) /
           v(Delta);
  });
  Den[2] = Evaluated([&](auto v) {
    return (v(1) / (v(e.l1) * v(e.c1)) + v(1) / (v(e.l2) * v(e.c2)) +
            v(R1) * v(R2) / (v(e.l1) * v(e.l2))) /
           v(Delta);
  });
  Den[3] = Evaluated([&](auto v) { return (v(R1) / v(e.l1) + v(R2) / v(e.l2)) / v(Delta); });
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
  vc1.Num[0] =
      Evaluated([&](auto v) { return (v(R1) / (v(e.l1) * v(e.l2) * v(e.c2))) / v(Delta); });
  vc1.Num[1] = Evaluated([&](auto v) {
    return (v(1) / (v(e.l2) * v(e.c2)) + v(R1) * v(R2) / (v(e.l1) * v(e.l2))) / v(Delta);
  });
  vc1.Num[2] = Evaluated([&](auto v) { return (v(R1) / v(e.l1) + v(R2) / v(e.l2)) / v(Delta); });
  vc1.Num[3] = 1;
  vc1.Gain = Vc10;
  Describe(1, "VC1", Rgb(255, 255, 0), 2);

  OutputChannel& vc2 = Outputs[2];
  vc2.NumDegree = 1;
  vc2.Num[0] = 0;
  vc2.Num[1] = 1;
  vc2.Gain = Evaluated(
      [&](auto v) { return ((v(Vc10) * v(K12)) / v(e.c2)) / Sqrt(v(e.l1) * v(e.l2)) / v(Delta); });
  Describe(2, "VC2", Rgb(255, 0, 0), 2);

  OutputChannel& il1 = Outputs[3];
  il1.NumDegree = 2;
  il1.Num[0] = Evaluated([&](auto v) { return v(1) / (v(e.l2) * v(e.c2)); });
  il1.Num[1] = Evaluated([&](auto v) { return v(R2) / v(e.l2); });
  il1.Num[2] = 1;
  il1.Gain = Evaluated([&](auto v) { return ((v(Vc10) / v(e.l1)) / v(Delta)) * v(RFactor); });
  Describe(3, "IL1", Rgb(0, 255, 0), 1);

  OutputChannel& il2 = Outputs[4];
  il2.NumDegree = 2;
  il2.Num[0] = 0;
  il2.Num[1] = 0;
  il2.Num[2] = 1;
  il2.Gain = Evaluated([&](auto v) {
    return ((-v(Vc10) * v(K12)) / Sqrt(v(e.l1) * v(e.l2)) / v(Delta)) * v(RFactor);
  });
  Describe(4, "IL2", Rgb(0, 255, 255), 1);
}

}  // namespace

void BuildCircuit() {
  CircuitBuilt = false;
  Normalise();
  const ScaledElements e = Scale();
  BuildDenominator(e);
  BuildNumerators(e);
  FindRoots(DenDegree, Den, PoleRe, PoleIm);
  for (int32_t i = 1; i <= 4; ++i) ExpandOutput(i);
  CircuitBuilt = true;
}

}  // namespace quibrex
