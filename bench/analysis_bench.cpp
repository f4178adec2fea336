// The analysis on the optimiser's path: one build per trial and a few evaluations.
#include <benchmark/benchmark.h>

#include "analysis/circuit.h"
#include "analysis/time_response.h"
#include "app/headless_platform.h"
#include "app/parameters.h"
#include "bench/spread.h"

namespace quibrex {
namespace {

// The default circuit with the given resistances; nothing is listed.
void SetCircuit(long double r1, long double r2) {
  static HeadlessPlatform platform;  // nothing logs on these circuits; here in case one does
  SetPlatform(&platform);
  C1 = 1e-9L, L1 = 1e-3L, R1 = r1, C2 = 1e-11L, L2 = 0.1L, R2 = r2, K12 = 0.6L;
  Vc10 = 1, RFactor = 1000;
  ListTerms = false;
}

void BM_BuildCircuitDefault(benchmark::State& state) {
  SetCircuit(0, 0);
  for (auto _ : state) {
    BuildCircuit();
    benchmark::DoNotOptimize(Outputs[4].ResRe[1]);
  }
}
BENCHMARK(BM_BuildCircuitDefault)->Apply(WithSpread);

void BM_BuildCircuitLossy(benchmark::State& state) {
  SetCircuit(10, 300);
  for (auto _ : state) {
    BuildCircuit();
    benchmark::DoNotOptimize(Outputs[4].ResRe[1]);
  }
}
BENCHMARK(BM_BuildCircuitLossy)->Apply(WithSpread);

// One evaluation of VC2 of the lossy circuit, at times stepping over the default window.
void BM_EvalOutput(benchmark::State& state) {
  SetCircuit(10, 300);
  BuildCircuit();
  long double t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(EvalOutput(2, t));
    t += 4e-8L;
    if (t > 8e-6L) t = 0;
  }
}
BENCHMARK(BM_EvalOutput)->Apply(WithSpread);

}  // namespace
}  // namespace quibrex
