// The response with the spark gap's arc and quench against independent solutions: a
// quadruple-precision integration of the switched state equations with its own event location
// (switched_reference.h), the secondary's analytic ring-down after the quench, the gap's rule at
// a zero of IL1 and the energy balance; and the plain response left as it was at the defaults.
#include "analysis/spark_gap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/time_response.h"
#include "app/command.h"
#include "app/gap_settings.h"
#include "app/parameters.h"
#include "reference_circuit.h"
#include "segment_losses.h"
#include "support/headless_fixture.h"
#include "switched_reference.h"

namespace quibrex {
namespace {

using reference::Elements;
using reference::Gap;
using Rule = reference::Gap::Rule;

// A coil of real size: 10 nF and 60 uH in the primary, 15 pF and 40 mH in the secondary (both
// near 205 kHz), charged to 10 kV; k12 sets the modes: 0.6 gives 1:2, 5/13 gives 2:3.
Elements Coil(long double k12, bool lossy, bool detuned = false) {
  Elements e{};
  e.C1 = 10e-9L;
  e.L1 = detuned ? 45e-6L : 60e-6L;
  e.R1 = lossy ? 0.5L : 0;
  e.C2 = 15e-12L;
  e.L2 = 40e-3L;
  e.R2 = lossy ? 60 : 0;
  e.K12 = k12;
  e.Vc10 = 10000;
  return e;
}

constexpr long double kModes12 = 0.6L;
constexpr long double kModes23 = 5.0L / 13;

QuenchRule RuleOf(const Gap& gap) {
  QuenchRule q;
  q.kind = gap.rule == Rule::kNever   ? QuenchKind::kNever
           : gap.rule == Rule::kNotch ? QuenchKind::kNotch
                                      : QuenchKind::kAfter;
  q.notch = gap.notch;
  q.after = gap.after;
  return q;
}

class SparkGapTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ListTerms = false;
  }
  void TearDown() override {
    ArcVoltage = 0;
    Quench = QuenchRule{};
    HeadlessTest::TearDown();
  }

  // Builds the circuit of e with the gap's settings as a command; RFactor 1, TMax t_max.
  void Build(const Elements& e, const Gap& gap, long double t_max) {
    C1 = e.C1, L1 = e.L1, R1 = e.R1, C2 = e.C2, L2 = e.L2, R2 = e.R2, K12 = e.K12, Vc10 = e.Vc10;
    RFactor = 1;
    TMin = 0;
    TMax = t_max;
    ArcVoltage = gap.varc;
    Quench = RuleOf(gap);
    ASSERT_TRUE(RunCommand(BuildCircuit));
  }
};

std::vector<long double> Instants(long double t_end, int count) {
  std::vector<long double> t(count);
  for (int k = 0; k < count; ++k) t[k] = t_end * k / (count - 1);
  return t;
}

// The largest |output| over the reference's samples, per output 1..4.
std::vector<long double> Peaks(const std::vector<reference::State>& samples) {
  std::vector<long double> peak(5, 0);
  for (const auto& s : samples) {
    const long double v[5] = {0, s.vc1, s.vc2, s.il1, s.il2};
    for (int i = 1; i <= 4; ++i) peak[i] = std::max(peak[i], fabsl(v[i]));
  }
  return peak;
}

struct Row {
  const char* name;
  Elements e;
  Gap gap;
};

const long double kEnd = 300e-6L;  // about sixty periods of the tuned loops

