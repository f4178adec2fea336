// The driven coil's response, exact piecewise, against analytic solutions of the primary alone
// (uncoupled): driven from rest by +-V at each zero of IL1 the lossless tank's n-th half-cycle
// peaks at (2n - 1) V / sqrt(L1/C1); a lead switches exactly that long before each zero; after
// the burst the diodes take 2V of VC1's swing each half-cycle until it falls within V.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/spark_gap.h"
#include "analysis/time_response.h"
#include "app/command.h"
#include "app/drive_settings.h"
#include "app/parameters.h"
#include "driven_reference.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

constexpr long double kPi = 3.14159265358979323846264338327950288L;

class DriveTest : public HeadlessTest {
 protected:
  // A primary of 68 nF and 6.3 uH beside a secondary it does not reach (k12 0), from rest.
  void SetUp() override {
    HeadlessTest::SetUp();
    ListTerms = false;
    C1 = 68e-9L, L1 = 6.3e-6L, R1 = 0, C2 = 14.4e-12L, L2 = 30e-3L, R2 = 40, K12 = 0, Vc10 = 0;
    RFactor = 1;
  }
  void TearDown() override {
    Drive = DriveSettings{};
    HeadlessTest::TearDown();
  }

  void Build(const DriveSettings& drive, long double t_max) {
    TMin = 0;
    TMax = t_max;
    Drive = drive;
    ASSERT_TRUE(RunCommand(BuildCircuit));
    ASSERT_TRUE(GapPiecewise);
    ASSERT_TRUE(Driven);
  }

  long double Half() const { return kPi * sqrtl(L1 * C1); }
  long double Impedance() const { return sqrtl(L1 / C1); }
};

DriveSettings Bridge(DriveKind kind, long double bus, long double on_time) {
  DriveSettings d;
  d.kind = kind;
  d.bus_voltage = bus;
  d.on_time = on_time;
  return d;
}

// Each half-cycle lasts pi sqrt(L1 C1) and peaks at (2n - 1) V / Z; VC1 swings to -+2nV at its
// end; the half bridge at 2V is the full bridge at V, to the byte.
TEST_F(DriveTest, ALosslessTankGrowsByTwiceTheDriveEachHalfCycle) {
  const int n_half = 8;
  const DriveSettings full = Bridge(DriveKind::kFull, 100, 7.5L * Half());
  Build(full, 12 * Half());
  const DriveOutcome outcome = FindDriveOutcome();
  const std::vector<DriveHalfCycle> cycles = DriveHalfCycles();
  ASSERT_TRUE(outcome.burst_ended);
  ASSERT_EQ(cycles.size(), static_cast<size_t>(n_half));
  for (int n = 1; n <= n_half; ++n) {
    SCOPED_TRACE(n);
    const DriveHalfCycle& h = cycles[n - 1];
    EXPECT_NEAR(h.start, (n - 1) * Half(), 1e-15L * Half() * n);
    EXPECT_NEAR(h.end, n * Half(), 1e-15L * Half() * n);
    EXPECT_NEAR(h.peak, (2 * n - 1) * 100 / Impedance(), 1e-12L * (2 * n - 1) * 100 / Impedance());
    EXPECT_NEAR(h.peak_time, (n - 0.5L) * Half(), 1e-9L * Half());
    EXPECT_EQ(h.drive, n % 2 == 1 ? 100 : -100);
    EXPECT_EQ(h.switch_current, 0);
    const long double vc1 = EvalOutput(1, h.end);
    EXPECT_NEAR(vc1, (n % 2 == 1 ? -1 : 1) * 2 * n * 100.0L, 1e-9L * 2 * n * 100);
  }
  EXPECT_NEAR(outcome.burst_end, n_half * Half(), 1e-14L * Half());
  std::vector<long double> full_samples;
  for (int k = 0; k <= 200; ++k) full_samples.push_back(EvalOutput(3, 12 * Half() * k / 200));
  Build(Bridge(DriveKind::kHalf, 200, full.on_time), 12 * Half());
  for (int k = 0; k <= 200; ++k) EXPECT_EQ(EvalOutput(3, 12 * Half() * k / 200), full_samples[k]);
}

