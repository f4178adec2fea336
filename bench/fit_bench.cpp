// Speed of the element fit and of reading its capture: R1, R2 and k12 fitted to a 2 500-point IL1
// capture of the lossy default coil (made by the quadruple-precision reference) from a start 30 %
// off, without and with 1 % noise; the iterations and evaluations per fit beside the time.
#include <benchmark/benchmark.h>

#include <string>

#include "app/command.h"
#include "app/headless_platform.h"
#include "bench/spread.h"
#include "design/fit.h"
#include "results/measured_trace.h"
#include "synthetic_capture.h"

namespace quibrex {
namespace {

void SetField(HeadlessPlatform& platform, Edit edit, const char* text) {
  platform.edits[static_cast<int>(edit)] = std::string(text);
}

// Argument: the noise in percent of the capture's peak.
void BM_FitR1R2K(benchmark::State& state) {
  SetMeasuredTrace(reference::Capture(reference::LossyDefaultCoil(), TraceChannel::IL1, 40e-6L,
                                      2500, static_cast<long double>(state.range(0)) / 100));
  HeadlessPlatform platform;
  SetPlatform(&platform);
  platform.canvas.recording = false;
  platform.selected = {false, false, true, false, false, true, true};
  for (auto _ : state) {
    state.PauseTiming();
    SetField(platform, Edit::Er1, "13");
    SetField(platform, Edit::Er2, "210");
    SetField(platform, Edit::Ek12, "0.42");
    platform.log.clear();
    state.ResumeTiming();
    RunCommand(&FitToMeasurement);
  }
  if (!platform.errors.empty() || !LastFit().converged) state.SkipWithError("the fit failed");
  state.counters["iterations"] = static_cast<double>(LastFit().iterations);
  SetPlatform(nullptr);
  RemoveMeasuredTrace();
}
BENCHMARK(BM_FitR1R2K)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(WithSpread);

// Reading the capture the fit starts from: the 2 500-row plain CSV of 21-digit numbers, the
// file a scope's save or the batch program's --table gives.
void BM_ReadPlainTrace(benchmark::State& state) {
  const std::string text = reference::CaptureCsv(
      reference::Capture(reference::LossyDefaultCoil(), TraceChannel::IL1, 40e-6L, 2500));
  size_t points = 0;
  for (auto _ : state) {
    const TraceLoad load = ParseMeasuredTrace(text, "capture.csv", {TraceChannel::IL1, 1, 0});
    points = load.trace.t.size();
    benchmark::DoNotOptimize(points);
  }
  if (points != 2500) state.SkipWithError("the trace was not read");
}
BENCHMARK(BM_ReadPlainTrace)->Unit(benchmark::kMicrosecond)->Apply(WithSpread);

}  // namespace
}  // namespace quibrex
