/*
 * Computes the summary figures of a driven run and writes them to the log. ReportDrive calls
 * DriveReportFigures, keeps the result in a per-thread record that LastDriveFigures hands out, and
 * formats the log lines from that record. The figures draw on shared state that the analysis must
 * have filled first: the poles and time scale, the gap segments, the drive's outcome and
 * half-cycles, and the last build's natural frequencies. RMS current comes from quadrature over
 * conducting segments, the VC2 peak from sampling and then refinement.
 */
#include "results/drive_report.h"

#include <cmath>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/spark_gap.h"
#include "analysis/time_response.h"
#include "app/fpu.h"
#include "app/log.h"
#include "app/number_format.h"
#include "app/parameters.h"
#include "results/natural_frequencies.h"
#include "results/plot_scale.h"

namespace quibrex {

namespace {

// Gauss-Legendre's 16 points on [-1, 1], by pairs: the positive nodes and their weights.
constexpr long double kNodes[8] = {
    0.0950125098376374401853193354249581L, 0.2816035507792589132304605014604961L,
    0.4580167776572273863424194429835775L, 0.6178762444026437484466717640487910L,
    0.7554044083550030338951011948474422L, 0.8656312023878317438804678977123931L,
    0.9445750230732325760779884155346083L, 0.9894009349916499325961541734503326L};
// Each weight serves both +node and -node, so these eight sum to 1 and the full rule to 2, the
// length of [-1, 1].
constexpr long double kWeights[8] = {
    0.1894506104550684962853967232082831L, 0.1826034150449235888667636679692199L,
    0.1691565193950025381893120790303600L, 0.1495959888165767320815017305474785L,
    0.1246289712555338720524762821920164L, 0.0951585116824927848099251076022462L,
    0.0622535239386478928628438369943776L, 0.0271524594117540948517805724560181L};

// The fastest pole's quarter-turn (s): the pieces of the quadrature and the VC2 search's step.
long double QuarterTurn() {
  long double fastest = 0;
  for (int32_t j = 1; j <= DenDegree; ++j)
    fastest = fmaxl(fastest, sqrtl(PoleRe[j] * PoleRe[j] + PoleIm[j] * PoleIm[j]));
  // Pole magnitudes are in scaled units, and TimeScale turns them into rad/s. At 1e6 rad/s the
  // result is about 1.57 us.
  return 3.14159265358979323846264338327950288L / (2 * fastest * TimeScale);
}

// The integral of IL1^2 from 0 to t_end (A^2 s): Gauss-Legendre on pieces of at most a quarter
// turn of the fastest pole within each segment, where the response is smooth.
long double CurrentSquaredUpTo(long double t_end) {
  const long double piece = QuarterTurn();
  long double sum = 0;
  // Segments count from 1 and must be in ascending T0, since the loop stops at the first one
  // starting at or after t_end.
  for (int32_t k = 1; k <= GapSegmentCount && GapSegments[k].T0 < t_end; ++k) {
    // Segments of another kind add nothing to the integral.
    if (GapSegments[k].kind != SegmentKind::kConducting) continue;
    const long double from = GapSegments[k].T0;
    // The last segment has no successor to bound it, so it runs to t_end.
    const long double to = k < GapSegmentCount ? fminl(GapSegments[k + 1].T0, t_end) : t_end;
    // Rounding up keeps h no longer than piece: 10 us with a 3 us piece gives 4 pieces of 2.5 us.
    const long double pieces = fmaxl(1, ceill((to - from) / piece));
    const long double h = (to - from) / pieces;
    for (long double p = 0; p < pieces; ++p) {
      const long double mid = from + (p + 0.5L) * h;
      for (int32_t g = 0; g < 8; ++g) {
        for (const long double side : {-1.0L, 1.0L}) {
          long double v[5];
          GapStateIn(k, mid + side * kNodes[g] * h / 2, v);
          // The factor h / 2 maps the rule from [-1, 1] to a piece of length h.
          sum = sum + kWeights[g] * h / 2 * v[3] * v[3];
        }
      }
    }
  }
  return sum;
}

// The largest |VC2| on [0, t_end] and where it lies: the largest of samples a quarter-turn of
// the fastest pole apart, refined by golden section between its neighbours.
void LargestVc2UpTo(long double t_end, long double* peak, long double* at) {
  // A sixteenth of the fastest pole's turn.
  const long double h = QuarterTurn() / 4;
  const int64_t count = static_cast<int64_t>(ceill(t_end / h));
  // Stretched so that the last sample falls on t_end. A t_end of 0 gives count 0, and the divisor
  // 1 avoids 0 / 0.
  const long double step = t_end / static_cast<long double>(count > 0 ? count : 1);
  long double best = 0, best_t = 0;
  for (int64_t n = 0; n <= count; ++n) {
    const long double t = static_cast<long double>(n) * step;
    const long double v = fabsl(EvalOutput(2, t));
    // Strict comparison keeps the earliest of equal samples.
    if (v > best) {
      best = v;
      best_t = t;
    }
  }
  const long double a = fmaxl(0, best_t - step), b = fminl(t_end, best_t + step);
  const auto magnitude = [](long double t) { return fabsl(EvalOutput(2, t)); };
  const long double t = GoldenSectionMaximum(a, b, step * 1e-9L, magnitude);
  // The refined point counts only if it beats the best sample, so refinement can't lower the peak.
  if (magnitude(t) > best) {
    best = magnitude(t);
    best_t = t;
  }
  *peak = best;
  *at = best_t;
}

std::string RT(long double x) {
  return RealText(x, 12, 8);
}

}  // namespace

// What ReportDrive logged last.
constinit thread_local DriveFigures last_figures{};

DriveFigures DriveReportFigures() {
  const DriveOutcome outcome = FindDriveOutcome();
  const std::vector<DriveHalfCycle>& cycles = DriveHalfCycles();
  const long double run_end = GapRunEnd();
  DriveFigures f{};
  f.half_cycles = static_cast<int32_t>(cycles.size());
  f.burst_ended = outcome.burst_ended;
  // A burst still going at the end of the run is measured up to there.
  f.burst_end = outcome.burst_ended ? outcome.burst_end : run_end;
  const long double span = f.burst_end;
  // Two half-cycles make a period: 20 in 100 us give 100 kHz.
  f.mean_frequency = checked(f.half_cycles / (2 * span));
  const NaturalFrequencies modes = FrequenciesOfLastBuild();
  f.mode_count = modes.mode_count;
  if (modes.mode_count > 0) {
    // Nearness is by ratio, not difference: 100 kHz lies nearer 160 (ratio 1.6) than 60 (ratio
    // 1.67). A single mode is taken without reading modes[1], and a tie goes to modes[0].
    f.lower_mode = modes.mode_count == 1 || fabsl(logl(f.mean_frequency / modes.modes[0])) <=
                                                fabsl(logl(f.mean_frequency / modes.modes[1]));
    f.mode_frequency = f.lower_mode ? modes.modes[0] : modes.modes[1];
  }
  for (const DriveHalfCycle& h : cycles) {
    if (h.peak > f.peak_il1) {
      f.peak_il1 = h.peak;
      f.peak_il1_time = h.peak_time;
    }
    f.switch_current = fmaxl(f.switch_current, fabsl(h.switch_current));
  }
  f.limit_reached = outcome.limit_reached;
  f.limit_time = outcome.limit_time;
  // VC1 and the bus energies cover the whole run, whereas RMS current and VC2 stop at the burst's
  // end.
  f.peak_vc1 = checked(LargestVc1UpTo(run_end));
  f.rms_ic1 = span > 0 ? checked(sqrtl(CurrentSquaredUpTo(span) / span)) : 0;
  LargestVc2UpTo(span, &f.peak_vc2, &f.peak_vc2_time);
  checked(f.peak_vc2);
  BusEnergyUpTo(run_end, &f.from_bus, &f.to_bus);
  checked(f.from_bus + f.to_bus);
  f.diodes_ended = outcome.diodes_ended;
  f.diodes_end = outcome.diodes_end;
  return f;
}

// The reference is to the calling thread's own record, which that thread's next ReportDrive
// overwrites.
const DriveFigures& LastDriveFigures() {
  return last_figures;
}

void ReportDrive() {
  last_figures = DriveReportFigures();
  const DriveFigures& f = last_figures;
  Log("Drive:");
  std::string burst = "Burst: " + IntText(f.half_cycles) + " half-cycles, ";
  burst +=
      f.burst_ended ? "ends at t=" + RT(f.burst_end / 1e-6L) + " us" : "goes on past the run's end";
  burst += ", mean drive frequency " + RT(f.mean_frequency / 1e3L) + " kHz";
  if (f.mode_count > 0) {
    burst += f.lower_mode ? ", nearest the lower mode, f- = " : ", nearest the upper mode, f+ = ";
    burst += RT(f.mode_frequency / 1e3L) + " kHz";
  }
  Log(burst);
  std::string il1 =
      "Largest |IL1|: " + RT(f.peak_il1) + " A at t=" + RT(f.peak_il1_time / 1e-6L) + " us";
  if (f.limit_reached) il1 += ", the limit reached at t=" + RT(f.limit_time / 1e-6L) + " us";
  Log(il1);
  Log("Largest |VC1| (the tank capacitor): " + RT(f.peak_vc1) +
      " V, RMS current in the burst: " + RT(f.rms_ic1) + " A");
  Log("Largest |VC2| in the burst: " + RT(f.peak_vc2) + " V at t=" + RT(f.peak_vc2_time / 1e-6L) +
      " us");
  Log("Largest switching current: " + RT(f.switch_current) + " A");
  Log("Energy from the bus: " + RT(f.from_bus) + " J, back to the bus: " + RT(f.to_bus) + " J");
  if (f.diodes_ended) Log("The diodes stop at t=" + RT(f.diodes_end / 1e-6L) + " us");
}

}  // namespace quibrex