// After the burst the diodes put -V sign(IL1) in the primary: the lossless tank's swing about
// the bus falls by 2V each half-cycle, from 2nV to within V, where the primary opens for good
// (the secondary holds nothing to reopen it).
TEST_F(DriveTest, TheDiodesReturnTheTanksEnergyToTheBus) {
  Build(Bridge(DriveKind::kFull, 100, 3.5L * Half()), 12 * Half());
  const DriveOutcome outcome = FindDriveOutcome();
  ASSERT_TRUE(outcome.burst_ended);
  ASSERT_EQ(DriveHalfCycles().size(), 4u);
  // After 4 half-cycles VC1 = +800 V; the diodes' half-cycles leave 600, 400, 200 and 0 V swings
  // of VC1 about +-100 V: |VC1| at their ends 600, 400, 200, 0... the last leaves |w| within V.
  ASSERT_TRUE(outcome.diodes_ended);
  const long double expect_vc1[] = {800, -600, 400, -200, 0};
  for (int n = 0; n < 5; ++n) {
    const long double t = (4 + n) * Half();
    EXPECT_NEAR(EvalOutput(1, t), expect_vc1[n], 1e-9L * 800) << n;
  }
  EXPECT_NEAR(outcome.diodes_end, 8 * Half(), 1e-13L * Half());
  EXPECT_EQ(EvalOutput(3, 10 * Half()), 0);
  long double from = 0, to = 0;
  BusEnergyUpTo(12 * Half(), &from, &to);
  // Lossless: all that came from the bus goes back to it.
  const long double e = 68e-9L * 800 * 800 / 2;
  EXPECT_NEAR(from, e, 1e-12L * e);
  EXPECT_NEAR(to, e, 1e-12L * e);
}

// With a lead the bridge reverses LeadTime before each zero of the current as it then flows:
// the switching current is IL1 there.
TEST_F(DriveTest, ALeadSwitchesBeforeEachZero) {
  DriveSettings d = Bridge(DriveKind::kFull, 100, 2e-6L);
  d.lead_time = 100e-9L;
  Build(d, 4e-6L);
  const DriveOutcome outcome = FindDriveOutcome();
  ASSERT_TRUE(outcome.burst_ended);
  const std::vector<DriveHalfCycle> cycles = DriveHalfCycles();
  ASSERT_GE(cycles.size(), 2u);
  // The first half-cycle: from rest at +V, IL1 = (V/Z) sin(wt), zero at pi sqrt(L1 C1).
  const long double w = 1 / sqrtl(L1 * C1);
  EXPECT_NEAR(cycles[0].end, Half() - 100e-9L, 1e-15L);
  EXPECT_NEAR(cycles[0].switch_current, 100 / Impedance() * sinl(w * (Half() - 100e-9L)), 1e-12L);
  EXPECT_NEAR(cycles[0].peak, 100 / Impedance(), 1e-12L);
}

// A current limit with stop ends the burst at the end of the half-cycle that reached it: the
// peaks grow by 2V/Z, so the limit between the third's and the fourth's peak trips in the fourth,
// where (7V/Z) sin(w t') = limit.
TEST_F(DriveTest, ALimitStopsTheBurstAtTheEndOfItsHalfCycle) {
  DriveSettings d = Bridge(DriveKind::kFull, 100, 1);
  d.limited = true;
  d.current_limit = 6 * 100 / Impedance();
  Build(d, 10 * Half());
  const DriveOutcome outcome = FindDriveOutcome();
  ASSERT_TRUE(outcome.limit_reached);
  ASSERT_TRUE(outcome.burst_ended);
  EXPECT_EQ(DriveHalfCycles().size(), 4u);
  EXPECT_NEAR(outcome.burst_end, 4 * Half(), 1e-14L * Half());
  const long double w = 1 / sqrtl(L1 * C1);
  EXPECT_NEAR(outcome.limit_time, 3 * Half() + asinl(6.0L / 7) / w, 1e-12L * Half());
}

