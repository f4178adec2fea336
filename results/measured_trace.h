// A measured waveform loaded beside the model: a scope capture of one of the four outputs,
// drawn over the model's traces and fitted by the element fit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quibrex {

// The quantity a trace measures: one of the model's four outputs, valued as its index in
// Outputs.
enum class TraceChannel : int32_t { VC1 = 1, VC2 = 2, IL1 = 3, IL2 = 4 };

// The four in their order.
inline constexpr std::array<TraceChannel, 4> kTraceChannels = {
    TraceChannel::VC1, TraceChannel::VC2, TraceChannel::IL1, TraceChannel::IL2};

// The channel's index among the outputs, 1..4.
constexpr int32_t OutputIndex(TraceChannel channel) {
  return static_cast<int32_t>(channel);
}

// Whether the channel is a current (IL1, IL2), kept in amperes and plotted times RFactor.
constexpr bool IsCurrent(TraceChannel channel) {
  return channel == TraceChannel::IL1 || channel == TraceChannel::IL2;
}

// How the file's columns become the model's time and value: value (V or A) = scale * the
// file's value; model time (s) = the file's time - offset, so offset is the file's time of the
// trigger, where the model's t = 0 lies.
struct TraceSettings {
  TraceChannel channel = TraceChannel::IL1;  // the output it measures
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

// The channel's name as the legend and the log write it: "VC1", "VC2", "IL1", "IL2".
std::string_view TraceChannelName(TraceChannel channel);

// The channel a name stands for, in any case; none for any other text.
std::optional<TraceChannel> TraceChannelOf(std::string_view name);

// The SI unit of a channel's values: "V" for the voltages, "A" for the currents.
const char* TraceUnit(TraceChannel channel);

}  // namespace quibrex