std::vector<Row> AccuracyRows() {
  const auto gap = [](long double varc, Rule rule, int notch = 0, long double after = 0) {
    Gap g;
    g.varc = varc;
    g.rule = rule;
    g.notch = notch;
    g.after = after;
    return g;
  };
  return {
      {"lossless 1:2, 0 V, notch 1", Coil(kModes12, false), gap(0, Rule::kNotch, 1)},
      {"lossy 1:2, 0 V, notch 1", Coil(kModes12, true), gap(0, Rule::kNotch, 1)},
      {"lossy 1:2, 50 V, notch 1", Coil(kModes12, true), gap(50, Rule::kNotch, 1)},
      {"lossy 1:2, 500 V, notch 2", Coil(kModes12, true), gap(500, Rule::kNotch, 2)},
      {"lossless 2:3, 50 V, notch 2", Coil(kModes23, false), gap(50, Rule::kNotch, 2)},
      {"lossy 2:3, 500 V, notch 1", Coil(kModes23, true), gap(500, Rule::kNotch, 1)},
      {"lossy 2:3, 0 V, notch 2", Coil(kModes23, true), gap(0, Rule::kNotch, 2)},
      {"lossy detuned, 0 V, after 40 us", Coil(0.2L, true, true), gap(0, Rule::kAfter, 0, 40e-6L)},
      {"lossless detuned, 500 V, after 25 us", Coil(0.2L, false, true),
       gap(500, Rule::kAfter, 0, 25e-6L)},
      {"lossy 1:2, 50 V, never", Coil(kModes12, true), gap(50, Rule::kNever)},
      {"lossless 1:2, 50 V, after 30 us", Coil(kModes12, false), gap(50, Rule::kAfter, 0, 30e-6L)},
      // Uncoupled tuned loops: a double pole pair, whose terms carry a power of t.
      {"repeated poles, 50 V, after 20 us", Coil(0, false), gap(50, Rule::kAfter, 0, 20e-6L)},
  };
}

// Every sample of the four outputs within 1e-10 of its peak and the quench within 1e-14 s of the
// integration's, on circuits lossless and lossy, of modes 1:2, 2:3 and detuned, with arcs of 0,
// 50 and 500 V going out at notch 1, notch 2, after a time or by the rule alone. The samples
// include instants just around the quench.
TEST_F(SparkGapTest, MatchesTheSwitchedIntegrationOnATableOfCircuits) {
  for (const Row& row : AccuracyRows()) {
    SCOPED_TRACE(row.name);
    const reference::SwitchedCircuit ref(row.e, row.gap);
    const std::vector<long double> coarse = Instants(kEnd, 1201);
    const reference::SwitchedRun first = ref.Run({}, kEnd);
    ASSERT_TRUE(first.quenched);
    std::vector<long double> t = coarse;
    for (const long double d : {-1e-9L, -1e-12L, 1e-12L, 1e-9L}) t.push_back(first.quench_time + d);
    std::sort(t.begin(), t.end());
    const reference::SwitchedRun run = ref.Run(t, kEnd);
    Build(row.e, row.gap, kEnd);
    ASSERT_TRUE(GapPiecewise);
    if (row.e.K12 == 0) {
      EXPECT_EQ(*std::max_element(Outputs[1].Order + 1, Outputs[1].Order + 5), 2);
    }
    const GapOutcome outcome = FindGapQuench();
    ASSERT_TRUE(outcome.quenched);
    EXPECT_NEAR(outcome.time, run.quench_time, 1e-14L);
    const std::vector<long double> peak = Peaks(run.samples);
    long double worst[5] = {};
    for (const reference::State& s : run.samples) {
      const long double want[5] = {0, s.vc1, s.vc2, s.il1, s.il2};
      for (int i = 1; i <= 4; ++i) {
        // An output the circuit leaves at 0 (VC2 and IL2 uncoupled) counts in its own unit.
        const long double error = fabsl(EvalOutput(i, s.t) - want[i]) / fmaxl(peak[i], 1e-300L);
        worst[i] = std::max(worst[i], error);
      }
    }
    std::printf("%-38s quench %.9Le s (%+.1Le), notch %d: errors %.1Le %.1Le %.1Le %.1Le\n",
                row.name, outcome.time, outcome.time - run.quench_time, outcome.notch, worst[1],
                worst[2], worst[3], worst[4]);
    for (int i = 1; i <= 4; ++i) EXPECT_LE(worst[i], 1e-10L) << "output " << i;
  }
}

