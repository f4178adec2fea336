// The driven reference (driven_reference.h) against what can be had without it: the uncoupled
// primary as a series RLC driven by a constant source between events, in closed form (the
// current a damped sinusoid whose zeros and peaks are at known phases), the energy balance, the
// secondary's own ring-down once the primary is open, and the integration's error estimate.
#include "driven_reference.h"

#include <gtest/gtest.h>
#include <quadmath.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace quibrex::reference {
namespace {

using Quad = __float128;
using Limit = Bridge::Limit;

// The example coil: a half bridge on a 325 V bus, 68 nF and 6.3 uH in the primary (0.05 ohm),
// 14.4 pF and 30 mH in the secondary (40 ohm), k12 0.2, 80 us on-time, a 400 A limit.
Elements Example() {
  return {68e-9L, 6.3e-6L, 0.05L, 14.4e-12L, 30e-3L, 40, 0.2L, 0};
}

Bridge ExampleBridge() {
  Bridge b;
  b.voltage = 325.0L / 2;
  b.on_time = 80e-6L;
  b.limited = true;
  b.current_limit = 400;
  b.limit_mode = Limit::kStop;
  return b;
}

// The example's primary alone: k12 0, the secondary left at rest.
Elements Tank(long double r1, long double vc10 = 0) {
  Elements e = Example();
  e.R1 = r1;
  e.K12 = 0;
  e.Vc10 = vc10;
  return e;
}

Bridge Drive(long double on_time, long double lead = 0, long double limit = 0,
             Limit mode = Limit::kStop) {
  Bridge b;
  b.voltage = 325.0L / 2;
  b.on_time = on_time;
  b.lead_time = lead;
  b.limited = limit > 0;
  b.current_limit = limit;
  b.limit_mode = mode;
  return b;
}

std::vector<long double> Instants(long double t_end, int count) {
  std::vector<long double> t(count);
  for (int k = 0; k < count; ++k) t[k] = t_end * k / (count - 1);
  return t;
}

const Quad kPi = acosq(-1);

// The series RLC of the primary with a constant source u: L I' = W - R I, C W' = -I with
// W = VC1 + u, so I(t) = exp(-alpha t) A sin(wd t + phi).
struct Rlc {
  Quad l, c, r, alpha, wd;

  explicit Rlc(const Elements& e) : l(e.L1), c(e.C1), r(e.R1) {
    alpha = r / (2 * l);
    wd = sqrtq(1 / (l * c) - alpha * alpha);
  }

  // B of I = exp(-alpha t) (I0 cos wd t + B sin wd t) from VC1 v, IL1 i.
  Quad SineOf(Quad u, Quad v, Quad i) const { return (v + u - r * i / 2) / (l * wd); }

  // The state (v, i) after t.
  void Advance(Quad u, Quad t, Quad& v, Quad& i) const {
    const Quad b = SineOf(u, v, i), e = expq(-alpha * t), cs = cosq(wd * t), sn = sinq(wd * t);
    const Quad current = e * (i * cs + b * sn);
    const Quad slope = e * ((-alpha * i + b * wd) * cs + (-alpha * b - i * wd) * sn);
    v = l * slope + r * current - u;
    i = current;
  }

  Quad Current(Quad u, Quad v, Quad i, Quad t) const {
    Advance(u, t, v, i);
    return i;
  }

  // The instant after 0 at which IL1 leaves the sign sigma: wd t + phi reaches pi (sigma +1)
  // or 0 (sigma -1) modulo 2 pi, with phi = atan2(I0, B) in (-pi, pi].
  Quad ExitZero(Quad u, int sigma, Quad v, Quad i) const {
    const Quad phi = atan2q(i, SineOf(u, v, i));
    Quad theta = sigma > 0 ? kPi : 0;
    while (theta <= phi) theta += 2 * kPi;
    return (theta - phi) / wd;
  }

  // The largest |IL1| over 0..t_end and its instant: at the ends or where tan(wd t + phi) is
  // wd / alpha.
  void Peak(Quad u, Quad v, Quad i, Quad t_end, Quad& peak, Quad& when) const {
    const Quad phi = atan2q(i, SineOf(u, v, i));
    peak = fabsq(i), when = 0;
    const Quad end = fabsq(Current(u, v, i, t_end));
    if (end > peak) peak = end, when = t_end;
    for (Quad theta = atan2q(wd, alpha) - 2 * kPi; (theta - phi) / wd <= t_end; theta += kPi) {
      const Quad t = (theta - phi) / wd;
      if (t <= 0) continue;
      const Quad value = fabsq(Current(u, v, i, t));
      if (value > peak) peak = value, when = t;
    }
  }

