#include "batch/csv_table.h"

#include <cstdio>

#include "analysis/time_response.h"
#include "app/fpu.h"
#include "app/parameters.h"

namespace quibrex {

namespace {

// Writes bytes once the values are checked; a failed write is reported by the commit, which
// names the file.
void Write(OutputFile& output, const std::string& bytes) {
  CheckFpu();
  output.Write(bytes);
}

}  // namespace

std::string CsvReal(long double x) {
  FpuFlagsKept keep;
  char text[48];
  std::snprintf(text, sizeof text, "%.17Lg", x);
  return text;
}

void WriteCsvTable(OutputFile& output) {
  output.Restart();
  Write(output, "t,vc1,vc2,il1,il2\n");
  const long double step = checked((TMax - TMin) / static_cast<long double>(Points - 1));
  long double t = TMin;
  std::string line;
  for (int32_t n = 1; n <= Points; ++n) {
    line = CsvReal(checked(t));
    for (int32_t i = 1; i <= 4; ++i) {
      line += ',';
      line += CsvReal(checked(EvalOutput(i, t)));
    }
    line += '\n';
    Write(output, line);
    t = t + step;
  }
}

}  // namespace quibrex
