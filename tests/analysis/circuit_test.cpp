// The network functions of the coupled circuit, their normalisation, the state that a fault
// leaves, and the waveforms of the whole analysis against independent solutions: the
// analytic lossless 1:2 circuit and a quadruple-precision integration of the state equations.
#include "analysis/circuit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/gj.h"
#include "analysis/time_response.h"
#include "app/command.h"
#include "app/controls.h"
#include "app/parameters.h"
#include "reference_circuit.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

using reference::Elements;

constexpr long double kPi = std::numbers::pi_v<long double>;

void SetElements(const Elements& e, long double r_factor = 1000) {
  C1 = e.C1, L1 = e.L1, R1 = e.R1, C2 = e.C2, L2 = e.L2, R2 = e.R2, K12 = e.K12, Vc10 = e.Vc10;
  RFactor = r_factor;
}

class CircuitTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ListTerms = false;
  }

  // Builds the circuit of e as a command; true when it succeeded.
  bool Build(const Elements& e) {
    SetElements(e);
    return RunCommand(BuildCircuit);
  }
};

TEST_F(CircuitTest, DefaultCircuitNetworkFunctions) {
  ASSERT_TRUE(Build(reference::DefaultElements()));
  EXPECT_NEAR(Delta, 0.64L, 1e-18L);
  EXPECT_NEAR(TimeScale, 1e6L, 1e-12L);
  EXPECT_EQ(DenDegree, 4);
  const long double den[5] = {1.5625L, 0, 3.125L, 0, 1};
  for (int k = 0; k <= 4; ++k) EXPECT_NEAR(Den[k], den[k], 1e-17L) << "Den[" << k << "]";
  struct Output {
    const char* name;
    int degree;
    long double num[4];
    long double gain;
    uint32_t color;
    int pen;
  };
  const Output outputs[5] = {{},
                             {"VC1", 3, {0, 1.5625L, 0, 1}, 1, 0x00FFFF, 2},
                             {"VC2", 1, {0, 1}, 9.375L, 0x0000FF, 2},
                             {"IL1", 2, {1, 0, 1}, 1.5625L, 0x00FF00, 1},
                             {"IL2", 2, {0, 0, 1}, -0.09375L, 0xFFFF00, 1}};
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(outputs[i].name);
    const OutputChannel& out = Outputs[i];
    EXPECT_EQ(out.Name, outputs[i].name);
    EXPECT_EQ(out.NumDegree, outputs[i].degree);
    for (int k = 0; k <= out.NumDegree; ++k) EXPECT_NEAR(out.Num[k], outputs[i].num[k], 1e-17L);
    EXPECT_NEAR(out.Gain, outputs[i].gain, 1e-17L);
    EXPECT_EQ(out.Color, outputs[i].color);
    EXPECT_EQ(out.PenWidth, outputs[i].pen);
    EXPECT_EQ(out.TermCount, 4);
  }
  // Poles +-j sqrt(2.5) and +-j sqrt(0.625), the ratio 1:2.
  EXPECT_NEAR(PoleIm[1], -sqrtl(2.5L), 1e-17L);
  EXPECT_NEAR(PoleIm[2], sqrtl(2.5L), 1e-17L);
  EXPECT_NEAR(PoleIm[3], -sqrtl(0.625L), 1e-17L);
  EXPECT_NEAR(PoleIm[4], sqrtl(0.625L), 1e-17L);
  for (int j = 1; j <= 4; ++j) EXPECT_LT(fabsl(PoleRe[j]), 1e-17L);
  EXPECT_NEAR(PoleIm[1] / PoleIm[3], 2, 1e-17L);
}

TEST_F(CircuitTest, TheNormalisationIsAPowerOfTenTruncatedTowardZero) {
  struct Case {
    const char* name;
    Elements e;
    long double time_scale;
  };
  // q^(-1/4) with q = (1 - k^2) L1 L2 C1 C2.
  const Case cases[] = {
      {"default: 1.118e6", reference::DefaultElements(), 1e6L},
      {"q^(-1/4) = 0.5 gives 10^0, not 10^-1", {2, 2, 0, 2, 2, 0, 0, 1}, 1},
      {"q^(-1/4) = 0.05", {20, 20, 0, 20, 20, 0, 0, 1}, 0.1L},
      {"q^(-1/4) = 9.99", {0.1001L, 0.1001L, 0, 0.1001L, 0.1001L, 0, 0, 1}, 1},
      {"q^(-1/4) = 12.5", {0.08L, 0.08L, 0, 0.08L, 0.08L, 0, 0, 1}, 10},
      {"microwave: 1e10 rad/s", {1e-12L, 1e-8L, 0, 1e-12L, 1e-8L, 0, 0.5L, 1}, 1e10L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Build(c.e));
    EXPECT_NEAR(TimeScale / c.time_scale, 1, 1e-17L);
  }
}

