#include "batch/sweep.h"

#include <cmath>

#include "analysis/circuit.h"
#include "app/command.h"
#include "app/fields.h"
#include "app/fpu.h"
#include "app/gap_fields.h"
#include "app/number_format.h"
#include "app/number_parse.h"
#include "app/parameters.h"
#include "batch/actions.h"
#include "batch/batch_platform.h"
#include "batch/csv_table.h"
#include "batch/progress_line.h"
#include "batch/progress_text.h"
#include "results/report.h"

namespace quibrex {

namespace {

constexpr int kRowValueCount = kSweepRowValueCount;

// The results of the last row: t_peak, the four responses at it and the six energy shares.
long double row_values[kRowValueCount];

// One row: the Plot command's analysis and report, its lines dropped, then the row's numbers.
void SweepRowClick() {
  BatchAnalyseClick();
  const std::array<long double, kRowValueCount> values = PeakRowValues();
  for (int k = 0; k < kRowValueCount; ++k) row_values[k] = checked(values[size_t(k)]);
}

// The row's index along each axis, the first axis outer; row counted from 0.
void AxisIndices(const std::vector<SweepAxis>& axes, int64_t row, int32_t* indices) {
  for (size_t a = axes.size(); a-- > 0;) {
    indices[a] = static_cast<int32_t>(row % axes[a].count);
    row /= axes[a].count;
  }
}

// Writes a whole row (or the header) and flushes it: the stream's buffer is empty between rows
// and holds exactly one row when it is written, so that a process ended by a signal, which does
// not flush, leaves whole rows only. The progress line steps aside when out is on its terminal.
void WriteRow(const std::string& row, std::FILE* out, ProgressLine& progress) {
  const ProgressAside aside(progress, out);
  std::fwrite(row.data(), 1, row.size(), out);
  std::fflush(out);
}

// The number of rows a shard computes of rows.
int64_t ShardRows(int64_t rows, const Shard& shard) {
  return rows >= shard.index ? (rows - shard.index) / shard.count + 1 : 0;
}

// The progress line ended when the sweep ends, also by an exception.
class SweepProgress {
 public:
  explicit SweepProgress(ProgressLine& line) : line_(line) {}
  ~SweepProgress() { line_.End(); }
  SweepProgress(const SweepProgress&) = delete;
  SweepProgress& operator=(const SweepProgress&) = delete;

 private:
  ProgressLine& line_;
};

}  // namespace

std::array<long double, kSweepRowValueCount> PeakRowValues() {
  const PeakEnergies e = EnergiesAtPeak();
  return {TPeak,
          Outputs[2].AtPeak,
          Outputs[1].AtPeak,
          Outputs[3].AtPeak / RFactor,
          Outputs[4].AtPeak / RFactor,
          EnergyPercent(e.l1, e.e0),
          EnergyPercent(e.l2, e.e0),
          EnergyPercent(e.m12, e.e0),
          EnergyPercent(e.c1, e.e0),
          EnergyPercent(e.c2, e.e0),
          EnergyPercent(e.remaining, e.e0)};
}

long double AxisValue(const SweepAxis& axis, int32_t i) {
  if (i <= 0 || axis.count <= 1) return axis.from;
  if (i >= axis.count - 1) return axis.to;
  const long double f = static_cast<long double>(i) / static_cast<long double>(axis.count - 1);
  if (axis.logarithmic) {
    const long double ratio = axis.to / axis.from;
    if (std::isfinite(ratio) && ratio != 0) return axis.from * powl(ratio, f);
    // Ends whose ratio is beyond the range: each end's magnitude raised to its share instead.
    return copysignl(powl(fabsl(axis.from), 1 - f) * powl(fabsl(axis.to), f), axis.from);
  }
  const long double span = axis.to - axis.from;
  if (std::isfinite(span)) return axis.from + span * f;
  // Ends of opposite signs near the range's limits, whose span overflows: a blend of the two.
  return axis.from * (1 - f) + axis.to * f;
}

std::string SweepHeader(const std::vector<SweepAxis>& axes) {
  std::string header;
  for (const SweepAxis& axis : axes) {
    header += axis.arc_voltage ? GapFieldName(GapField::kArcVoltage) : FieldName(axis.field);
    header += ',';
  }
  return header +
         "t_peak_s,vc2_V,vc1_V,il1_A,il2_A,l1_pct,l2_pct,m12_pct,c1_pct,c2_pct,remaining_pct\n";
}

int64_t RunSweep(const std::vector<SweepAxis>& axes, const Shard& shard, BatchPlatform& platform,
                 std::FILE* out) {
  int64_t rows = 1;
  for (const SweepAxis& axis : axes) rows *= axis.count;
  ProgressLine& progress = platform.Progress();
  const SweepProgress ended(progress);
  const int64_t shard_rows = ShardRows(rows, shard);
  const int64_t started = progress.Now();
  int64_t done_rows = 0;
  if (shard.index == 1) WriteRow(SweepHeader(axes), out, progress);
  int64_t failed = 0;
  int32_t indices[2] = {0, 0};
  std::string line, prefix;
  for (int64_t row = shard.index - 1; row < rows; row += shard.count) {
    AxisIndices(axes, row, indices);
    line.clear();
    prefix.clear();
    for (size_t a = 0; a < axes.size(); ++a) {
      FpuFlagsKept keep;
      // The value as the window writes values back into its fields, so that the row is what
      // the window gives for that text; the column holds the number the text reads as.
      const std::string text = CompactText(AxisValue(axes[a], indices[a]));
      if (axes[a].arc_voltage) {
        platform.SetGapText(GapField::kArcVoltage, text);
      } else {
        platform.SetEditText(axes[a].field, text);
      }
      line += CsvReal(ParseReal(text));
      line += ',';
      // Appended piece by piece: GCC 12 misreports the one-expression form at -O3 (-Wrestrict).
      if (a > 0) prefix += ' ';
      prefix +=
          axes[a].arc_voltage ? GapFieldName(GapField::kArcVoltage) : FieldName(axes[a].field);
      prefix += '=';
      prefix += text;
    }
    platform.SetRowPrefix(prefix + ": ");
    const bool done = RunCommand(&SweepRowClick);
    platform.SetRowPrefix("");
    for (int k = 0; k < kRowValueCount; ++k) {
      line += done ? CsvReal(row_values[k]) : "nan";
      line += k + 1 < kRowValueCount ? ',' : '\n';
    }
    if (!done) ++failed;
    WriteRow(line, out, progress);
    ++done_rows;
    if (progress.Due())
      progress.Show(SweepProgressText(done_rows, shard_rows, progress.Now() - started));
  }
  return failed;
}

}  // namespace quibrex