  // The first instant of 0..t_end at which |IL1| reaches level, or -1: bisection of the closed
  // form on the monotone pieces between its turns.
  Quad Reaches(Quad u, Quad v, Quad i, Quad t_end, Quad level) const {
    if (fabsq(i) >= level) return 0;
    const Quad phi = atan2q(i, SineOf(u, v, i));
    std::vector<Quad> ends;
    for (Quad theta = atan2q(wd, alpha) - 2 * kPi; (theta - phi) / wd < t_end; theta += kPi)
      if ((theta - phi) / wd > 0) ends.push_back((theta - phi) / wd);
    ends.push_back(t_end);
    Quad a = 0;
    for (const Quad end : ends) {
      if (fabsq(Current(u, v, i, end)) >= level) {
        Quad b = end;
        for (int n = 0; n < 200; ++n) {
          const Quad mid = a + (b - a) / 2;
          if (!(mid > a && mid < b)) break;
          if (fabsq(Current(u, v, i, mid)) >= level) {
            b = mid;
          } else {
            a = mid;
          }
        }
        return b;
      }
      a = end;
    }
    return -1;
  }
};

// What the rules give the uncoupled primary, event by event in closed form.
struct Expected {
  std::vector<HalfCycle> half_cycles;
  bool burst_ended = false;
  Quad burst_end = 0, trip = -1;
  std::vector<DiodeInterval> diodes;
  bool diodes_ended = false;
  Quad diodes_end = 0, vc1_end = 0;
};

Expected Analytic(const Elements& e, const Bridge& b, Quad t_end) {
  const Rlc rlc(e);
  const Quad big_v = b.voltage, lead = b.lead_time;
  Expected x;
  Quad t = 0, v = e.Vc10, i = 0;
  int lobe = 1, drive = 1;
  for (;;) {
    const Quad u = drive * big_v;
    const Quad zero = rlc.ExitZero(u, lobe, v, i);
    const Quad span = drive != 0 ? zero - lead : zero;
    if (t + span > t_end) return x;
    HalfCycle h;
    h.start = static_cast<long double>(t);
    h.end = static_cast<long double>(t + span);
    h.zero = static_cast<long double>(t + zero);
    h.drive = drive;
    h.lobe = lobe;
    Quad peak, when;
    rlc.Peak(u, v, i, span, peak, when);
    h.peak = static_cast<long double>(peak);
    h.peak_time = static_cast<long double>(t + when);
    if (b.limited) {
      const Quad reach = rlc.Reaches(u, v, i, span, b.current_limit);
      h.limit_reached = reach >= 0;
      if (h.limit_reached) {
        h.limit_time = static_cast<long double>(t + reach);
        if (x.trip < 0) x.trip = t + reach;
      }
    }
    rlc.Advance(u, span, v, i);
    if (drive == 0 || lead == 0) i = 0;
    t += span;
    h.switching_current = static_cast<long double>(i);
    h.at_end = {static_cast<long double>(t), static_cast<long double>(v), 0,
                static_cast<long double>(i), 0};
    x.half_cycles.push_back(h);
    if (t >= b.on_time || (h.limit_reached && b.limit_mode == Limit::kStop)) break;
    lobe = -lobe;
    drive = h.limit_reached && b.limit_mode == Limit::kSkip ? 0 : lobe;
  }
  x.burst_ended = true;
  x.burst_end = t;
  // The diodes: the open-circuit voltage of the uncoupled primary is VC1.
  int sigma = i != 0 ? (i > 0 ? 1 : -1) : (v > 0 ? 1 : -1);
  bool conducting = i != 0 || fabsq(v) > big_v;
  while (conducting) {
    const Quad u = -sigma * big_v, span = rlc.ExitZero(u, sigma, v, i);
    DiodeInterval d;
    d.start = static_cast<long double>(t);
    d.sign = sigma;
    if (t + span > t_end) return x;
    rlc.Advance(u, span, v, i);
    i = 0;
    t += span;
    d.end = static_cast<long double>(t);
    d.complete = true;
    d.at_end = {static_cast<long double>(t), static_cast<long double>(v), 0, 0, 0};
    x.diodes.push_back(d);
    conducting = -sigma * v > big_v;
    sigma = -sigma;
  }
  x.diodes_ended = true;
  x.diodes_end = t;
  x.vc1_end = v;
  return x;
}

struct TankRow {
  const char* name;
  long double r1, vc10;
  Bridge bridge;
  long double t_end;
};

// Times within 1e-22 s (a few of long double's steps at 100 us), currents and voltages within
// 1e-17 of the burst's scale.
constexpr long double kTime = 1e-22L, kRelative = 1e-17L;

// Every half-cycle of the burst, its limit, the burst's end, every interval of the diodes after
// it and their end, against the closed form: lossless and lossy, standing and precharged starts,
// leads of 0.1 and 0.3 us (the switching instants lead before the zeros the drive would reach),
// the limit stopping the burst and skipping half-cycles until the freewheeling tank has fallen
// below it.
TEST(DrivenReferenceTest, TheUncoupledPrimaryFollowsTheClosedFormEventByEvent) {
  const TankRow rows[] = {
      {"lossless", 0, 0, Drive(40e-6L), 100e-6L},
      {"lossy", 0.2L, 0, Drive(40e-6L), 100e-6L},
      {"lossless, precharged 100 V", 0, 100, Drive(30e-6L), 100e-6L},
      {"lossy, precharged -400 V", 0.2L, -400, Drive(20e-6L), 100e-6L},
      // The diodes' last half-cycle starts from 200 V, between V and 2 V.
      {"lossless, precharged 200 V", 0, 200, Drive(20e-6L), 100e-6L},
      {"lossless, lead 0.1 us", 0, 0, Drive(40e-6L, 0.1e-6L), 100e-6L},
      {"lossy, lead 0.3 us", 0.2L, 0, Drive(40e-6L, 0.3e-6L), 100e-6L},
      {"lossless, limit 300 A stop", 0, 0, Drive(80e-6L, 0, 300), 100e-6L},
      {"lossy, lead 0.2 us, limit 250 A stop", 0.2L, 0, Drive(80e-6L, 0.2e-6L, 250), 100e-6L},
      {"lossy, limit 250 A skip", 0.2L, 0, Drive(60e-6L, 0, 250, Limit::kSkip), 140e-6L},
      {"lossy, lead 0.2 us, limit 250 A skip", 0.2L, 0, Drive(60e-6L, 0.2e-6L, 250, Limit::kSkip),
       140e-6L},
      {"lossless, limit 300 A skip", 0, 0, Drive(40e-6L, 0, 300, Limit::kSkip), 80e-6L},
  };
  for (const TankRow& row : rows) {
    SCOPED_TRACE(row.name);
    const Elements e = Tank(row.r1, row.vc10);
    const Expected want = Analytic(e, row.bridge, row.t_end);
    const DrivenRun run = DrivenCircuit(e, row.bridge).Run({}, row.t_end);
    ASSERT_FALSE(run.failed);
    ASSERT_EQ(run.half_cycles.size(), want.half_cycles.size());
    ASSERT_TRUE(want.burst_ended && run.burst_ended);
    long double scale = 0;
    for (const HalfCycle& h : want.half_cycles) scale = std::max(scale, h.peak);
    const long double volts = scale * sqrtl(e.L1 / e.C1);
    int skipped = 0, tripped = 0;
    for (size_t k = 0; k < want.half_cycles.size(); ++k) {
      SCOPED_TRACE(k + 1);
      const HalfCycle &got = run.half_cycles[k], &w = want.half_cycles[k];
      EXPECT_EQ(got.drive, w.drive);
      EXPECT_EQ(got.lobe, w.lobe);
      EXPECT_NEAR(got.start, w.start, kTime);
      EXPECT_NEAR(got.end, w.end, kTime);
      EXPECT_NEAR(got.zero, w.zero, kTime);
      EXPECT_NEAR(got.peak, w.peak, kRelative * scale);
      EXPECT_NEAR(got.peak_time, w.peak_time, kTime);
      EXPECT_NEAR(got.switching_current, w.switching_current, kRelative * scale);
      EXPECT_NEAR(got.at_end.vc1, w.at_end.vc1, kRelative * volts);
      EXPECT_EQ(got.limit_reached, w.limit_reached);
      if (w.limit_reached) {
        EXPECT_NEAR(got.limit_time, w.limit_time, kTime);
      }
      skipped += w.drive == 0;
      tripped += w.limit_reached;
    }
    EXPECT_NEAR(run.burst_end, static_cast<long double>(want.burst_end), kTime);
    EXPECT_EQ(run.tripped, want.trip >= 0);
    if (want.trip >= 0) {
      EXPECT_NEAR(run.trip_time, static_cast<long double>(want.trip), kTime);
    }
    ASSERT_EQ(run.diodes.size(), want.diodes.size());
    for (size_t k = 0; k < want.diodes.size(); ++k) {
      SCOPED_TRACE(k + 1);
      EXPECT_EQ(run.diodes[k].sign, want.diodes[k].sign);
      EXPECT_TRUE(run.diodes[k].complete);
      EXPECT_NEAR(run.diodes[k].start, want.diodes[k].start, kTime);
      EXPECT_NEAR(run.diodes[k].end, want.diodes[k].end, kTime);
      EXPECT_NEAR(run.diodes[k].at_end.vc1, want.diodes[k].at_end.vc1, kRelative * volts);
    }
    ASSERT_TRUE(want.diodes_ended && run.diodes_ended);
    EXPECT_NEAR(run.diodes_end, static_cast<long double>(want.diodes_end), kTime);
    EXPECT_NEAR(run.at_end.vc1, static_cast<long double>(want.vc1_end), kRelative * volts);
    EXPECT_EQ(run.at_end.il1, 0);
    std::printf(
        "%-38s %3zu half-cycles (%d skipped, %d at the limit), burst end %.6Lf us, "
        "%zu diode half-cycles, VC1 left %.6Lf V\n",
        row.name, run.half_cycles.size(), skipped, tripped, run.burst_end * 1e6L, run.diodes.size(),
        run.at_end.vc1);
  }
}

// Uncoupled and lossless without a lead, the n-th half-cycle is the tank's swing about -VC1's
// offset by the drive: its peak |IL1| is (2n - 1) V / sqrt(L1/C1), reached halfway through it,
// and it lasts pi sqrt(L1 C1); the burst ends at the first half-cycle's end at or after OnTime.
TEST(DrivenReferenceTest, UncoupledLosslessHalfCyclesGrowByTwiceTheDriveVoltage) {
  const Elements e = Tank(0);
  const Bridge b = Drive(40e-6L);
  const DrivenRun run = DrivenCircuit(e, b).Run({}, 45e-6L);
  const long double z = sqrtl(e.L1 / e.C1), half = M_PIl * sqrtl(e.L1 * e.C1);
  const size_t count = static_cast<size_t>(ceill(b.on_time / half));
  ASSERT_EQ(run.half_cycles.size(), count);
  for (size_t k = 0; k < count; ++k) {
    SCOPED_TRACE(k + 1);
    const HalfCycle& h = run.half_cycles[k];
    const long double n = k + 1;
    EXPECT_EQ(h.drive, k % 2 == 0 ? 1 : -1);
    EXPECT_NEAR(h.peak, (2 * n - 1) * b.voltage / z, 1e-17L * h.peak);
    EXPECT_NEAR(h.peak_time, (n - 0.5L) * half, kTime);
    EXPECT_NEAR(h.end - h.start, half, kTime);
    EXPECT_NEAR(h.at_end.vc1, (k % 2 == 0 ? -2 : 2) * n * b.voltage, 1e-17L * n * b.voltage);
  }
  EXPECT_TRUE(run.burst_ended);
  EXPECT_NEAR(run.burst_end, count * half, kTime);
  EXPECT_FALSE(run.tripped);
}

// After a burst of N half-cycles from rest, uncoupled and lossless, VC1 stands at 2 N V; each
// half-cycle of the diodes swings about +-V against the current and so takes 2 V off its
// amplitude, in pi sqrt(L1 C1), until VC1 is 0 and the primary stays open: the bus has all its
// energy back.
TEST(DrivenReferenceTest, TheDiodesTakeTwiceTheDriveVoltageOffEachHalfCycle) {
  const Elements e = Tank(0);
  const Bridge b = Drive(20e-6L);
  const DrivenRun run = DrivenCircuit(e, b).Run({}, 60e-6L);
  const long double half = M_PIl * sqrtl(e.L1 * e.C1), v = b.voltage;
  const size_t n = run.half_cycles.size();
  ASSERT_EQ(n, static_cast<size_t>(ceill(b.on_time / half)));
  ASSERT_EQ(run.diodes.size(), n);
  for (size_t k = 0; k < n; ++k) {
    SCOPED_TRACE(k + 1);
    const DiodeInterval& d = run.diodes[k];
    const long double left = 2.0L * (n - 1 - k) * v;
    EXPECT_NEAR(d.start, (n + k) * half, kTime);
    EXPECT_NEAR(d.end - d.start, half, kTime);
    EXPECT_NEAR(fabsl(d.at_end.vc1), left, 1e-17L * n * v);
    // The current runs the way VC1 drives it, against the diodes' V.
    EXPECT_EQ(d.sign, (n + k) % 2 == 0 ? 1 : -1);
  }
  ASSERT_TRUE(run.diodes_ended);
  EXPECT_NEAR(run.diodes_end, 2 * n * half, kTime);
  EXPECT_NEAR(run.energy.to_bus_after_burst, run.energy.from_bus, 1e-17L * run.energy.from_bus);
  EXPECT_NEAR(run.energy.held_end, 0, 1e-17L * run.energy.from_bus);
  EXPECT_EQ(run.energy.to_bus, run.energy.to_bus_after_burst);
}

// What the bus gave less what it took back is what the elements hold at the end and what R1 and
// R2 took, within 1e-25 of the bus's energy, on the coupled example with a lead, the limit in
// both modes and a precharged C1, to the end of the diodes' ring-down.
TEST(DrivenReferenceTest, TheBusEnergyBalancesTheHeldEnergyAndTheLosses) {
  struct Row {
    const char* name;
    long double lead, limit, vc10;
    Limit mode;
  };
  const Row rows[] = {
      {"example", 0, 400, 0, Limit::kStop},
      {"lead 0.15 us", 0.15e-6L, 400, 0, Limit::kStop},
      {"lead 0.15 us, skip at 150 A", 0.15e-6L, 150, 0, Limit::kSkip},
      {"no limit, precharged 300 V", 0, 0, 300, Limit::kStop},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Elements e = Example();
    e.Vc10 = row.vc10;
    Bridge b = ExampleBridge();
    b.lead_time = row.lead;
    b.limited = row.limit > 0;
    b.current_limit = row.limit;
    b.limit_mode = row.mode;
    const DrivenRun run = DrivenCircuit(e, b).Run({}, 300e-6L);
    ASSERT_FALSE(run.failed);
    ASSERT_TRUE(run.burst_ended);
    const DrivenEnergies<Quad>& q = run.exact;
    const Quad residual =
        q.from_bus - q.to_bus - (q.held_end - q.held_start) - q.r1_loss - q.r2_loss;
    const long double relative = static_cast<long double>(fabsq(residual) / q.from_bus);
    std::printf(
        "%-30s from bus %.9Lf J, to bus %.9Lf J, R1 %.9Lf J, R2 %.9Lf J, held %.9Lf J: "
        "residual %.1Le\n",
        row.name, run.energy.from_bus, run.energy.to_bus, run.energy.r1_loss, run.energy.r2_loss,
        run.energy.held_end, relative);
    EXPECT_LE(relative, 1e-25L);
    EXPECT_GT(run.energy.r1_loss, 0);
    EXPECT_GT(run.energy.r2_loss, 0);
    EXPECT_GT(run.energy.to_bus_after_burst, 0);
  }
}

// Once the primary is open for good, IL1 is 0, VC1 holds and the secondary rings down alone from
// its state then: VC2 = Re(a exp(s t)) with s = -R2/(2 L2) + j sqrt(1/(L2 C2) - (R2/(2 L2))^2).
TEST(DrivenReferenceTest, AfterTheDiodesTheSecondaryRingsDownAlone) {
  const Elements e = Example();
  const long double t_end = 300e-6L;
  const DrivenCircuit ref(e, ExampleBridge());
  const DrivenRun first = ref.Run({}, t_end);
  ASSERT_TRUE(first.diodes_ended);
  ASSERT_FALSE(first.diodes.empty());
  const State start = first.diodes.back().at_end;
  ASSERT_EQ(start.t, first.diodes_end);
  std::vector<long double> t;
  for (int k = 0; k <= 200; ++k) t.push_back(start.t + (t_end - start.t) * k / 200);
  const DrivenRun run = ref.Run(t, t_end);
  const long double alpha = e.R2 / (2 * e.L2), wd = sqrtl(1 / (e.L2 * e.C2) - alpha * alpha);
  // VC2 = exp(-alpha u) (v0 cos wd u + b sin wd u), with VC2' = -IL2 / C2 at u = 0.
  const long double v0 = start.vc2, b = (-start.il2 / e.C2 + alpha * v0) / wd;
  long double worst = 0, peak = 0;
  for (const State& s : run.samples) {
    const long double u = s.t - start.t;
    const long double want = expl(-alpha * u) * (v0 * cosl(wd * u) + b * sinl(wd * u));
    worst = std::max(worst, fabsl(s.vc2 - want));
    peak = std::max(peak, fabsl(want));
    EXPECT_EQ(s.il1, 0);
    EXPECT_EQ(s.vc1, start.vc1);
  }
  EXPECT_LE(worst, 1e-15L * peak);
}

// Between the diodes' intervals the primary is open and the secondary rings alone, so the
// open-circuit voltage VC1 - (M/L2)(VC2 - R2 IL2) follows the secondary's closed form from the
// state at the zero that opened it; the diodes conduct again where its magnitude first exceeds V,
// in its direction. The example opens and conducts again a dozen times before the end.
TEST(DrivenReferenceTest, AnOpenPrimaryConductsAgainWhereItsOpenVoltageExceedsV) {
  const Elements e = Example();
  const Bridge b = ExampleBridge();
  const DrivenRun run = DrivenCircuit(e, b).Run({}, 300e-6L);
  const Quad l2 = e.L2, c2 = e.C2, r2 = e.R2, v = b.voltage;
  const Quad ratio = Quad(e.K12) * sqrtq(Quad(e.L1) * l2) / l2;
  const Quad alpha = r2 / (2 * l2), wd = sqrtq(1 / (l2 * c2) - alpha * alpha);
  int reopened = 0;
  long double worst = 0;
  for (size_t k = 1; k < run.diodes.size(); ++k) {
    const State& s = run.diodes[k - 1].at_end;
    if (run.diodes[k].start == s.t) continue;  // straight on in the other direction
    ++reopened;
    // VC2 = exp(-alpha u) (v0 cos wd u + b sin wd u), IL2 = -C2 VC2'.
    const Quad v0 = s.vc2, b0 = (-Quad(s.il2) / c2 + alpha * v0) / wd;
    const auto voc = [&](Quad u) {
      const Quad e1 = expq(-alpha * u), cs = cosq(wd * u), sn = sinq(wd * u);
      const Quad vc2 = e1 * (v0 * cs + b0 * sn);
      const Quad il2 = -c2 * e1 * ((-alpha * v0 + b0 * wd) * cs + (-alpha * b0 - v0 * wd) * sn);
      return Quad(s.vc1) - ratio * (vc2 - r2 * il2);
    };
    const Quad grid = 1 / (wd * 400);
    Quad lo = 0, hi = grid;
    while (fabsq(voc(hi)) <= v) lo = hi, hi += grid;
    for (int n = 0; n < 200; ++n) {
      const Quad mid = lo + (hi - lo) / 2;
      if (!(mid > lo && mid < hi)) break;
      (fabsq(voc(mid)) <= v ? lo : hi) = mid;
    }
    const long double want = static_cast<long double>(Quad(s.t) + hi);
    worst = std::max(worst, fabsl(run.diodes[k].start - want));
    EXPECT_NEAR(run.diodes[k].start, want, 1e-21L) << "interval " << k + 1;
    EXPECT_EQ(run.diodes[k].sign, voc(hi) > 0 ? 1 : -1) << "interval " << k + 1;
  }
  std::printf("%d openings ended by the open-circuit voltage, worst %.1Le s\n", reopened, worst);
  EXPECT_GE(reopened, 5);
}

// The integration's own error: halving its step changes no sample by more than 1e-20 of the
// peak and no event by 1e-22 s, on the example with a lead and on it with the limit skipping.
// The example's figures are printed for the README.
TEST(DrivenReferenceTest, TheIntegrationsErrorEstimateIsFarBelowTheTolerance) {
  const long double t_end = 300e-6L;
  const std::vector<long double> t = Instants(t_end, 3001);
  for (const bool variant : {false, true}) {
    const Elements e = Example();
    Bridge b = ExampleBridge();
    if (variant) {
      b.lead_time = 0.15e-6L;
      b.current_limit = 150;
      b.limit_mode = Limit::kSkip;
    }
    SCOPED_TRACE(variant ? "lead, skip" : "example");
    const DrivenCircuit ref(e, b);
    const DrivenRun a = ref.Run(t, t_end, 1), h = ref.Run(t, t_end, 0.5);
    ASSERT_EQ(a.samples.size(), t.size());
    ASSERT_EQ(h.samples.size(), t.size());
    long double peak[4] = {};
    for (const State& s : a.samples) {
      const long double v[4] = {s.vc1, s.vc2, s.il1, s.il2};
      for (int i = 0; i < 4; ++i) peak[i] = std::max(peak[i], fabsl(v[i]));
    }
    long double worst = 0, events = 0;
    for (size_t k = 0; k < t.size(); ++k) {
      const State &x = a.samples[k], &y = h.samples[k];
      const long double d[4] = {x.vc1 - y.vc1, x.vc2 - y.vc2, x.il1 - y.il1, x.il2 - y.il2};
      for (int i = 0; i < 4; ++i) worst = std::max(worst, fabsl(d[i]) / peak[i]);
    }
    ASSERT_EQ(a.half_cycles.size(), h.half_cycles.size());
    ASSERT_EQ(a.diodes.size(), h.diodes.size());
    const auto event = [&](long double x, long double y) {
      events = std::max(events, fabsl(x - y));
    };
    for (size_t k = 0; k < a.half_cycles.size(); ++k) {
      event(a.half_cycles[k].end, h.half_cycles[k].end);
      event(a.half_cycles[k].zero, h.half_cycles[k].zero);
      event(a.half_cycles[k].peak_time, h.half_cycles[k].peak_time);
    }
    for (size_t k = 0; k < a.diodes.size(); ++k) event(a.diodes[k].end, h.diodes[k].end);
    event(a.trip_time, h.trip_time);
    event(a.burst_end, h.burst_end);
    event(a.diodes_end, h.diodes_end);
    std::printf("integration error estimate: %.1Le of the peak, events %.1Le s\n", worst, events);
    EXPECT_LE(worst, 1e-20L);
    EXPECT_LE(events, 1e-22L);
    if (variant) continue;
    const ModeFrequencies modes = LosslessModes(e);
    const long double mean = a.half_cycles.size() / (2 * a.burst_end);
    long double burst_peak = 0;
    for (const HalfCycle& c : a.half_cycles) burst_peak = std::max(burst_peak, c.peak);
    std::printf(
        "example: %zu half-cycles, burst end %.4Lf us, mean drive %.3Lf kHz (modes %.3Lf "
        "and %.3Lf kHz), limit at %.4Lf us; peak |IL1| %.3Lf A in the burst, %.3Lf A at "
        "%.4Lf us in all; |VC1| %.2Lf V at %.4Lf us; |VC2| %.1Lf V at %.4Lf us within the "
        "burst, %.1Lf V in all; %zu diode intervals, diodes end %.4Lf us\n",
        a.half_cycles.size(), a.burst_end * 1e6L, mean / 1e3L, modes.lower / 1e3L,
        modes.upper / 1e3L, a.trip_time * 1e6L, burst_peak, a.peak_il1, a.peak_il1_time * 1e6L,
        a.peak_vc1, a.peak_vc1_time * 1e6L, a.peak_vc2_burst, a.peak_vc2_burst_time * 1e6L,
        a.peak_vc2, a.diodes.size(), a.diodes_end * 1e6L);
    std::printf(
        "example energies: from bus %.6Lf J, to bus %.6Lf J (%.6Lf J after the burst), "
        "R1 %.6Lf J, R2 %.6Lf J, held %.6Lf J; IC1 RMS %.3Lf A over the burst\n",
        a.energy.from_bus, a.energy.to_bus, a.energy.to_bus_after_burst, a.energy.r1_loss,
        a.energy.r2_loss, a.energy.held_end, a.ic1_rms_burst);
    for (const HalfCycle& c : a.half_cycles)
      std::printf("  %+d %9.4Lf..%9.4Lf us peak %8.3Lf A at %9.4Lf us%s\n", c.drive, c.start * 1e6L,
                  c.end * 1e6L, c.peak, c.peak_time * 1e6L, c.limit_reached ? " limit" : "");
  }
}

}  // namespace
}  // namespace quibrex::reference
