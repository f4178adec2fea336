// The driven coil as a run computes it: a half bridge on a 325 V bus into a coil near 120 kHz
// (270 nF and 6.5 uH on 50 mH and 35 pF, k12 0.15), driven for 100 us, some 25 half-cycles,
// then ringing down through the diodes to 300 us; the circuit built, its segments found, and a
// table of 2000 instants of the four outputs evaluated on them.
#include <benchmark/benchmark.h>

#include <string>

#include "analysis/circuit.h"
#include "analysis/spark_gap.h"
#include "analysis/time_response.h"
#include "app/command.h"
#include "app/drive_settings.h"
#include "app/headless_platform.h"
#include "app/parameters.h"
#include "bench/spread.h"

namespace {

void SetCoil(quibrex::HeadlessPlatform& platform) {
  using quibrex::Edit;
  const std::pair<Edit, const char*> fields[] = {
      {Edit::Ec1, "270n"}, {Edit::El1, "6.5u"}, {Edit::Er1, "0.05"}, {Edit::Ec2, "35p"},
      {Edit::El2, "50m"},  {Edit::Er2, "60"},   {Edit::Ek12, "0.15"}, {Edit::Evc1, "0"},
      {Edit::Ert, "1"},    {Edit::Etmax, "300u"}, {Edit::Epts, "2000"}};
  for (const auto& [edit, text] : fields) platform.edits[static_cast<int>(edit)] = text;
}

quibrex::DriveSettings Bridge() {
  quibrex::DriveSettings d;
  d.kind = quibrex::DriveKind::kHalf;
  d.bus_voltage = 325;
  d.on_time = 100e-6L;
  return d;
}

// The run's parts: with the argument 0 the circuit and its segments alone, with 1 the table too.
void BM_DrivenBurstAndTable(benchmark::State& state) {
  quibrex::HeadlessPlatform platform;
  platform.canvas.recording = false;
  SetCoil(platform);
  quibrex::SetPlatform(&platform);
  long double sum = 0;
  int32_t half_cycles = 0;
  for (auto _ : state) {
    const bool ok = quibrex::RunCommand([&] {
      quibrex::ReadParameters();
      quibrex::Drive = Bridge();
      quibrex::BuildCircuit();
      half_cycles = static_cast<int32_t>(quibrex::DriveHalfCycles().size());
      for (int32_t k = 0; k < (state.range(0) ? 2000 : 0); ++k) {
        long double v[5];
        quibrex::OutputsAt(300e-6L * k / 1999, v);
        sum += v[1] + v[2] + v[3] + v[4];
      }
    });
    if (!ok) state.SkipWithError("the run failed");
  }
  benchmark::DoNotOptimize(sum);
  state.counters["half_cycles"] = half_cycles;
  quibrex::Drive = quibrex::DriveSettings{};
  quibrex::SetPlatform(nullptr);
}
BENCHMARK(BM_DrivenBurstAndTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(quibrex::WithSpread);

}  // namespace
