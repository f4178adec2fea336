#include "results/report.h"

#include <cmath>
#include <string>

#include "analysis/circuit.h"
#include "analysis/spark_gap.h"
#include "app/log.h"
#include "app/number_format.h"
#include "app/parameters.h"
#include "results/drive_report.h"
#include "results/gap_report.h"
#include "results/plot.h"

namespace quibrex {

namespace {

std::string RT(long double x, int32_t width, int32_t decimals) {
  return RealText(x, width, decimals);
}

// A pole counts as real when its imaginary part is at most this share of its size |Re| + |Im|.
// A real pole that the complex Newton iteration finds keeps a rounding residue as imaginary
// part: about 1e-19 of its size, up to about 1e-11 beside a double pole (rounding moves a double
// pole by about the square root of the precision, 3e-10). A mode below the share decays by
// e^(-2 pi 10^6) within one cycle, so nothing of an oscillation is left to compare; an
// oscillating mode falls below it only within about 1e-12 of critical damping.
constexpr long double kRealPoleShare = 1e-6L;

// One report line "label" + RT(E*100/E0, 12, 8) + " %".
void LogPercent(const char* label, long double energy, long double e0) {
  Log(label + RT(EnergyPercent(energy, e0), 12, 8) + " %");
}

}  // namespace

bool PoleCountsAsReal(long double re, long double im) {
  // Each product is smaller than its factor, so the size never overflows here.
  return fabsl(im) <= kRealPoleShare * fabsl(re) + kRealPoleShare * fabsl(im);
}

// A quartic with real coefficients has its poles in conjugate pairs, so any real pole leaves a
// mode without one.
bool BothModesOscillate() {
  for (int32_t j = 1; j <= DenDegree; ++j) {
    if (PoleCountsAsReal(PoleRe[j], PoleIm[j])) return false;
  }
  return true;
}

PeakEnergies EnergiesAtPeak() {
  const long double vc1 = Outputs[1].AtPeak;
  const long double vc2 = Outputs[2].AtPeak;
  const long double il1 = Outputs[3].AtPeak;
  const long double il2 = Outputs[4].AtPeak;
  PeakEnergies e;
  e.e0 = Vc10 * Vc10 * (C1 * 0.5L);
  if (Driven) {
    // A driven coil's energies are shares of what it holds at the start and what the bridge
    // has put in since.
    long double from_bus, to_bus;
    BusEnergyUpTo(TPeak, &from_bus, &to_bus);
    e.e0 = e.e0 + (from_bus - to_bus);
  }
  e.c1 = vc1 * vc1 * (C1 * 0.5L);
  e.c2 = vc2 * vc2 * (C2 * 0.5L);
  const long double i1 = il1 / RFactor;
  const long double i2 = il2 / RFactor;
  e.l1 = i1 * i1 * (L1 * 0.5L);
  e.l2 = i2 * i2 * (L2 * 0.5L);
  e.m12 = (sqrtl(L1 * L2) * K12 * il1 * il2) / (RFactor * RFactor);
  e.remaining = (((e.c1 + e.c2) + e.l1) + e.l2) + e.m12;
  return e;
}

PeakPlace PeakPlaceInWindow() {
  const OutputChannel& vc2 = Outputs[2];
  const int32_t f = vc2.PeakIndex;
  if (Points < 2 || (f != 1 && f != Points)) return PeakPlace::kInside;
  // Every sample zero leaves PeakIndex as an earlier search set it, on a zero sample.
  const long double edge = fabsl(vc2.Samples[f]);
  if (!(edge > 0) || fabsl(vc2.MaxValue) > edge) return PeakPlace::kInside;
  return f == Points ? PeakPlace::kWindowEnd : PeakPlace::kWindowStart;
}

std::string PeakPlaceWarning(PeakPlace place) {
  switch (place) {
    case PeakPlace::kWindowEnd:
      return "Warning: the largest |VC2| lies at the end of the window: a larger one may come "
             "later; widen Tmax.";
    case PeakPlace::kWindowStart:
      return "Warning: the largest |VC2| lies at the start of the window: a larger one may have "
             "come earlier; lower Tmin.";
    case PeakPlace::kInside:
      break;
  }
  return "";
}

long double EnergyPercent(long double energy, long double e0) {
  return energy * 100 / e0;
}

void ReportPeak() {
  const long double vc1 = Outputs[1].AtPeak;
  const long double vc2 = Outputs[2].AtPeak;
  const long double il1 = Outputs[3].AtPeak;
  const long double il2 = Outputs[4].AtPeak;

  Log("At t=" + RT(TPeak / 1e-6L, 12, 8) + " us:");
  Log("VC2: " + RT(vc2, 12, 8) + " V");
  Log("VC1: " + RT(vc1, 12, 8) + " V (Max=~" + RT(Outputs[1].MaxValue, 12, 8) + " V)");
  Log("IL1: " + RT(il1 * 1000 / RFactor, 12, 8) + " mA (Max=~" +
      RT(Outputs[3].MaxValue * 1000 / RFactor, 12, 8) + " mA)");
  Log("IL2: " + RT(il2 * 1000 / RFactor, 12, 8) + " mA (Max=~" +
      RT(Outputs[4].MaxValue * 1000 / RFactor, 12, 8) + " mA)");
  Log("T=(fpri/fsec)^2: " + RT(L2 * C2 / (L1 * C1), 8, 6));

  const PeakEnergies e = EnergiesAtPeak();
  LogPercent("Energy in L1: ", e.l1, e.e0);
  LogPercent("Energy in L2: ", e.l2, e.e0);
  LogPercent("Energy in M12:", e.m12, e.e0);
  LogPercent("Energy in C1: ", e.c1, e.e0);
  LogPercent("Energy in C2: ", e.c2, e.e0);
  LogPercent("Remaining energy: ", e.remaining, e.e0);
  if (BothModesOscillate()) {
    Log("Ratio of the resonance frequencies: 1:" + RT(PoleIm[1] / PoleIm[3], 8, 8));
  } else {
    Log("Ratio of the resonance frequencies: none, a mode does not oscillate");
  }
  if (const std::string warning = PeakPlaceWarning(PeakPlaceInWindow()); !warning.empty())
    Log(warning);
  if (Driven) {
    ReportDrive();
  } else if (GapPiecewise) {
    ReportGap();
  }
}

void BplotClick() {
  ClearPlot = true;
  ListTerms = true;
  Log("");
  ReadParameters();
  BuildCircuit();
  DrawPlot();
  ReportPeak();
}

}  // namespace quibrex