// The integration's own error: halving its step changes no sample by more than 1e-20 of the
// peak, and the quench not by 1e-22 s.
TEST_F(SparkGapTest, TheIntegrationsErrorEstimateIsFarBelowTheTolerance) {
  const Elements e = Coil(kModes12, true);
  Gap gap;
  gap.varc = 50;
  gap.rule = Rule::kNotch;
  gap.notch = 2;
  const reference::SwitchedCircuit ref(e, gap);
  const std::vector<long double> t = Instants(kEnd, 301);
  const reference::SwitchedRun a = ref.Run(t, kEnd, 1), b = ref.Run(t, kEnd, 0.5);
  ASSERT_TRUE(a.quenched && b.quenched);
  const std::vector<long double> peak = Peaks(a.samples);
  long double worst = 0;
  for (size_t k = 0; k < t.size(); ++k) {
    const long double va[5] = {0, a.samples[k].vc1, a.samples[k].vc2, a.samples[k].il1,
                               a.samples[k].il2};
    const long double vb[5] = {0, b.samples[k].vc1, b.samples[k].vc2, b.samples[k].il1,
                               b.samples[k].il2};
    for (int i = 1; i <= 4; ++i) worst = std::max(worst, fabsl(va[i] - vb[i]) / peak[i]);
  }
  std::printf("integration error estimate: %.1Le of the peak, quench %.1Le s\n", worst,
              fabsl(a.quench_time - b.quench_time));
  EXPECT_LE(worst, 1e-20L);
  EXPECT_LE(fabsl(a.quench_time - b.quench_time), 1e-22L);
}

// With no arc and notch 1, after the quench VC2 and IL2 are the secondary's own ring-down from
// its state at the quench, s1,2 = -R2/(2 L2) +- j sqrt(1/(L2 C2) - (R2/(2 L2))^2) as complex
// exponentials, IL1 is 0 and VC1 stays; before it the gap conducts. The state at the quench comes
// from the segment before it, evaluated there.
TEST_F(SparkGapTest, AfterTheFirstNotchTheSecondaryRingsDownAlone) {
  for (const bool lossy : {false, true}) {
    SCOPED_TRACE(lossy ? "lossy" : "lossless");
    const Elements e = Coil(kModes12, lossy);
    Gap gap;
    gap.rule = Rule::kNotch;
    gap.notch = 1;
    Build(e, gap, kEnd);
    const GapOutcome outcome = FindGapQuench();
    ASSERT_TRUE(outcome.quenched);
    EXPECT_EQ(outcome.notch, 1);
    EXPECT_FALSE(outcome.by_rule);
    const long double tq = outcome.time;
    ASSERT_GE(GapSegmentCount, 2);
    long double at[5];
    GapStateIn(GapSegmentCount - 1, tq, at);  // the conducting segment, to the quench
    EXPECT_LT(fabsl(at[3]), 1e-9L);           // amperes, of a primary current near 100 A
    using C = std::complex<long double>;
    const long double a = e.R2 / (2 * e.L2);
    const C w = std::sqrt(C(1 / (e.L2 * e.C2) - a * a));
    const C s1 = -a + C(0, 1) * w, s2 = -a - C(0, 1) * w;
    // VC2 = A e^(s1 t) + B e^(s2 t), A + B = VC2(tq), s1 A + s2 B = dVC2/dt = -IL2(tq)/C2.
    const C dv = -at[4] / e.C2;
    const C coef_a = (dv - s2 * at[2]) / (s1 - s2), coef_b = at[2] - coef_a;
    long double peak[2] = {}, worst[2] = {};
    for (int k = 0; k <= 2000; ++k) {
      const long double t = tq + (kEnd - tq) * k / 2000;
      const C x1 = std::exp(s1 * (t - tq)), x2 = std::exp(s2 * (t - tq));
      const long double vc2 = (coef_a * x1 + coef_b * x2).real();
      const long double il2 = (-e.C2 * (s1 * coef_a * x1 + s2 * coef_b * x2)).real();
      peak[0] = std::max(peak[0], fabsl(vc2));
      peak[1] = std::max(peak[1], fabsl(il2));
      worst[0] = std::max(worst[0], fabsl(EvalOutput(2, t) - vc2));
      worst[1] = std::max(worst[1], fabsl(EvalOutput(4, t) - il2));
      EXPECT_EQ(EvalOutput(3, t), 0);
      EXPECT_EQ(EvalOutput(1, t), EvalOutput(1, tq));
      EXPECT_NEAR(EvalOutput(1, t), at[1], 1e-15L * e.Vc10);
    }
    EXPECT_LE(worst[0], 1e-12L * peak[0]);
    EXPECT_LE(worst[1], 1e-12L * peak[1]);
    // Just before the quench the primary still carries current.
    EXPECT_NE(EvalOutput(3, tq - 1e-7L), 0);
  }
}

