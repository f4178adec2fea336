// The elements from the coil's description, a 1000-turn secondary and a flat 15-turn primary,
// and the tap search that tunes the primary to the secondary: argument 0 by the tables, 1 by
// the field solution (the default).
#include <benchmark/benchmark.h>

#include "bench/real_coil.h"
#include "bench/spread.h"
#include "geometry/coil_elements.h"
#include "geometry/tap.h"

namespace {

void BM_ComputeElements(benchmark::State& state) {
  const quibrex::geometry::CoilDescription d = quibrex::bench::RealCoil(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(quibrex::geometry::ComputeElements(d, 20e-9L));
}
BENCHMARK(BM_ComputeElements)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Apply(quibrex::WithSpread);

void BM_TapForSecondary(benchmark::State& state) {
  const quibrex::geometry::CoilDescription d = quibrex::bench::RealCoil(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(quibrex::geometry::TapForSecondary(d, 20e-9L));
}
BENCHMARK(BM_TapForSecondary)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Apply(quibrex::WithSpread);

}  // namespace
