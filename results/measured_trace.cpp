#include "results/measured_trace.h"

#include <array>
#include <cmath>
#include <utility>

#include "app/fpu.h"
#include "app/number_text.h"
#include "app/parameters.h"

namespace quibrex {

namespace {

MeasuredTrace loaded_trace;
bool trace_loaded = false;

constexpr std::array<std::string_view, 5> kChannelNames = {"", "VC1", "VC2", "IL1", "IL2"};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// text without the blanks and tabs around it.
std::string_view WithoutBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether text is word in any case.
bool SameLetters(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (LowerAscii(text[i]) != word[i]) return false;
  }
  return true;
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

}  // namespace

TraceLoad ParseMeasuredTrace(std::string_view text, std::string_view source,
                             const TraceSettings& settings) {
  TraceLoad load;
  MeasuredTrace& trace = load.trace;
  trace.settings = settings;
  trace.source = source;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
    return Refused("The trace file " + std::string(source) + " is empty");

  bool header_seen = false;
  size_t first_row_line = 0, last_row_line = 0;
  std::string_view last_time_text;
  long double last_time = 0;
  for (size_t number = 1; !text.empty(); ++number) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view row = WithoutBlanks(line.substr(0, line.find('#')));
    if (row.empty()) continue;

    const RowFields fields = SplitRow(row);
    std::array<long double, 3> values{};
    bool text_field = false, not_finite = false;
    for (size_t i = 0; i < fields.count && i < fields.text.size(); ++i) {
      const FieldKind kind = ReadNumber(fields.text[i], values[i]);
      text_field = text_field || kind == FieldKind::kText;
      not_finite = not_finite || kind == FieldKind::kNotFinite;
    }
    if (text_field || fields.count > 2) {
      // One line of column names may come before the numbers.
      if (text_field && !header_seen && first_row_line == 0) {
        header_seen = true;
        continue;
      }
      return Refused(LineOf(number, source) + " is not two numbers: \"" + QuotedText(row) + "\"");
    }
    if (not_finite) {
      return Refused(LineOf(number, source) + " holds a value that is not a finite number: \"" +
                     QuotedText(row) + "\"");
    }
    if (fields.count == 1) {
      return Refused(LineOf(number, source) +
                     " has one column: a time and a value are needed on each row");
    }
    if (first_row_line != 0 && !(values[0] > last_time)) {
      return Refused(LineOf(number, source) + ": the time \"" + QuotedText(fields.text[0]) +
                     "\" is not later than \"" + QuotedText(last_time_text) + "\" on line " +
                     std::to_string(last_row_line));
    }
    long double t, v;
    {
      FpuFlagsKept kept;  // a value beyond the range after scaling is refused below
      t = values[0] - settings.offset;
      v = values[1] * settings.scale;
    }
    if (!std::isfinite(t) || !std::isfinite(v)) {
      return Refused(LineOf(number, source) +
                     " holds a value beyond the range once scaled or offset: \"" + QuotedText(row) +
                     "\"");
    }
    trace.t.push_back(t);
    trace.v.push_back(v);
    if (first_row_line == 0) first_row_line = number;
    last_row_line = number;
    last_time = values[0];
    last_time_text = fields.text[0];
  }
  if (trace.t.empty())
    return Refused("The trace file " + std::string(source) + " has no rows of two numbers");
  if (trace.t.size() < 2) {
    return Refused("The trace file " + std::string(source) + " has one row of numbers, on line " +
                   std::to_string(first_row_line) + ": a trace needs two or more");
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
