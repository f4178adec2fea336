// The texts of the batch program's progress line (batch/progress_line.h), in UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quibrex {

// A sweep's progress: "[#####               ] 250/1000 rows, 45.6 rows/s, 0:17 left", done
// of the shard's rows in a bar of 20 cells, the rate since the first row began and the time
// the remaining rows take at that rate (m:ss, or h:mm:ss from an hour), rounded up; without
// the rate and the time left before any time has passed or any row is done.
std::string SweepProgressText(int64_t done, int64_t rows, int64_t elapsed_ms);

// An optimiser run's progress as the window's title gives it, and the best design's VC2 at the
// peak when known: "optimizing: 12345 tries, 67 accepted, best VC2 -15.6789012 kV".
std::string SearchProgressText(int64_t tries, int64_t accepted,
                               std::optional<long double> best_vc2);

// A fit's progress as the window's title gives it, the RMS residual in unit:
// "fitting: 12 iterations, RMS 1.23456789 mA".
std::string FitProgressText(int64_t iterations, long double rms, const char* unit);

}  // namespace quibrex
