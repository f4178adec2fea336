// The elements from the coil's description, a 1000-turn secondary and a flat 15-turn primary,
// and the tap search that tunes the primary to the secondary: argument 0 by the tables, 1 by
// the field solution (the default).
#include <benchmark/benchmark.h>

#include "bench/spread.h"
#include "geometry/coil_elements.h"
#include "geometry/tap.h"

namespace {

quibrex::geometry::CoilDescription RealCoil(bool field) {
  quibrex::geometry::CoilDescription d;
  const char* lines[][2] = {
      {"SecondaryDiameter", "160mm"}, {"SecondaryHeight", "0.6"}, {"SecondaryTurns", "1000"},
      {"SecondaryWire", "0.5mm"},     {"SecondaryBase", "0.5m"},  {"Topload", "toroid"},
      {"ToploadDiameter", "0.6"},     {"ToploadTube", "15cm"},    {"ToploadHeight", "0.1"},
      {"PrimaryInner", "0.22"},       {"PrimaryPitch", "15mm"},   {"PrimaryConductor", "6.35mm"},
      {"PrimaryTurns", "15"},         {"PrimaryTap", "12.5"},     {"PrimaryLeads", "1"},
  };
  for (const auto& line : lines) quibrex::geometry::AssignDescription(d, line[0], line[1]);
  quibrex::geometry::AssignDescription(d, "Capacitance", field ? "field" : "table");
  return d;
}

void BM_ComputeElements(benchmark::State& state) {
  const quibrex::geometry::CoilDescription d = RealCoil(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(quibrex::geometry::ComputeElements(d, 20e-9L));
}
BENCHMARK(BM_ComputeElements)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Apply(quibrex::WithSpread);

void BM_TapForSecondary(benchmark::State& state) {
  const quibrex::geometry::CoilDescription d = RealCoil(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(quibrex::geometry::TapForSecondary(d, 20e-9L));
}
BENCHMARK(BM_TapForSecondary)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Apply(quibrex::WithSpread);

}  // namespace
