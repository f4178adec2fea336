// Every benchmark runs nine times and reports, beside the mean and the median, the smallest and
// the largest of the nine: on a shared machine a figure alone does not say how far it moves.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace quibrex {

// Nine repetitions with the "min" and "max" aggregates: BENCHMARK(BM_x)->Apply(WithSpread).
inline void WithSpread(benchmark::internal::Benchmark* b) {
  b->Repetitions(9)
      ->ComputeStatistics(
          "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
      ->ComputeStatistics("max", [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end());
      });
}

}  // namespace quibrex