// With skip, a half-cycle that reached the limit is followed by one with the bridge off, where
// the tank freewheels about 0 V: lossless, its swing stays above the limit, so the bridge stays
// off; with R1 the swing falls below it and the drive resumes the way the current turns.
TEST_F(DriveTest, ALimitWithSkipLeavesTheNextHalfCycleUndriven) {
  DriveSettings d = Bridge(DriveKind::kFull, 100, 5.5L * Half());
  d.limited = true;
  d.current_limit = 4 * 100 / Impedance();
  d.limit_mode = LimitMode::kSkip;
  Build(d, 8 * Half());
  FindDriveOutcome();
  const std::vector<DriveHalfCycle> cycles = DriveHalfCycles();
  ASSERT_EQ(cycles.size(), 6u);
  // In V/Z: peaks 1, 3, then 5, which reaches the limit; off, the swing of 6 V about 0 V, which
  // reaches it too, and so on.
  const long double unit = 100 / Impedance();
  const long double peaks[] = {1, 3, 5, 6, 6, 6};
  const long double drives[] = {100, -100, 100, 0, 0, 0};
  for (int n = 0; n < 6; ++n) {
    EXPECT_NEAR(cycles[n].peak, peaks[n] * unit, 1e-11L * unit) << n;
    EXPECT_EQ(cycles[n].drive, drives[n]) << n;
  }
  // With 2 ohms in the primary each freewheeling half-cycle decays by e^(-pi R1 / (2 w L1)):
  // the swing falls below the limit and the bridge drives again.
  R1 = 2;
  Build(d, 20 * Half());
  FindDriveOutcome();
  bool resumed = false;
  for (size_t n = 1; n < DriveHalfCycles().size(); ++n)
    resumed = resumed || (DriveHalfCycles()[n - 1].drive == 0 && DriveHalfCycles()[n].drive != 0);
  EXPECT_TRUE(resumed);
}

