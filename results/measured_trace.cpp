#include "results/measured_trace.h"

#include <array>
#include <cmath>
#include <utility>

#include "app/ascii_text.h"
#include "app/field_rules.h"
#include "app/fpu.h"
#include "app/number_parse.h"
#include "app/parameters.h"
#include "app/utf8_text.h"

namespace quibrex {

namespace {

MeasuredTrace loaded_trace;
bool trace_loaded = false;

constexpr std::array<std::string_view, 5> kChannelNames = {"", "VC1", "VC2", "IL1", "IL2"};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The fields of a row (without its comment, not blank): split at each comma or semicolon when
// it holds one, each field without the blanks around it; otherwise at each run of blanks and
// tabs. Up to three are kept; count says how many there are.
struct RowFields {
  std::array<std::string_view, 3> text;
  size_t count = 0;
  void Add(std::string_view field) {
    if (count < text.size()) text[count] = field;
    ++count;
  }
};

RowFields SplitRow(std::string_view row) {
  RowFields fields;
  if (row.find_first_of(",;") != std::string_view::npos) {
    for (;;) {
      const size_t end = row.find_first_of(",;");
      fields.Add(WithoutBlanks(row.substr(0, end)));
      if (end == std::string_view::npos) return fields;
      row.remove_prefix(end + 1);
    }
  }
  while (!row.empty()) {
    size_t end = 0;
    while (end < row.size() && !IsBlank(row[end])) ++end;
    fields.Add(row.substr(0, end));
    row.remove_prefix(end);
    while (!row.empty() && IsBlank(row.front())) row.remove_prefix(1);
  }
  return fields;
}

enum class FieldKind { kNumber, kNotFinite, kText };

// A field read as a plain decimal number with an optional exponent, by the entry conversion
// (which no locale changes): kNumber with its value, kNotFinite for a spelling of a NaN or an
// infinity or a number beyond the extended range, kText for anything else.
FieldKind ReadNumber(std::string_view field, long double& value) {
  std::string_view unsigned_part = field;
  if (!unsigned_part.empty() && (unsigned_part[0] == '+' || unsigned_part[0] == '-'))
    unsigned_part.remove_prefix(1);
  if (SameLetters(unsigned_part, "nan") || SameLetters(unsigned_part, "inf") ||
      SameLetters(unsigned_part, "infinity") ||
      (unsigned_part.size() > 3 && SameLetters(unsigned_part.substr(0, 4), "nan("))) {
    return FieldKind::kNotFinite;
  }
  const std::string_view mantissa = unsigned_part.substr(0, unsigned_part.find_first_of("eE"));
  if (mantissa.find_first_of("0123456789") == std::string_view::npos) return FieldKind::kText;
  FpuFlagsKept kept;  // an exponent beyond the range raises the overflow flag
  int32_t error_pos = 0;
  value = ParseReal(field, &error_pos);
  if (error_pos != 0) return FieldKind::kText;
  return std::isfinite(value) ? FieldKind::kNumber : FieldKind::kNotFinite;
}

// "Line 12 of trace.csv" for the messages.
std::string LineOf(size_t number, std::string_view source) {
  return "Line " + std::to_string(number) + " of " + std::string(source);
}

// The outcome of a refused file.
TraceLoad Refused(std::string message) {
  TraceLoad load;
  load.error = std::move(message);
  return load;
}

// The first line of text, without its line end (LF or CR LF), taken off text.
std::string_view NextLine(std::string_view& text) {
  const size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The values of a row's first fields (up to three), and whether one of them is no number or
// not finite.
struct RowNumbers {
  std::array<long double, 3> values{};
  bool text_field = false;
  bool not_finite = false;
};

RowNumbers ReadNumbers(const RowFields& fields) {
  RowNumbers numbers;
  for (size_t i = 0; i < fields.count && i < fields.text.size(); ++i) {
    const FieldKind kind = ReadNumber(fields.text[i], numbers.values[i]);
    numbers.text_field = numbers.text_field || kind == FieldKind::kText;
    numbers.not_finite = numbers.not_finite || kind == FieldKind::kNotFinite;
  }
  return numbers;
}

// Reads a trace's lines one at a time into a trace, keeping what the next line is checked
// against: whether the header may still come, and the last row's line, time text and times.
class TraceReader {
 public:
  TraceReader(std::string_view source, const TraceSettings& settings, MeasuredTrace& trace)
      : source_(source), settings_(settings), trace_(trace) {}

  // Reads line number (without its line end): a blank or comment line and the one header
  // before the numbers are passed over, a row of two finite numbers becomes the trace's next
  // sample. The message refusing the line, or "" when it is taken.
  std::string ReadRow(std::string_view line, size_t number) {
    const std::string_view row = WithoutBlanks(line.substr(0, line.find('#')));
    if (row.empty()) return "";
    const RowFields fields = SplitRow(row);
    const RowNumbers numbers = ReadNumbers(fields);
    if (numbers.text_field || fields.count > 2) {
      // One line of column names may come before the numbers.
      if (numbers.text_field && !header_seen_ && first_row_line_ == 0) {
        header_seen_ = true;
        return "";
      }
      return LineOf(number, source_) + " is not two numbers: \"" + QuotedText(row) + "\"";
    }
    if (numbers.not_finite) {
      return LineOf(number, source_) + " holds a value that is not a finite number: \"" +
             QuotedText(row) + "\"";
    }
    if (fields.count == 1) {
      return LineOf(number, source_) + " has one column: a time and a value are needed on each row";
    }
    return AddSample(row, number, fields.text[0], numbers.values[0], numbers.values[1]);
  }

  size_t first_row_line() const { return first_row_line_; }

 private:
  // The message refusing the row's time unless it comes after the last row's.
  std::string LaterTime(size_t number, std::string_view time_text, bool later,
                        const char* once = "") const {
    if (first_row_line_ == 0 || later) return "";
    return LineOf(number, source_) + ": the time \"" + QuotedText(time_text) +
           "\" is not later than \"" + QuotedText(last_time_text_) + "\" on line " +
           std::to_string(last_row_line_) + once;
  }

  // Adds the row's time and value in the model's units; the message refusing the row when its
  // time, in the file or once offset, is not later than the last row's, or a value leaves the
  // range once scaled or offset.
  std::string AddSample(std::string_view row, size_t number, std::string_view time_text,
                        long double file_time, long double file_value) {
    if (std::string error = LaterTime(number, time_text, file_time > last_file_time_);
        !error.empty())
      return error;
    long double t, v;
    {
      FpuFlagsKept kept;  // a value beyond the range after scaling is refused below
      t = file_time - settings_.offset;
      v = file_value * settings_.scale;
    }
    if (!std::isfinite(t) || !std::isfinite(v)) {
      return LineOf(number, source_) + " holds a value beyond the range once scaled or offset: \"" +
             QuotedText(row) + "\"";
    }
    // Times closer than the offset's rounding step become one once it is taken off.
    if (std::string error = LaterTime(number, time_text, t > last_time_, " once offset");
        !error.empty())
      return error;
    trace_.t.push_back(t);
    trace_.v.push_back(v);
    if (first_row_line_ == 0) first_row_line_ = number;
    last_row_line_ = number;
    last_file_time_ = file_time;
    last_time_ = t;
    last_time_text_ = time_text;
    return "";
  }

  std::string_view source_;
  const TraceSettings& settings_;
  MeasuredTrace& trace_;
  bool header_seen_ = false;
  size_t first_row_line_ = 0, last_row_line_ = 0;
  std::string_view last_time_text_;
  long double last_file_time_ = 0, last_time_ = 0;  // in the file, and once offset
};

}  // namespace

TraceLoad ParseMeasuredTrace(std::string_view text, std::string_view source,
                             const TraceSettings& settings) {
  TraceLoad load;
  MeasuredTrace& trace = load.trace;
  trace.settings = settings;
  trace.source = source;
  text = WithoutByteOrderMark(text);  // for a caller that passes the file's bytes as they are
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
    return Refused("The trace file " + std::string(source) + " is empty");
  TraceReader reader(source, settings, trace);
  for (size_t number = 1; !text.empty(); ++number) {
    if (std::string error = reader.ReadRow(NextLine(text), number); !error.empty())
      return Refused(std::move(error));
  }
  if (trace.t.empty())
    return Refused("The trace file " + std::string(source) + " has no rows of two numbers");
  if (trace.t.size() < 2) {
    return Refused("The trace file " + std::string(source) + " has one row of numbers, on line " +
                   std::to_string(reader.first_row_line()) + ": a trace needs two or more");
  }
  load.ok = true;
  return load;
}

void SetMeasuredTrace(MeasuredTrace trace) {
  loaded_trace = std::move(trace);
  trace_loaded = true;
}

void RemoveMeasuredTrace() {
  loaded_trace = MeasuredTrace{};
  trace_loaded = false;
}

const MeasuredTrace* TheMeasuredTrace() {
  return trace_loaded ? &loaded_trace : nullptr;
}

long double PlottedTraceValue(const MeasuredTrace& trace, std::size_t k) {
  return IsCurrent(trace.settings.channel) ? trace.v[k] * RFactor : trace.v[k];
}

std::string_view TraceChannelName(TraceChannel channel) {
  const int32_t index = OutputIndex(channel);
  return index >= 1 && index <= 4 ? kChannelNames[index] : std::string_view();
}

std::optional<TraceChannel> TraceChannelOf(std::string_view name) {
  constexpr std::array<std::string_view, 5> kLowerNames = {"", "vc1", "vc2", "il1", "il2"};
  for (const TraceChannel channel : kTraceChannels) {
    if (SameLetters(name, kLowerNames[OutputIndex(channel)])) return channel;
  }
  return std::nullopt;
}

const char* TraceUnit(TraceChannel channel) {
  return IsCurrent(channel) ? "A" : "V";
}

}  // namespace quibrex
