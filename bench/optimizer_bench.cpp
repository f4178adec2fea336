// Speed of the random search: the trial rate when nothing is accepted (one build and four
// evaluations per trial), and a whole run on a lossy coil with its redraws.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "app/command.h"
#include "app/headless_platform.h"
#include "bench/spread.h"
#include "design/optimizer.h"
#include "design/random_state.h"

namespace {

long allocations = 0;  // every operator new of the process since it started

}  // namespace

// Counting replacements of the global allocation functions, on malloc and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace quibrex {
namespace {

// Trials and acceptances of the completion line, or -1 when there is none.
void ReadCompletion(const HeadlessPlatform& platform, int& tries, int& accepted) {
  tries = accepted = -1;
  for (const std::string& line : platform.log) {
    std::sscanf(line.c_str(), "Optimization complete. %d tries, %d accepted.", &tries, &accepted);
  }
}

void SetField(HeadlessPlatform& platform, Edit edit, const char* text) {
  // Moved from a temporary: GCC 12 misreports copying a literal over it at -O3 (-Wrestrict).
  platform.edits[static_cast<int>(edit)] = std::string(text);
}

// Nothing selected, one tolerance level of `attempts` trials: every trial is rejected. With
// spark_gap set, the gap's arc (20 mV on the default 1 V) and quench at the first notch too.
void RejectedTrials(benchmark::State& state, bool spark_gap) {
  const long trials = state.range(0);
  HeadlessPlatform platform;
  if (spark_gap) platform.gap_texts = {"20m", "notch 1"};
  SetPlatform(&platform);
  platform.canvas.recording = false;
  SetField(platform, Edit::Er1, "10");
  SetField(platform, Edit::Er2, "300");
  SetField(platform, Edit::Etol1, "1");
  SetField(platform, Edit::Etol2, "0.5");
  const std::string attempts = std::to_string(trials);
  SetField(platform, Edit::Etentativas, attempts.c_str());
  long allocated = 0;
  for (auto _ : state) {
    platform.log.clear();
    const long before = allocations;
    RunCommand(&BoptimizeClick);
    allocated += allocations - before;
  }
  int tries = 0, accepted = 0;
  ReadCompletion(platform, tries, accepted);
  if (tries != trials || accepted != 0) state.SkipWithError("unexpected completion line");
  state.counters["trials/s"] = benchmark::Counter(static_cast<double>(trials),
                                                  benchmark::Counter::kIsIterationInvariantRate);
  state.counters["allocs/trial"] =
      static_cast<double>(allocated) / static_cast<double>(state.iterations() * trials);
  SetPlatform(nullptr);
}

void BM_TrialsWithoutAcceptance(benchmark::State& state) {
  RejectedTrials(state, false);
}
BENCHMARK(BM_TrialsWithoutAcceptance)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(WithSpread);

void BM_TrialsWithoutAcceptanceSparkGap(benchmark::State& state) {
  RejectedTrials(state, true);
}
BENCHMARK(BM_TrialsWithoutAcceptanceSparkGap)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(WithSpread);

// The defaults with R1 = 10 and R2 = 300, C1 and L1 varied under "Maximum voltage" with the
// default tolerances, from the generator's start state: the whole run with every redraw.
// Argument 1 also records every drawing call of the redraws.
void BM_LossyRun(benchmark::State& state) {
  const bool recording = state.range(0) != 0;
  HeadlessPlatform platform;
  SetPlatform(&platform);
  int tries = 0, accepted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform = HeadlessPlatform();
    platform.canvas.recording = recording;
    SetField(platform, Edit::Er1, "10");
    SetField(platform, Edit::Er2, "300");
    platform.selected[0] = platform.selected[1] = true;
    RandomState = 0;
    state.ResumeTiming();
    RunCommand(&BoptimizeClick);
    state.PauseTiming();
    ReadCompletion(platform, tries, accepted);
    if (!platform.errors.empty() || tries < 0) state.SkipWithError("run failed");
    state.ResumeTiming();
  }
  state.counters["tries"] = tries;
  state.counters["accepted"] = accepted;
  SetPlatform(nullptr);
}
BENCHMARK(BM_LossyRun)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(WithSpread);

}  // namespace
}  // namespace quibrex