// With an arc of 3 kV on 10 kV the primary runs out of drive within a few half-cycles: the gap
// goes out by the rule before the first notch. At every zero before, the drive towards the other
// direction exceeded the arc; at the quench it does not; the integration agrees.
TEST_F(SparkGapTest, ALargeArcGoesOutWhenTheDriveFallsBelowIt) {
  const Elements e = Coil(kModes12, true);
  Gap gap;
  gap.varc = 3000;
  gap.rule = Rule::kNotch;
  gap.notch = 1;
  Build(e, gap, kEnd);
  const GapOutcome outcome = FindGapQuench();
  ASSERT_TRUE(outcome.quenched);
  EXPECT_TRUE(outcome.by_rule);
  EXPECT_EQ(outcome.notch, 0);
  const long double mutual = e.K12 * sqrtl(e.L1 * e.L2);
  const auto drive = [&](const long double(&v)[5]) {
    return v[1] - mutual / e.L2 * (v[2] - e.R2 * v[4]);
  };
  ASSERT_GE(GapSegmentCount, 2);
  for (int32_t k = 2; k <= GapSegmentCount; ++k) {
    const GapSegment& s = GapSegments[k];
    const GapSegment& before = GapSegments[k - 1];
    long double v[5];
    GapStateIn(k - 1, s.T0, v);  // the state the zero was reached with
    EXPECT_LE(fabsl(v[3]), 1e-9L);
    const long double towards = -before.sign * drive(v);
    if (k < GapSegmentCount) {
      EXPECT_EQ(s.kind, SegmentKind::kConducting);
      EXPECT_GT(towards, gap.varc) << "zero " << k - 1;
    } else {
      EXPECT_EQ(s.kind, SegmentKind::kQuenched);
      EXPECT_LE(towards, gap.varc);
    }
  }
  const reference::SwitchedRun run = reference::SwitchedCircuit(e, gap).Run({}, kEnd);
  ASSERT_TRUE(run.quenched);
  EXPECT_NEAR(outcome.time, run.quench_time, 1e-14L);
  EXPECT_EQ(run.zeros_before_quench, GapSegmentCount - 1);
}

// A small arc on a low-loss coil conducts for thousands of half-cycles before the drive falls
// to it: every segment the run needs is found, so the samples long after the two-thousandth
// zero, the quench by the rule and the arc's loss agree with the integration to the run's end.
// A weakly coupled lossless primary gives the arc nearly all of its loss.
TEST_F(SparkGapTest, ThousandsOfHalfCyclesAreFollowedToTheRunsEnd) {
  struct Case {
    const char* name;
    long double r1, k12, varc;
  };
  const Case cases[] = {{"R1 0.05, k12 0.2, 2 V", 0.05L, 0.2L, 2},
                        {"R1 0, k12 0.001, 1 V", 0, 0.001L, 1}};
  const long double t_end = 8e-3L;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Elements e = Coil(c.k12, true);
    e.R1 = c.r1;
    e.R2 = 5;
    Gap gap;
    gap.varc = c.varc;
    // From a quarter of the run to its end, where a formula run on past its zero would ring.
    std::vector<long double> t;
    for (int k = 0; k <= 600; ++k) t.push_back(t_end * (0.25L + 0.75L * k / 600));
    const reference::SwitchedRun run = reference::SwitchedCircuit(e, gap).Run(t, t_end, 1, true);
    ASSERT_TRUE(run.quenched);
    ASSERT_GT(run.zeros_before_quench, 2000);
    Build(e, gap, t_end);
    const GapOutcome outcome = FindGapQuench();
    ASSERT_TRUE(outcome.quenched);
    EXPECT_TRUE(outcome.by_rule);
    EXPECT_EQ(GapSegmentCount, run.zeros_before_quench + 1);
    EXPECT_NEAR(outcome.time, run.quench_time, 1e-12L);
    const long double initial = e.C1 * e.Vc10 * e.Vc10 / 2;
    EXPECT_NEAR(outcome.arc_loss, run.arc_loss, 1e-9L * initial);
    const std::vector<long double> peak = Peaks(run.samples);
    long double worst[5] = {};
    for (const reference::State& s : run.samples) {
      const long double want[5] = {0, s.vc1, s.vc2, s.il1, s.il2};
      for (int i = 1; i <= 4; ++i)
        worst[i] = std::max(worst[i], fabsl(EvalOutput(i, s.t) - want[i]) / peak[i]);
    }
    std::printf(
        "%-22s %d zeros, quench %.9Le s (%+.1Le), arc %.6Lf J (%+.1Le): errors %.1Le "
        "%.1Le %.1Le %.1Le\n",
        c.name, run.zeros_before_quench, outcome.time, outcome.time - run.quench_time,
        outcome.arc_loss, outcome.arc_loss - run.arc_loss, worst[1], worst[2], worst[3], worst[4]);
    for (int i = 1; i <= 4; ++i) EXPECT_LE(worst[i], 1e-8L) << "output " << i;
  }
}