TEST_F(CircuitTest, NoCouplingGivesUnitDeltaAndNoSecondaryResponse) {
  Elements e = reference::DefaultElements();
  e.K12 = 0;
  e.R1 = 20;
  ASSERT_TRUE(Build(e));
  EXPECT_EQ(Delta, 1);
  EXPECT_EQ(Outputs[2].Gain, 0);
  EXPECT_EQ(Outputs[4].Gain, 0);
  for (long double t : {0.0L, 1e-6L, 3.3e-6L}) {
    EXPECT_EQ(EvalOutput(2, t), 0);
    EXPECT_EQ(EvalOutput(4, t), 0);
  }
}

// Snapshot of everything a failed build must leave alone.
struct AnalysisState {
  long double den[6], re[7], im[7];
  std::unique_ptr<OutputChannel[]> outputs{new OutputChannel[5]};
  AnalysisState() {
    std::memcpy(den, Den, sizeof den);
    std::memcpy(re, PoleRe, sizeof re);
    std::memcpy(im, PoleIm, sizeof im);
    std::memcpy(static_cast<void*>(outputs.get()), Outputs, 5 * sizeof(OutputChannel));
  }
  bool Unchanged() const {
    return std::memcmp(den, Den, sizeof den) == 0 && std::memcmp(re, PoleRe, sizeof re) == 0 &&
           std::memcmp(im, PoleIm, sizeof im) == 0 &&
           std::memcmp(static_cast<const void*>(outputs.get()), Outputs,
                       5 * sizeof(OutputChannel)) == 0;
  }
};

