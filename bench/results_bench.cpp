// The plot's work as a repaint runs it: fields read, circuit built, frame, traces, peak search
// and marker drawn into a headless canvas that keeps no record. And the Save table command
// with the default fields, writing the real file into a temporary directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/command.h"
#include "app/headless_platform.h"
#include "bench/spread.h"
#include "results/plot.h"
#include "results/table.h"

namespace {

void BM_PlotRepaint(benchmark::State& state) {
  quibrex::HeadlessPlatform platform;
  platform.canvas.recording = false;
  platform.edits[static_cast<int>(quibrex::Edit::Epts)] = std::to_string(state.range(0));
  quibrex::SetPlatform(&platform);
  for (auto _ : state) {
    if (!quibrex::RunCommand(&quibrex::PaintBox1Paint)) state.SkipWithError("plot failed");
  }
  state.counters["points"] = static_cast<double>(state.range(0));
  quibrex::SetPlatform(nullptr);
}
BENCHMARK(BM_PlotRepaint)
    ->Arg(200)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(quibrex::WithSpread);

// The same repaint with the spark gap's arc (50 mV on the default 1 V) and its quench at the
// first notch: the piecewise response's segments found and evaluated for every sample.
void BM_PlotRepaintSparkGap(benchmark::State& state) {
  quibrex::HeadlessPlatform platform;
  platform.canvas.recording = false;
  platform.edits[static_cast<int>(quibrex::Edit::Epts)] = std::to_string(state.range(0));
  platform.gap_texts = {"50m", "notch 1"};
  quibrex::SetPlatform(&platform);
  for (auto _ : state) {
    if (!quibrex::RunCommand(&quibrex::PaintBox1Paint)) state.SkipWithError("plot failed");
  }
  state.counters["points"] = static_cast<double>(state.range(0));
  quibrex::SetPlatform(nullptr);
}
BENCHMARK(BM_PlotRepaintSparkGap)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(quibrex::WithSpread);

// Save table with the defaults: the expansion listed into the log, 201 lines written to
// riruded.ero through the system's file calls, the closing line logged.
void BM_SaveTable(benchmark::State& state) {
  const std::filesystem::path previous = std::filesystem::current_path();
  char pattern[] = "/tmp/quibrex_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  std::filesystem::current_path(pattern);
  quibrex::HeadlessPlatform platform;
  quibrex::SetPlatform(&platform);
  for (auto _ : state) {
    platform.log.clear();
    if (!quibrex::RunCommand(&quibrex::Button1Click)) state.SkipWithError("save failed");
  }
  quibrex::SetPlatform(nullptr);
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_SaveTable)->Unit(benchmark::kMicrosecond)->Apply(quibrex::WithSpread);

}  // namespace