// A slow primary beside a secondary a hundred thousand times faster, uncoupled, lossless: each
// half-cycle of IL1 spans some 800 000 samples of the fastest pole, and is still followed to its
// zero. The primary alone with its arc is exact: each half-cycle lasts pi sqrt(L1 C1), VC1 swings
// about the arc's +-Varc so that |VC1| falls by 2 Varc each time, and at 0 V the drive is gone.
TEST_F(SparkGapTest, AHalfCycleOfManySamplesIsFollowedToItsZero) {
  Elements e{};
  e.C1 = 10e-6L;
  e.L1 = 2.5e-3L;
  e.C2 = 2.5e-12L;
  e.L2 = 1e-6L;
  e.Vc10 = 10000;
  Gap gap;
  gap.varc = 1000;
  const long double half = 3.14159265358979323846264338327950288L * sqrtl(e.L1 * e.C1);
  const long double omega = 1 / sqrtl(e.L1 * e.C1);
  Build(e, gap, 6 * half);
  const GapOutcome outcome = FindGapQuench();
  ASSERT_TRUE(outcome.quenched);
  EXPECT_TRUE(outcome.by_rule);
  EXPECT_EQ(GapSegmentCount, 6);
  EXPECT_NEAR(outcome.time, 5 * half, 1e-12L * half);
  long double worst_vc1 = 0, worst_il1 = 0;
  for (int n = 1; n <= 5; ++n) {
    const long double sign = n % 2 == 1 ? 1 : -1;
    const long double start = sign * (e.Vc10 - 2 * (n - 1) * gap.varc), rest = sign * gap.varc;
    for (int k = 1; k < 40; ++k) {
      const long double phase = 3.14159265358979323846264338327950288L * k / 40;
      const long double t = (n - 1) * half + phase / omega;
      const long double vc1 = rest + (start - rest) * cosl(phase);
      const long double il1 = e.C1 * omega * (start - rest) * sinl(phase);
      worst_vc1 = std::max(worst_vc1, fabsl(EvalOutput(1, t) - vc1));
      worst_il1 = std::max(worst_il1, fabsl(EvalOutput(3, t) - il1));
    }
  }
  EXPECT_LE(worst_vc1, 1e-9L * e.Vc10);
  EXPECT_LE(worst_il1, 1e-9L * e.Vc10 / sqrtl(e.L1 / e.C1));
  EXPECT_EQ(EvalOutput(3, 5.5L * half), 0);
  EXPECT_NEAR(EvalOutput(1, 5.5L * half), 0, 1e-9L * e.Vc10);
}