// Against the independent integration of the switched equations (driven_reference.h) on a table
// of circuits: the README's half bridge with its 400 A limit, full and half bridges, tuned and
// detuned 10 % low and high, on-times from one half-cycle to 500 us, leads of 0 to 500 ns, both
// limit modes, each run on through the diodes' ring-down. Every half-cycle's switching instant
// within 1e-13 s and its peak within 1e-10; the burst's end, the limit's trip and the diodes'
// end within 1e-13 s; samples of the four outputs within 1e-10 of each one's peak.
TEST_F(DriveTest, MatchesTheIndependentSolutionOnATableOfCircuits) {
  struct Row {
    const char* name;
    long double c1;  // F, 68 nF tuned to the secondary with L1 6.3 uH
    long double l1;  // H
    DriveKind kind;
    long double bus, on_time, lead;
    long double limit;  // A, 0 none
    LimitMode mode;
    long double t_end;
  };
  const Row rows[] = {
      {"half 325 V, 80 us, 400 A stop", 68e-9L, 6.3e-6L, DriveKind::kHalf, 325, 80e-6L, 0, 400,
       LimitMode::kStop, 200e-6L},
      {"full 325 V, one half-cycle", 68e-9L, 6.3e-6L, DriveKind::kFull, 325, 0, 0, 0,
       LimitMode::kStop, 60e-6L},
      {"full 200 V, 60 us, lead 200 ns", 68e-9L, 6.3e-6L, DriveKind::kFull, 200, 60e-6L, 200e-9L, 0,
       LimitMode::kStop, 150e-6L},
      {"half 325 V, low 10 %, lead 300 ns, 300 A skip", 68e-9L, 6.3e-6L * 1.21L, DriveKind::kHalf,
       325, 100e-6L, 300e-9L, 300, LimitMode::kSkip, 200e-6L},
      {"full 100 V, high 10 %, 500 us", 68e-9L, 6.3e-6L / 1.21L, DriveKind::kFull, 100, 500e-6L, 0,
       0, LimitMode::kStop, 600e-6L},
      {"full 150 V, lead 500 ns, 250 A stop", 68e-9L, 6.3e-6L, DriveKind::kFull, 150, 100e-6L,
       500e-9L, 250, LimitMode::kStop, 200e-6L},
      // The ring-down's open-circuit voltage only grazing the bus's, where the diodes take no
      // charge: the scan once divided by zero there, or reopened them at one instant for ever.
      {"half 325 V, C1 68.73 nF, 400 A stop", 6.87272727272727e-8L, 6.3e-6L, DriveKind::kHalf, 325,
       80e-6L, 0, 400, LimitMode::kStop, 200e-6L},
      {"half 325 V, C1 73.90 nF, 400 A stop", 7.38989898989899e-8L, 6.3e-6L, DriveKind::kHalf, 325,
       80e-6L, 0, 400, LimitMode::kStop, 200e-6L},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    C1 = row.c1, L1 = row.l1, R1 = 0.05L, K12 = 0.2L;
    DriveSettings d = Bridge(row.kind, row.bus, row.on_time);
    d.lead_time = row.lead;
    d.limited = row.limit > 0;
    d.current_limit = row.limit;
    d.limit_mode = row.mode;
    reference::Bridge bridge;
    bridge.voltage = d.DriveVoltage();
    bridge.on_time = row.on_time;
    bridge.lead_time = row.lead;
    bridge.limited = d.limited;
    bridge.current_limit = row.limit;
    bridge.limit_mode = row.mode == LimitMode::kSkip ? reference::Bridge::Limit::kSkip
                                                     : reference::Bridge::Limit::kStop;
    const reference::Elements e{C1, L1, R1, C2, L2, R2, K12, 0};
    std::vector<long double> t;
    for (int k = 0; k <= 1500; ++k) t.push_back(row.t_end * k / 1500);
    const reference::DrivenRun ref = reference::DrivenCircuit(e, bridge).Run(t, row.t_end);
    ASSERT_FALSE(ref.failed);
    Build(d, row.t_end);
    const DriveOutcome outcome = FindDriveOutcome();
    const std::vector<DriveHalfCycle> cycles = DriveHalfCycles();
    ASSERT_EQ(cycles.size(), ref.half_cycles.size());
    long double worst_time = 0, worst_peak = 0;
    for (size_t n = 0; n < cycles.size(); ++n) {
      const reference::HalfCycle& r = ref.half_cycles[n];
      worst_time = std::max(worst_time, fabsl(cycles[n].end - r.end));
      worst_peak = std::max(worst_peak, fabsl(cycles[n].peak - r.peak) / r.peak);
      EXPECT_EQ(cycles[n].drive, r.drive * bridge.voltage) << n;
      EXPECT_EQ(cycles[n].reached_limit, r.limit_reached) << n;
    }
    EXPECT_EQ(outcome.burst_ended, ref.burst_ended);
    if (ref.burst_ended) {
      EXPECT_NEAR(outcome.burst_end, ref.burst_end, 1e-13L);
    }
    EXPECT_EQ(outcome.limit_reached, ref.tripped);
    if (ref.tripped) {
      EXPECT_NEAR(outcome.limit_time, ref.trip_time, 1e-13L);
    }
    EXPECT_EQ(outcome.diodes_ended, ref.diodes_ended);
    if (ref.diodes_ended) {
      EXPECT_NEAR(outcome.diodes_end, ref.diodes_end, 1e-13L);
    }
    long double peak[5] = {}, worst[5] = {};
    for (const reference::State& s : ref.samples) {
      const long double v[5] = {0, s.vc1, s.vc2, s.il1, s.il2};
      for (int i = 1; i <= 4; ++i) peak[i] = std::max(peak[i], fabsl(v[i]));
    }
    for (const reference::State& s : ref.samples) {
      long double got[5];
      OutputsAt(s.t, got);
      const long double want[5] = {0, s.vc1, s.vc2, s.il1, s.il2};
      for (int i = 1; i <= 4; ++i) worst[i] = std::max(worst[i], fabsl(got[i] - want[i]) / peak[i]);
    }
    std::printf(
        "%-46s %3zu half-cycles: switchings %.1Le s, peaks %.1Le, samples %.1Le %.1Le "
        "%.1Le %.1Le\n",
        row.name, cycles.size(), worst_time, worst_peak, worst[1], worst[2], worst[3], worst[4]);
    EXPECT_LE(worst_time, 1e-13L);
    EXPECT_LE(worst_peak, 1e-10L);
    for (int i = 1; i <= 4; ++i) EXPECT_LE(worst[i], 1e-10L) << "output " << i;
  }
}

}  // namespace
}  // namespace quibrex
