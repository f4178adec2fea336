// The plot's work as a repaint runs it: fields read, circuit built, frame, traces, peak search
// and marker drawn into a headless canvas that keeps no record.
#include <benchmark/benchmark.h>

#include <string>

#include "app/command.h"
#include "app/headless_platform.h"
#include "results/plot.h"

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
BENCHMARK(BM_PlotRepaint)->Arg(200)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