// The scan's limits fail the run naming them rather than letting a segment's formula run on: an
// overdamped primary (1 H, 1 uF, 10 kohm) beside a secondary of 1e9 rad/s it does not reach has
// no zero of IL1 within 20 ms, some 5e7 samples of the fastest pole, past the 2^25 a half-cycle
// may take; and a lossless coil whose arc of 1 uV takes millions of half-cycles to go out needs
// more segments than a run may hold within 3 s.
TEST_F(SparkGapTest, TheScansLimitsFailTheRunNamingThem) {
  Gap gap;
  gap.varc = 0.1L;
  C1 = 1e-6L, L1 = 1, R1 = 1e4L, C2 = 1e-12L, L2 = 1e-6L, R2 = 0, K12 = 0, Vc10 = 1;
  RFactor = 1;
  TMin = 0;
  TMax = 20e-3L;
  ArcVoltage = gap.varc;
  Quench = RuleOf(gap);
  EXPECT_FALSE(RunCommand(BuildCircuit));
  ASSERT_FALSE(platform.errors.empty());
  EXPECT_EQ(platform.errors.back(),
            "The primary current finds no zero within 33554432 samples of its fastest "
            "oscillation: shorten Tmax.");
  platform.errors.clear();
  Elements coil = Coil(0.2L, false);
  Gap tiny;
  tiny.varc = 1e-6L;
  C1 = coil.C1, L1 = coil.L1, R1 = 0, C2 = coil.C2, L2 = coil.L2, R2 = 0, K12 = coil.K12;
  Vc10 = coil.Vc10;
  TMax = 3;
  ArcVoltage = tiny.varc;
  Quench = RuleOf(tiny);
  EXPECT_FALSE(RunCommand(BuildCircuit));
  ASSERT_FALSE(platform.errors.empty());
  EXPECT_EQ(
      platform.errors.back(),
      "The spark gap conducts for more than 500000 half-cycles of IL1 within the run: shorten "
      "Tmax.");
}

// A gap that would go out only after the run's end has not gone out within it: no quench, and
// the arc's loss is what it took up to the end, as the integration to that instant gives it.
TEST_F(SparkGapTest, AQuenchAfterTheRunsEndIsNotOne) {
  const Elements e = Coil(0.2L, true);
  Gap gap;
  gap.varc = 50;
  const reference::SwitchedCircuit ref(e, gap);
  const reference::SwitchedRun whole = ref.Run({}, 400e-6L);
  ASSERT_TRUE(whole.quenched);
  const long double t_end = 60e-6L;
  ASSERT_GT(whole.quench_time, t_end);
  const reference::SwitchedRun run = ref.Run({}, t_end, 1, true);
  ASSERT_FALSE(run.quenched);
  Build(e, gap, t_end);
  const GapOutcome outcome = FindGapQuench();
  EXPECT_FALSE(outcome.quenched);
  const long double initial = e.C1 * e.Vc10 * e.Vc10 / 2;
  EXPECT_NEAR(outcome.arc_loss, run.arc_loss, 1e-12L * initial);
  // The same circuit run on past the quench reports it.
  Build(e, gap, 400e-6L);
  const GapOutcome longer = FindGapQuench();
  EXPECT_TRUE(longer.quenched);
  EXPECT_NEAR(longer.time, whole.quench_time, 1e-13L);
}

// A gap whose arc is not below the charge never fires: nothing moves, C1 keeps its charge.
TEST_F(SparkGapTest, AnArcAboveTheChargeNeverFires) {
  Gap gap;
  gap.varc = 10000;
  Build(Coil(kModes12, true), gap, kEnd);
  const GapOutcome outcome = FindGapQuench();
  EXPECT_TRUE(outcome.quenched);
  EXPECT_EQ(outcome.time, 0);
  for (const long double t : {0.0L, 1e-6L, 1e-4L}) {
    EXPECT_EQ(EvalOutput(1, t), 10000);
    EXPECT_EQ(EvalOutput(2, t), 0);
    EXPECT_EQ(EvalOutput(3, t), 0);
    EXPECT_EQ(EvalOutput(4, t), 0);
  }
}

