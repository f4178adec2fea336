// Sweeps: the analysis repeated over evenly spaced values of one or two fields, one CSV row
// per value or grid point, optionally one shard of the rows only.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/drive_fields.h"
#include "app/platform.h"

namespace quibrex {

class BatchPlatform;

// count values of a field from `from` to `to`, both included, evenly spaced on a linear or a
// logarithmic scale (from and to of one sign, not zero).
struct SweepAxis {
  Edit field;
  long double from;
  long double to;
  int32_t count;  // 1 or more; 1 gives `from` alone
  bool logarithmic;
  bool arc_voltage = false;   // the spark gap's ArcVoltage rather than field (volts all the same)
  bool quench_after = false;  // the spark gap's Quench as "after T", T the value (s)
  // A setting of the driven coil rather than field: BusVoltage (V), OnTime, LeadTime (s) or
  // CurrentLimit (A).
  std::optional<DriveField> drive = std::nullopt;
};

// The axis's name in the header and the rows' prefix: the field's, or the setting's.
std::string_view AxisName(const SweepAxis& axis);

// Value i (0 .. count-1) of an axis: the ends exactly, between them from + (to-from)*f or
// from * (to/from)^f for f = i/(count-1); where to-from or to/from is beyond the range,
// from*(1-f) + to*f or |from|^(1-f) * |to|^f with from's sign.
long double AxisValue(const SweepAxis& axis, int32_t i);

// The rows a process computes: rows index, index + count, ... counted from 1.
struct Shard {
  int64_t index = 1;
  int64_t count = 1;
};

// The CSV header: the swept fields' names, then t_peak_s, vc2_V, vc1_V, il1_A, il2_A and the
// six energies in percent (l1_pct l2_pct m12_pct c1_pct c2_pct remaining_pct); for a driven coil
// then the burst's half_cycles, burst_end_s, peak_il1_A, limit_time_s, peak_vc2_V,
// mean_frequency_Hz and pole (lower or upper).
std::string SweepHeader(const std::vector<SweepAxis>& axes, bool driven = false);

// A row's numbers after its values, from the analysis the Plot command leaves: t_peak, the
// four responses at it (currents in amperes) and the six energy shares, as the header names them.
inline constexpr int kSweepRowValueCount = 11;
std::array<long double, kSweepRowValueCount> PeakRowValues();

// The most threads a sweep computes its rows on.
inline constexpr int32_t kMostSweepThreads = 64;
// Beyond about this many the one writer cannot keep up with the rows computed, and more
// threads only wait for it.
inline constexpr int32_t kDefaultMostSweepThreads = 8;

// The threads a sweep computes its rows on unless told: one for a shard of several, otherwise
// as many as the processors the process may run on, at most kDefaultMostSweepThreads.
int32_t DefaultSweepThreads(const Shard& shard);

// Runs the shard's rows of the sweep (the first axis outer) on the platform's fields and
// writes the header (shard 1 only) and the rows to out as they are done, each whole and flushed
// by itself, so that a signal never leaves half a row. Each row is the Plot command's analysis
// and report for the field texts of its values, written as the window writes values back; a row
// whose analysis fails reports on the error stream with its values before the message, holds
// nan after its values, and the sweep goes on. Returns the number of failed rows. With threads
// above 1 the rows are computed on that many threads, each with a copy of the platform installed
// and the analysis state of its own, and written by this thread in their order: the bytes on
// out and on the log and error streams are those of one thread.
int64_t RunSweep(const std::vector<SweepAxis>& axes, const Shard& shard, int32_t threads,
                 BatchPlatform& platform, std::FILE* out);

}  // namespace quibrex