TEST_F(CircuitTest, FaultsInTheNormalisationLeaveTheirDocumentedState) {
  struct Case {
    const char* name;
    Edit edit;
    const char* text;
    const char* k12;
    const char* error;
    long double delta;
    bool time_scale_zero;  // otherwise it keeps the previous build's value
  };
  const Case cases[] = {
      {"C1 = 0", Edit::Ec1, "0", "0.5", "Floating point division by zero.", 0.75L, true},
      {"L2 = 0", Edit::El2, "0", "0.6", "Floating point division by zero.", 0.64L, true},
      {"k12 = 1", Edit::Ek12, "1", "1", "Floating point division by zero.", 0, true},
      {"k12 = -1", Edit::Ek12, "-1", "-1", "Floating point division by zero.", 0, true},
      {"k12 = 1.5", Edit::Ek12, "1.5", "1.5", "Invalid floating point operation.", -1.25L, false},
      {"one negative element", Edit::Ec2, "-1e-11", "0.6", "Invalid floating point operation.",
       0.64L, false},
      {"C1 infinite", Edit::Ec1, "1e9999", "0.6", "Floating point division by zero.", 0.64L, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform = HeadlessPlatform();
    ASSERT_TRUE(RunCommand([] {
      ReadParameters();
      BuildCircuit();
    }));
    const long double previous_scale = TimeScale;
    const AnalysisState before;
    platform.SetEditText(Edit::Ek12, c.k12);
    platform.SetEditText(c.edit, c.text);
    EXPECT_FALSE(RunCommand([] {
      ReadParameters();
      BuildCircuit();
    }));
    ASSERT_EQ(platform.errors.size(), 1u);
    EXPECT_EQ(platform.errors[0], c.error);
    EXPECT_EQ(Delta, c.delta) << "Delta holds its new value";
    if (c.time_scale_zero) {
      EXPECT_EQ(TimeScale, 0);
    } else {
      EXPECT_EQ(TimeScale, previous_scale);
    }
    EXPECT_TRUE(before.Unchanged()) << "Den, the poles and the records keep their contents";
    EXPECT_FALSE(GJAllocated);

    // The next command, with sound fields, works.
    platform.SetEditText(c.edit, std::string(Info(c.edit).initial));
    platform.SetEditText(Edit::Ek12, "0.6");
    EXPECT_TRUE(RunCommand([] {
      ReadParameters();
      BuildCircuit();
    }));
    EXPECT_EQ(platform.errors.size(), 1u);
  }
}

TEST_F(CircuitTest, NegativeElementsAreAcceptedWhileEverySquareRootIsOfAPositiveValue) {
  // Both capacitances negative: q > 0 and L1 L2 > 0, so the build goes through, with real
  // poles at +-sqrt(2.5) and +-sqrt(0.625) (a growing response).
  Elements e = reference::DefaultElements();
  e.C1 = -e.C1;
  e.C2 = -e.C2;
  EXPECT_TRUE(Build(e));
  EXPECT_TRUE(platform.errors.empty());
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(Outputs[1].TermKind[j], TermKind::RealPole);

  // C1 and L1 negative keep q > 0, but the gain of VC2 takes sqrt(l1 l2) of a negative value.
  e = reference::DefaultElements();
  e.C1 = -e.C1;
  e.L1 = -e.L1;
  EXPECT_FALSE(Build(e));
  EXPECT_EQ(platform.errors.back(), "Invalid floating point operation.");
}

// Lossless 1:2 circuit: VC2 = 5 (cos w1 t - cos w2 t) with w1,2 = 1/sqrt(L1 C1 (1 +- k)).
TEST_F(CircuitTest, DefaultCircuitAgainstTheAnalyticSolution) {
  const Elements e = reference::DefaultElements();
  ASSERT_TRUE(Build(e));
  const long double w1 = 1 / sqrtl(e.L1 * e.C1 * (1 + e.K12));
  const long double w2 = 1 / sqrtl(e.L1 * e.C1 * (1 - e.K12));
  long double worst = 0;
  for (int n = 0; n <= 1000; ++n) {
    const long double t = n * 8e-9L;
    const long double vc1 = (cosl(w1 * t) + cosl(w2 * t)) / 2;
    const long double vc2 = 5 * (cosl(w1 * t) - cosl(w2 * t));
    worst = std::max(worst, fabsl(EvalOutput(1, t) - vc1));
    worst = std::max(worst, fabsl(EvalOutput(2, t) - vc2) / 10);
  }
  EXPECT_LT(worst, 1e-15L);

  // All the energy in C2 at t = pi sqrt(L1 C1 (1 + k)): VC2 = -sqrt(C1/C2) Vc10 = -10 V.
  const long double t_transfer = kPi * sqrtl(e.L1 * e.C1 * (1 + e.K12));
  EXPECT_NEAR(t_transfer, 3.97383530632e-6L, 1e-17L);
  EXPECT_NEAR(EvalOutput(2, t_transfer), -10, 1e-14L);
  EXPECT_NEAR(EvalOutput(1, t_transfer), 0, 1e-15L);
  EXPECT_NEAR(EvalOutput(3, t_transfer), 0, 1e-12L);
  EXPECT_NEAR(EvalOutput(4, t_transfer), 0, 1e-12L);
}

TEST(ReferenceCircuitTest, TheReferenceReproducesTheAnalyticTransfer) {
  const reference::Circuit circuit(reference::DefaultElements());
  const reference::State peak = circuit.PeakOfVc2(3e-6L, 5e-6L);
  EXPECT_NEAR(peak.t, 3.97383530632e-6L, 1e-15L);
  EXPECT_NEAR(peak.vc2, -10, 1e-16L);
  const reference::State start = circuit.At(0);
  EXPECT_EQ(start.vc1, 1);
  EXPECT_NEAR(circuit.Energy(peak), circuit.Energy(start), 1e-27L);
}

struct WaveformCase {
  const char* name;
  Elements e;
  long double t_end;
};

const WaveformCase kWaveforms[] = {
    {"default, lossless", reference::DefaultElements(), 8e-6L},
    {"R1 = 10, R2 = 300", {1e-9L, 1e-3L, 10, 1e-11L, 0.1L, 300, 0.6L, 1}, 8e-6L},
    {"R1 = 10, R2 = 300, long window", {1e-9L, 1e-3L, 10, 1e-11L, 0.1L, 300, 0.6L, 1}, 80e-6L},
    {"overdamped, real poles", {1e-9L, 1e-3L, 5000, 1e-11L, 0.1L, 5e5L, 0.3L, 1}, 8e-6L},
    {"overdamped primary, lossy secondary",
     {1e-9L, 1e-3L, 3000, 1e-11L, 0.1L, 2000, 0.2L, 1},
     8e-6L},
    {"detuned, negative coupling", {1e-9L, 1e-3L, 5, 1.7e-11L, 0.1L, 100, -0.35L, 12}, 20e-6L},
    {"tight coupling", {2.2e-9L, 4e-4L, 1, 8e-12L, 0.11L, 50, 0.92L, 2}, 10e-6L},
    {"large values", {10e-6L, 2e-3L, 0.5L, 20e-9L, 1.0L, 1000, 0.15L, 20000}, 2e-3L},
};

TEST_F(CircuitTest, WaveformsAgreeWithTheStateEquations) {
  long double largest = 0;
  for (const WaveformCase& c : kWaveforms) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Build(c.e));
    const reference::Circuit circuit(c.e);
    const std::vector<reference::State> states = circuit.Trajectory(0, c.t_end, 801);
    long double peak[4] = {};
    for (const reference::State& s : states) {
      peak[0] = std::max(peak[0], fabsl(s.vc1));
      peak[1] = std::max(peak[1], fabsl(s.vc2));
      peak[2] = std::max(peak[2], fabsl(s.il1));
      peak[3] = std::max(peak[3], fabsl(s.il2));
    }
    long double worst[4] = {};
    for (const reference::State& s : states) {
      const long double expected[4] = {s.vc1, s.vc2, s.il1 * RFactor, s.il2 * RFactor};
      for (int i = 0; i < 4; ++i) {
        const long double scale = peak[i] * (i >= 2 ? RFactor : 1);
        worst[i] = std::max(worst[i], fabsl(EvalOutput(i + 1, s.t) - expected[i]) / scale);
      }
    }
    for (int i = 0; i < 4; ++i) {
      EXPECT_LT(worst[i], 1e-12L) << Outputs[i + 1].Name << " relative to its peak";
      largest = std::max(largest, worst[i]);
    }
  }
  RecordProperty("largest_relative_error", std::to_string(static_cast<double>(largest)));
  std::printf("largest waveform error relative to the peak: %.3Le\n", largest);
}

