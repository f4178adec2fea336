// The driven coil's response, exact piecewise, against analytic solutions of the primary alone
// (uncoupled): driven from rest by +-V at each zero of IL1 the lossless tank's n-th half-cycle
// peaks at (2n - 1) V / sqrt(L1/C1); a lead switches exactly that long before each zero; after
// the burst the diodes take 2V of VC1's swing each half-cycle until it falls within V.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/spark_gap.h"
#include "analysis/time_response.h"
#include "app/command.h"
#include "app/drive_settings.h"
#include "app/parameters.h"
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

}  // namespace
}  // namespace quibrex
