// Scope captures as scopes save them: one synthetic capture written in each layout loads to its
// own points within the rounding of the digits printed, logged with what was found; the files
// that cannot be read are refused naming the line or the column and the reason; and the load
// dialog's preview draws the points where their scales put them.
#include "results/capture_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/headless_platform.h"
#include "results/measured_trace.h"
#include "results/trace_preview.h"
#include "synthetic_capture.h"

namespace quibrex {
namespace {

constexpr int kDigits = 12;  // the significant digits the layouts' files are written with

using reference::CaptureFileLayout;

const MeasuredTrace& Capture() {
  static const MeasuredTrace capture =
      reference::Capture(reference::LossyDefaultCoil(), TraceChannel::IL1, 40e-6L, 2500);
  return capture;
}

// Half a unit in the last printed digit of x, with a hair for the scaling by a unit's prefix,
// and no less than the extended type's rounding.
long double Rounding(long double x, int digits) {
  return (0.5L * powl(10, 1 - digits) * 1.001L + 0x1p-62L) * fabsl(x);
}

TEST(CaptureLayout, EachLayoutLoadsTheCapturesPointsAndSaysWhatItFound) {
  const std::string step = "16.006 ns step";  // 40 us over 2499 steps
  const struct {
    CaptureFileLayout layout;
    std::string found;  // the log line's parenthesis
  } cases[] = {
      {CaptureFileLayout::kPlainCsv, ""},
      {CaptureFileLayout::kHeaderBlock, " (column CH1, " + step + ")"},
      {CaptureFileLayout::kAxisLines, " (column 2, named 1, " + step + ")"},
      {CaptureFileLayout::kSequence,
       " (column CH1, " + step + ", time from Start + n\xB7Increment)"},
      {CaptureFileLayout::kSideHeader, " (column CH1, " + step +
                                           ", beside a side header, offset 1.5000 \xB5s from "
                                           "the header's Trigger Point)"},
      {CaptureFileLayout::kUnitRow, " (column Channel A, " + step + ", time in us, values in mV)"},
      {CaptureFileLayout::kDecimalComma, " (column CH1, " + step + ", decimal commas)"},
  };
  const MeasuredTrace& capture = Capture();
  for (const auto& c : cases) {
    SCOPED_TRACE(reference::CaptureFileLayoutName(c.layout));
    const int digits = c.layout == CaptureFileLayout::kPlainCsv ? 21 : kDigits;
    const std::string text = reference::CaptureFile(capture, c.layout, digits);
    const CaptureLayout layout = FindCaptureLayout(text, "scope.csv");
    ASSERT_EQ(layout.error, "");
    EXPECT_EQ(layout.Plain(), c.layout == CaptureFileLayout::kPlainCsv);
    TraceSettings settings;  // the trigger the header gives is the offset, as the batch takes it
    if (layout.trigger) settings.offset = *layout.trigger;
    const TraceLoad load =
        ReadCapture(text, "scope.csv", layout, settings, reference::CaptureFileColumn(c.layout));
    ASSERT_TRUE(load.ok) << load.error;
    const size_t before =
        c.layout == CaptureFileLayout::kSideHeader ? reference::kSideHeaderRowsBefore : 0;
    ASSERT_EQ(load.trace.t.size(), capture.t.size() + before);
    EXPECT_EQ(MeasuredTraceLine(load), "Measured trace: scope.csv, " +
                                           std::to_string(load.trace.t.size()) + " points of IL1" +
                                           c.found);
    // The times carry the rounding of the printed time, of the start and step a sequence adds
    // up, or of the trigger's time taken off.
    const long double shift = before > 0 ? reference::kSideHeaderTrigger : 0;
    const long double step_size = capture.t[1];
    for (size_t k = 0; k < capture.t.size(); ++k) {
      const long double t = load.trace.t[before + k], v = load.trace.v[before + k];
      const long double t_tolerance =
          Rounding(capture.t[k] + 2 * shift + step_size, digits) + 1e-30L;
      ASSERT_LE(fabsl(t - capture.t[k]), t_tolerance) << "point " << k;
      ASSERT_LE(fabsl(v - capture.v[k]), Rounding(capture.v[k], digits) + 1e-300L) << "point " << k;
    }
    for (size_t k = 0; k < before; ++k) EXPECT_LT(load.trace.t[k], 0) << "before the trigger";
  }
}

// The side header's file with empty columns between the header's three and the samples, as
// a spreadsheet writes it back; without its last row of samples when short.
std::string WithEmptyColumns(const std::string& text, size_t empty, bool short_of_one) {
  std::string out;
  size_t at = 0;
  std::vector<std::string> lines;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (short_of_one) lines.pop_back();
  for (std::string& line : lines) {
    size_t comma = 0;
    for (int i = 0; i < 3; ++i) comma = line.find(',', i == 0 ? 0 : comma + 1);
    out += line.insert(comma, std::string(empty, ',')) + "\n";
  }
  return out;
}

TEST(CaptureLayout, ASideHeadersRowsKeepTheirSamplesBesideEmptyColumns) {
  const MeasuredTrace& capture = Capture();
  const std::string text = reference::CaptureFile(capture, CaptureFileLayout::kSideHeader, kDigits);
  const TraceLoad plain = ParseMeasuredTrace(text, "scope.csv", {});
  ASSERT_TRUE(plain.ok) << plain.error;
  const size_t count = capture.t.size() + reference::kSideHeaderRowsBefore;
  ASSERT_EQ(plain.trace.t.size(), count);
  for (const size_t empty : {1, 2}) {
    SCOPED_TRACE(empty);
    const std::string spread = WithEmptyColumns(text, empty, false);
    const CaptureLayout layout = FindCaptureLayout(spread, "scope.csv");
    ASSERT_EQ(layout.error, "");
    EXPECT_TRUE(layout.side_header);
    EXPECT_EQ(layout.data_line, 1u) << "the header's rows hold samples";
    EXPECT_EQ(layout.first_column, 3 + empty);
    ASSERT_TRUE(layout.trigger.has_value());
    // The Trigger Point counts from the first row, as beside the header without a gap.
    EXPECT_EQ(*layout.trigger, *plain.layout.trigger);
    EXPECT_NEAR(static_cast<double>(*layout.trigger), 1.5e-6, 1e-15);
    const TraceLoad load = ReadCapture(spread, "scope.csv", layout, {});
    ASSERT_TRUE(load.ok) << load.error;
    EXPECT_EQ(load.trace.t, plain.trace.t);
    EXPECT_EQ(load.trace.v, plain.trace.v);
    EXPECT_EQ(load.layout.values[0].name, "CH1");
    // A file short of its Record Length is refused naming both counts.
    const TraceLoad short_load =
        ParseMeasuredTrace(WithEmptyColumns(text, empty, true), "scope.csv", {});
    EXPECT_FALSE(short_load.ok);
    EXPECT_EQ(short_load.error, "The trace file scope.csv holds " + std::to_string(count - 1) +
                                    " samples, its header's Record Length " +
                                    std::to_string(count));
  }
  // Without the gap too, and with more rows than the header counts.
  const TraceLoad longer = ParseMeasuredTrace(text + ",,,1,2,\n", "scope.csv", {});
  EXPECT_FALSE(longer.ok);
  EXPECT_EQ(longer.error, "The trace file scope.csv holds " + std::to_string(count + 1) +
                              " samples, its header's Record Length " + std::to_string(count));
}

TEST(CaptureLayout, RowsOfMoreThanSixteenColumnsAreReadAndCountedAsTheyAre) {
  // A time and 20 value columns named CH1..CH20, CHj being j + 100 k on row k.
  std::string text = "TIME";
  for (int j = 1; j <= 20; ++j) (text += ",CH") += std::to_string(j);
  text += "\n";
  for (int k = 0; k < 3; ++k) {
    text += std::to_string(k) + "e-6";
    for (int j = 1; j <= 20; ++j) (text += ',') += std::to_string(j + 100 * k);
    text += "\n";
  }
  for (const char* choice : {"CH18", "19", "number:19"}) {
    SCOPED_TRACE(choice);
    const TraceLoad load = ParseMeasuredTrace(text, "wide.csv", {TraceChannel::VC1}, choice);
    ASSERT_TRUE(load.ok) << load.error;
    EXPECT_EQ(load.layout.values.size(), 20u);
    EXPECT_EQ(load.trace.v, (std::vector<long double>{18, 118, 218}));
  }
  const TraceLoad none = ParseMeasuredTrace(text, "wide.csv", {});
  EXPECT_EQ(none.error.substr(0, 46), "The trace file wide.csv has 20 value columns, ");
  EXPECT_NE(none.error.find("CH20 (column 21): choose one"), std::string::npos) << none.error;
  const TraceLoad beyond = ParseMeasuredTrace(text, "wide.csv", {}, "CH21");
  EXPECT_NE(beyond.error.find("and CH20 (column 21)"), std::string::npos) << beyond.error;
  const TraceLoad short_row = ParseMeasuredTrace(text + "3e-6,1,2\n", "wide.csv", {}, "CH1");
  EXPECT_EQ(short_row.error, "Line 5 of wide.csv is not 21 numbers: \"3e-6,1,2\"");
  // Beyond the fields a row is read to, the file is refused with its count.
  std::string wider = "0";
  for (int j = 1; j < 70; ++j) (wider += ',') += std::to_string(j);
  const TraceLoad refused = ParseMeasuredTrace(wider + "\n" + wider + "\n", "wide.csv", {});
  EXPECT_EQ(refused.error,
            "Line 1 of wide.csv has 70 columns: a trace is read from files of at most " +
                std::to_string(kMaxRowFields));
}

TEST(CaptureLayout, AUnitTheChannelCannotHaveIsRefusedNamingTheColumnAndTheUnit) {
  const std::string volts = "Time,Channel A\n(us),(kV)\n0,1\n1,2\n";
  const std::string amps = "Time,Channel A\n(us),(mA)\n0,1\n1,2\n";
  const std::string probe = "Time,Channel A\n(us),(mV)\n0,1\n1,2\n";
  const struct {
    const std::string* text;
    TraceChannel channel;
    const char* error;  // "" for a trace read
  } cases[] = {
      {&volts, TraceChannel::IL1,
       "The trace file scope.csv gives Channel A (column 2) in kV, a voltage: IL1 is a current "
       "(A, mA and the like, or V and mV from a current probe)"},
      {&volts, TraceChannel::IL2,
       "The trace file scope.csv gives Channel A (column 2) in kV, a voltage: IL2 is a current "
       "(A, mA and the like, or V and mV from a current probe)"},
      {&amps, TraceChannel::VC1,
       "The trace file scope.csv gives Channel A (column 2) in mA, a current: VC1 is a voltage "
       "(V, mV and the like)"},
      {&amps, TraceChannel::VC2,
       "The trace file scope.csv gives Channel A (column 2) in mA, a current: VC2 is a voltage "
       "(V, mV and the like)"},
      {&volts, TraceChannel::VC2, ""},
      {&amps, TraceChannel::IL1, ""},
      {&probe, TraceChannel::IL1, ""},  // a current probe's volts, which the scale takes to A
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.text + std::string(TraceChannelName(c.channel)));
    const TraceLoad load = ParseMeasuredTrace(*c.text, "scope.csv", {c.channel});
    EXPECT_EQ(load.ok, c.error[0] == '\0');
    EXPECT_EQ(load.error, c.error);
  }
  // A side header's Vertical Units name the unit as a unit row does.
  const TraceLoad side = ParseMeasuredTrace(
      "Record Length,2,Points,0,1\nVertical Units,A,,1e-6,2\n", "scope.csv", {TraceChannel::VC2});
  EXPECT_EQ(side.error,
            "The trace file scope.csv gives column 5 in A, a current: VC2 is a voltage (V, mV and "
            "the like)");
}

TEST(CaptureLayout, AFileOfATimeAndAValueKeepsItsLogLine) {
  // One header line of any names, units without a prefix among them, or none.
  for (const char* text : {"0,1\n1,2\n", "t,IL1\n0,1\n1,2\n", "s,A\n0,1\n1,2\n",
                           "Time;Value\n0;1\n1;2\n", "0 1\n1 2\n"}) {
    SCOPED_TRACE(text);
    const TraceLoad load = ParseMeasuredTrace(text, "scope.csv", {});
    ASSERT_TRUE(load.ok) << load.error;
    EXPECT_TRUE(load.layout.Plain());
    EXPECT_EQ(MeasuredTraceLine(load), "Measured trace: scope.csv, 2 points of IL1");
  }
  // A prefix, a second header line, a second value column or a sequence has more to say.
  for (const char* text : {"(us),(V)\n0,1\n1,2\n", "t,v\ns,A\n0,1\n1,2\n", "t,a,b\n0,1,2\n1,2,3\n",
                           "X,CH1,Start,Increment\nSequence,Volt,0,1e-6\n0,1\n1,2\n"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(FindCaptureLayout(text, "scope.csv").Plain());
  }
}

TEST(CaptureLayout, AColumnIsChosenByItsNameInAnyCaseOrByItsNumber) {
  const std::string text = "TIME,CH1,CH2\n0,1,10\n1e-6,2,20\n";
  for (const char* choice : {"CH2", "ch2", " Ch2 ", "3"}) {
    SCOPED_TRACE(choice);
    const TraceLoad load = ParseMeasuredTrace(text, "scope.csv", {}, choice);
    ASSERT_TRUE(load.ok) << load.error;
    EXPECT_EQ(load.trace.v, (std::vector<long double>{10, 20}));
  }
  // Keysight's "x-axis,1,2" names the channels 1, 2: "2" is column 3's name and column 2's
  // number, and is refused naming both; "name:" and "number:" choose each. "1" is column 2's
  // name and the time's number, and names column 2 alone.
  const std::string named = "x-axis,1,2\nsecond,Volt,Volt\n0,1,10\n1,2,20\n";
  const TraceLoad both = ParseMeasuredTrace(named, "scope.csv", {TraceChannel::VC1}, "2");
  EXPECT_FALSE(both.ok);
  EXPECT_EQ(both.error,
            "The trace file scope.csv has a value column named \"2\" (column 3) and a column 2 "
            "named \"1\": choose name:2 or number:2");
  EXPECT_FALSE(both.column_needed);
  for (const auto& [choice, values] : {std::pair{"name:2", std::vector<long double>{10, 20}},
                                       std::pair{"Name: 2", std::vector<long double>{10, 20}},
                                       std::pair{"number:2", std::vector<long double>{1, 2}},
                                       std::pair{"NUMBER:3", std::vector<long double>{10, 20}},
                                       std::pair{"1", std::vector<long double>{1, 2}}}) {
    SCOPED_TRACE(choice);
    const TraceLoad load = ParseMeasuredTrace(named, "scope.csv", {TraceChannel::VC1}, choice);
    ASSERT_TRUE(load.ok) << load.error;
    EXPECT_EQ(load.trace.v, values);
  }
  // Each form reads as itself alone: "name:3" and "number:CH2" name no column.
  for (const char* choice : {"name:3", "number:CH2", "number:1"}) {
    SCOPED_TRACE(choice);
    const TraceLoad load = ParseMeasuredTrace(text, "scope.csv", {}, choice);
    EXPECT_FALSE(load.ok);
    EXPECT_NE(load.error.find("has no value column"), std::string::npos) << load.error;
  }
  // The only value column needs no choice, and takes its own name or number.
  for (const char* choice : {"", "v", "2"}) {
    const TraceLoad load = ParseMeasuredTrace("t,v\n0,1\n1,2\n", "t.csv", {}, choice);
    ASSERT_TRUE(load.ok) << load.error;
    EXPECT_EQ(load.trace.v, (std::vector<long double>{1, 2}));
  }
}

TEST(CaptureLayout, UnitsScaleTheColumnsBeforeTheScale) {
  const std::string text = "Time,Channel A\n(ms),(mA)\n1,250\n2,-500\n";
  TraceSettings settings;
  settings.scale = 10;
  const TraceLoad load = ParseMeasuredTrace(text, "pico.csv", settings);
  ASSERT_TRUE(load.ok) << load.error;
  EXPECT_EQ(load.trace.t, (std::vector<long double>{1e-3L, 2e-3L}));
  EXPECT_EQ(load.trace.v, (std::vector<long double>{2.5L, -5}));
  EXPECT_STREQ(load.layout.values[0].unit_symbol, "A");
  EXPECT_EQ(load.layout.values[0].unit_power, -3);
}

TEST(CaptureLayout, TheHeadersTriggerIsReportedNotApplied) {
  // A Trigger Time in seconds beside its label, a Trigger Point counting samples from 0, and a
  // Time Origin under its label.
  const struct {
    const char* text;
    long double trigger;
    const char* label;
  } cases[] = {
      {"Trigger Time,2.5e-6,s\nTime,CH1\n0,1\n1e-6,2\n", 2.5e-6L, "Trigger Time"},
      {"Trigger Point,1,Samples\nTime,CH1\n0,1\n1e-6,2\n3e-6,3\n", 1e-6L, "Trigger Point"},
      {"X,CH1,Time Origin\nSecond,Volt,-2e-6\n0,1\n1e-6,2\n", -2e-6L, "Time Origin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TraceLoad load = ParseMeasuredTrace(c.text, "t.csv", {});
    ASSERT_TRUE(load.ok) << load.error;
    ASSERT_TRUE(load.layout.trigger.has_value());
    EXPECT_EQ(*load.layout.trigger, c.trigger);
    EXPECT_EQ(load.layout.trigger_label, c.label);
    EXPECT_EQ(load.trace.t[0], 0) << "not applied by the reader";
    EXPECT_NE(MeasuredTraceLine(load).find(std::string(c.label) + " "), std::string::npos)
        << MeasuredTraceLine(load);
  }
}

TEST(CaptureLayout, UnreadableFilesAreRefusedNamingTheLineOrTheColumn) {
  const std::string two = "TIME,CH1,CH2\n0,1,2\n1e-6,2,3\n";
  const struct {
    const char* name;
    std::string text;
    const char* column;
    std::string error;
    bool column_needed;
  } cases[] = {
      {"a header and no numbers", "Model,QX1004\nRecord Length,2500\nTIME,CH1\n", "",
       "The trace file scope.csv has no rows of two numbers", false},
      {"two value columns, no choice", two, "",
       "The trace file scope.csv has 2 value columns, CH1 (column 2) and CH2 (column 3): choose "
       "one",
       true},
      {"a column that is not there", two, "CH3",
       "The trace file scope.csv has no value column \"CH3\": its value columns are CH1 (column "
       "2) and CH2 (column 3)",
       false},
      {"the time's column", two, "1",
       "The trace file scope.csv has no value column \"1\": its value columns are CH1 (column 2) "
       "and CH2 (column 3)",
       false},
      {"a column beside the only one", "t,v\n0,1\n1,2\n", "3",
       "The trace file scope.csv has no value column \"3\": its value column is v (column 2)",
       false},
      {"sequence numbers, no increment", "X,CH1,Start\nSequence,Volt,0\n0,1\n1,2\n", "",
       "The trace file scope.csv numbers its samples in column 1 but its header gives no "
       "Increment, the time from one sample to the next",
       false},
      {"sequence numbers, a Start of nan",
       "X,CH1,Start,Increment\nSequence,Volt,nan,1e-6\n0,1\n1,2\n", "",
       "The trace file scope.csv numbers its samples in column 1 but its header's Start \"nan\" "
       "is no number, the time of the first sample",
       false},
      {"sequence numbers, a Start of inf",
       "X,CH1,Start,Increment\nSequence,Volt,-inf,1e-6\n0,1\n1,2\n", "",
       "The trace file scope.csv numbers its samples in column 1 but its header's Start \"-inf\" "
       "is no number, the time of the first sample",
       false},
      {"sequence numbers, a Start of text",
       "X,CH1,Start,Increment\nSequence,Volt,abc,1e-6\n0,1\n1,2\n", "",
       "The trace file scope.csv numbers its samples in column 1 but its header's Start \"abc\" "
       "is no number, the time of the first sample",
       false},
      {"sequence numbers, a Start beside its label of nan",
       "Start,nan\nIncrement,1e-6\nX,CH1\nSequence,Volt\n0,1\n1,2\n", "",
       "The trace file scope.csv numbers its samples in column 1 but its header's Start \"nan\" "
       "is no number, the time of the first sample",
       false},
      {"a value unit that is none", "Time,Channel A\n(us),(mX)\n0,1\n1,2\n", "",
       "Line 2 of scope.csv: the unit \"(mX)\" of column 2 is none a trace reads (V, mV, A, mA "
       "and the like)",
       false},
      {"a time unit that is none", "Time,Channel A\n(V),(mV)\n0,1\n1,2\n", "",
       "Line 2 of scope.csv: the unit \"(V)\" of column 1 is none a trace reads (s, ms, us, ns "
       "and the like)",
       false},
      {"a side header's unit that is none",
       "Record Length,2,Points,0,1\nVertical Units,furlong,,1e-6,2\n", "",
       "Line 2 of scope.csv: the unit \"furlong\" is none a trace reads (V, mV, A, mA and the "
       "like)",
       false},
      {"a row short of the columns", two + "2e-6,4\n", "CH1",
       "Line 4 of scope.csv is not three numbers: \"2e-6,4\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TraceLoad load = ParseMeasuredTrace(c.text, "scope.csv", {}, c.column);
    EXPECT_FALSE(load.ok);
    EXPECT_EQ(load.error, c.error);
    EXPECT_EQ(load.column_needed, c.column_needed);
    EXPECT_TRUE(load.trace.t.empty());
  }
}

TEST(TracePreview, EachPointLiesOnTheStrokeOfItsPixelColumn) {
  RecordingCanvas canvas;
  canvas.width = 200;
  canvas.height = 60;
  const MeasuredTrace& capture = Capture();
  DrawTracePreview(canvas, capture.t, capture.v);
  ASSERT_FALSE(canvas.calls.empty());
  EXPECT_EQ(canvas.calls[0].op, DrawCall::Op::PenColor);
  // Every column's extent of the light grey strokes, from the recorded line calls.
  std::vector<std::pair<int, int>> extent(200, {1000, -1000});
  bool grey = false;
  int x = 0, y = 0;
  for (const DrawCall& call : canvas.calls) {
    if (call.op == DrawCall::Op::PenColor) grey = call.color == Rgb(192, 192, 192);
    if (call.op == DrawCall::Op::MoveTo || call.op == DrawCall::Op::LineTo) {
      if (grey && call.op == DrawCall::Op::LineTo && call.args[0] == x) {
        for (const int row : {y, call.args[1]}) {
          extent[size_t(x)].first = std::min(extent[size_t(x)].first, row);
          extent[size_t(x)].second = std::max(extent[size_t(x)].second, row);
        }
      }
      x = call.args[0];
      y = call.args[1];
    }
  }
  // The frame from 4 to 195 and from 4 to 55: the test's own scales.
  const auto [least, largest] = std::minmax_element(capture.v.begin(), capture.v.end());
  const long double t_end = capture.t.back();
  for (size_t k = 0; k < capture.t.size(); k += 13) {
    const int column = int(lroundl(4 + capture.t[k] / t_end * 191));
    const int row = int(lroundl(55 - (capture.v[k] - *least) / (*largest - *least) * 51));
    EXPECT_LE(extent[size_t(column)].first, row + 1) << "point " << k;
    EXPECT_GE(extent[size_t(column)].second, row - 1) << "point " << k;
  }
  // No points, no trace: the ground alone.
  RecordingCanvas empty;
  DrawTracePreview(empty, {}, {});
  EXPECT_TRUE(std::none_of(empty.calls.begin(), empty.calls.end(),
                           [](const DrawCall& call) { return call.op == DrawCall::Op::LineTo; }));
}

}  // namespace
}  // namespace quibrex