// The energy balance closes within 1e-12 of the initial energy: what the elements hold at the
// end, plus what R1 and R2 dissipated (the response's squares integrated by 16-point
// Gauss-Legendre over pieces of a tenth of a period within each segment), plus the arc's share
// Varc |VC1 change| C1 of each conducting segment, as the outcome reports it; and the arc's share
// agrees with the integration's.
TEST_F(SparkGapTest, TheEnergyBalanceCloses) {
  struct Case {
    const char* name;
    Elements e;
    long double varc;
    int notch;
  };
  const Case cases[] = {{"lossy 1:2, 500 V, notch 2", Coil(kModes12, true), 500, 2},
                        {"lossy 2:3, 50 V, notch 1", Coil(kModes23, true), 50, 1},
                        {"lossless 1:2, 500 V, notch 1", Coil(kModes12, false), 500, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gap gap;
    gap.varc = c.varc;
    gap.rule = Rule::kNotch;
    gap.notch = c.notch;
    const long double t_end = 150e-6L;
    Build(c.e, gap, t_end);
    const GapOutcome outcome = FindGapQuench();
    ASSERT_TRUE(outcome.quenched);
    const long double piece = 0.1L * 2 * 3.14159265358979L * sqrtl(c.e.L1 * c.e.C1);
    const testing::ResistorLosses losses = testing::LossesUpTo(t_end, piece, c.e.R1, c.e.R2);
    const long double r1_loss = losses.r1, r2_loss = losses.r2;
    long double v[5];
    GapStateIn(GapSegmentCount, t_end, v);
    const long double mutual = c.e.K12 * sqrtl(c.e.L1 * c.e.L2);
    const long double held = (c.e.C1 * v[1] * v[1] + c.e.C2 * v[2] * v[2] + c.e.L1 * v[3] * v[3] +
                              c.e.L2 * v[4] * v[4]) /
                                 2 +
                             mutual * v[3] * v[4];
    const long double initial = c.e.C1 * c.e.Vc10 * c.e.Vc10 / 2;
    const long double balance = held + r1_loss + r2_loss + outcome.arc_loss - initial;
    std::printf("%-30s held %.6Lf  R1 %.6Lf  R2 %.6Lf  arc %.6Lf J, off by %.1Le\n", c.name, held,
                r1_loss, r2_loss, outcome.arc_loss, balance / initial);
    EXPECT_LE(fabsl(balance), 1e-12L * initial);
    EXPECT_GT(outcome.arc_loss, 0);
    const reference::SwitchedRun run = reference::SwitchedCircuit(c.e, gap).Run({}, t_end, 1, true);
    EXPECT_NEAR(outcome.arc_loss, run.arc_loss, 1e-12L * initial);
    EXPECT_NEAR(r1_loss, run.r1_loss, 1e-12L * initial);
    EXPECT_NEAR(r2_loss, run.r2_loss, 1e-12L * initial);
  }
}

// At the defaults nothing of the gap runs: the build is not piecewise, and the outputs are the
// plain response's to the bit, as they were before the settings were set and cleared again.
TEST_F(SparkGapTest, AtTheDefaultsThePlainResponseKeepsItsBits) {
  const Elements e = Coil(kModes12, true);
  Build(e, Gap{}, kEnd);
  EXPECT_FALSE(GapPiecewise);
  long double before[5][50];
  for (int i = 1; i <= 4; ++i)
    for (int k = 0; k < 50; ++k) before[i][k] = EvalOutput(i, k * 3e-6L);
  Gap gap;
  gap.varc = 50;
  Build(e, gap, kEnd);
  EXPECT_TRUE(GapPiecewise);
  Build(e, Gap{}, kEnd);
  EXPECT_FALSE(GapPiecewise);
  for (int i = 1; i <= 4; ++i)
    for (int k = 0; k < 50; ++k) {
      const long double now = EvalOutput(i, k * 3e-6L);
      EXPECT_EQ(std::memcmp(&now, &before[i][k], 10), 0);
    }
}

// With no arc and a quench far beyond the plot the gap conducts throughout: the segments, each
// restarted from the state at a zero of IL1, join into the plain response, within 1e-15 of each
// output's peak.
TEST_F(SparkGapTest, WithNoArcTheSegmentsJoinIntoThePlainResponse) {
  const Elements e = Coil(kModes23, true);
  Build(e, Gap{}, kEnd);
  long double plain[5][40];
  for (int i = 1; i <= 4; ++i)
    for (int k = 0; k < 40; ++k) plain[i][k] = EvalOutput(i, k * 5e-6L);
  Gap gap;
  gap.rule = Rule::kAfter;
  gap.after = 1;
  Build(e, gap, kEnd);
  for (int i = 1; i <= 4; ++i) {
    long double peak = 0;
    for (int k = 0; k < 40; ++k) peak = std::max(peak, fabsl(plain[i][k]));
    for (int k = 0; k < 40; ++k)
      EXPECT_NEAR(EvalOutput(i, k * 5e-6L), plain[i][k], 1e-15L * peak) << i << " " << k;
  }
}

}  // namespace
}  // namespace quibrex