TEST_F(CircuitTest, ThePeakOfVc2AgreesWithTheStateEquations) {
  for (const WaveformCase& c : kWaveforms) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Build(c.e));
    const reference::State peak = reference::Circuit(c.e).PeakOfVc2(0, c.t_end);
    EXPECT_NEAR(EvalOutput(2, peak.t), peak.vc2, 1e-12L * fabsl(peak.vc2));
  }
}

TEST_F(CircuitTest, PhysicalRelations) {
  for (const WaveformCase& c : kWaveforms) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Build(c.e));
    EXPECT_NEAR(EvalOutput(1, 0), c.e.Vc10, 1e-15L * fabsl(c.e.Vc10)) << "VC1(0) = Vc10";
    EXPECT_NEAR(EvalOutput(2, 0), 0, 1e-15L * fabsl(c.e.Vc10));
    EXPECT_NEAR(EvalOutput(3, 0), 0, 1e-15L * fabsl(c.e.Vc10) * RFactor);
    // IL2 = -C2 dVC2/dt (times RFactor), by a fourth-order central difference.
    const long double h = c.t_end * 1e-5L;
    long double peak = 0;
    for (int n = 1; n < 40; ++n) peak = std::max(peak, fabsl(EvalOutput(4, n * c.t_end / 40)));
    for (int n = 1; n < 40; ++n) {
      const long double t = n * c.t_end / 40;
      const long double derivative = (8 * (EvalOutput(2, t + h) - EvalOutput(2, t - h)) -
                                      (EvalOutput(2, t + 2 * h) - EvalOutput(2, t - 2 * h))) /
                                     (12 * h);
      EXPECT_NEAR(EvalOutput(4, t), -c.e.C2 * derivative * RFactor, 1e-8L * peak) << "t " << t;
    }
  }
}

TEST_F(CircuitTest, EnergyIsConservedWithoutLosses) {
  const Elements e = reference::DefaultElements();
  ASSERT_TRUE(Build(e));
  const long double m = e.K12 * sqrtl(e.L1 * e.L2);
  const long double initial = e.C1 * e.Vc10 * e.Vc10 / 2;
  for (int n = 0; n <= 200; ++n) {
    const long double t = n * 5e-8L;
    const long double v1 = EvalOutput(1, t), v2 = EvalOutput(2, t);
    const long double i1 = EvalOutput(3, t) / RFactor, i2 = EvalOutput(4, t) / RFactor;
    const long double energy =
        (e.C1 * v1 * v1 + e.C2 * v2 * v2 + e.L1 * i1 * i1 + e.L2 * i2 * i2) / 2 + m * i1 * i2;
    EXPECT_NEAR(energy / initial, 1, 1e-15L) << "t " << t;
  }
}

TEST_F(CircuitTest, GrowingWaveformsWithNegativeResistance) {
  Elements e = reference::DefaultElements();
  e.R1 = -20;
  ASSERT_TRUE(Build(e));
  const reference::Circuit circuit(e);
  for (const reference::State& s : circuit.Trajectory(0, 20e-6L, 101)) {
    EXPECT_NEAR(EvalOutput(2, s.t), s.vc2, 1e-12L * 50);
  }
}

}  // namespace
}  // namespace quibrex
