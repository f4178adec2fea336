// A measured waveform loaded beside the model: a scope capture of one of the four outputs,
// drawn over the model's traces and fitted by the element fit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quibrex {

// How the file's columns become the model's time and value: value (V or A) = scale * the
// file's value; model time (s) = the file's time - offset, so offset is the file's time of the
// trigger, where the model's t = 0 lies.
struct TraceSettings {
  int32_t channel = 3;  // the output it measures: 1 VC1, 2 VC2, 3 IL1, 4 IL2
  long double scale = 1;
  long double offset = 0;
};

// A loaded trace: its times, strictly increasing, and its values in the model's units.
// Currents are kept in amperes; the plot and the fit apply RFactor as EvalOutput does.
struct MeasuredTrace {
  TraceSettings settings;
  std::string source;  // the file name as given, for the log
  std::vector<long double> t;
  std::vector<long double> v;
};

// The outcome of reading a trace's text: ok, or a message naming the fault and its line
// ("Line 12 of trace.csv is not two numbers: ..."), in which case trace is empty.
struct TraceLoad {
  bool ok = false;
  std::string error;
  MeasuredTrace trace;
};

// Reads a trace from the whole text of a file: a time column and a value column separated by a
// comma, semicolon, tab or blanks; one header line allowed before the first number row; "#"
// starts a comment; blank lines are skipped. Refuses an empty file, a row that is not two
// finite numbers, one column, fewer than two rows and times that do not increase, as written
// or once offset.
TraceLoad ParseMeasuredTrace(std::string_view text, std::string_view source,
                             const TraceSettings& settings);

// The trace the plot draws and the fit uses: none until one is set.
void SetMeasuredTrace(MeasuredTrace trace);
void RemoveMeasuredTrace();
// nullptr when no trace is loaded.
const MeasuredTrace* TheMeasuredTrace();

// The trace's value k as the plot shows it: currents times RFactor.
long double PlottedTraceValue(const MeasuredTrace& trace, std::size_t k);

// The name of output channel (1..4) as the legend and the log write it: "VC1", "VC2", "IL1",
// "IL2"; "" for any other number.
std::string_view TraceChannelName(int32_t channel);

// The channel (1..4) a name stands for, in any case; 0 for any other text.
int32_t TraceChannelOf(std::string_view name);

// The SI unit of a channel's values: "V" for the voltages, "A" for the currents.
const char* TraceUnit(int32_t channel);

}  // namespace quibrex
