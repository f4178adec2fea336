// Sweeps: rows against the window's report for the same field texts, a failing row in the
// middle, a grid of two sweeps, shards that make up the whole sweep, and the axis values.
#include "batch/sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "batch_support.h"
#include "results/report.h"
#include "support/reference_circuit.h"

namespace quibrex::testing {
namespace {

std::vector<long double> Numbers(const std::string& line) {
  std::vector<long double> numbers;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, ',');)
    numbers.push_back(std::strtold(field.c_str(), nullptr));
  return numbers;
}

const char kHeaderTail[] =
    "t_peak_s,vc2_V,vc1_V,il1_A,il2_A,l1_pct,l2_pct,m12_pct,c1_pct,c2_pct,remaining_pct";

// A value of the window's report and the step of the last digit its line is written with.
struct Reported {
  long double value;
  long double step;
};

// The row the window's Plot command gives for fields, read from the report lines it logs, in
// the order the header names the columns, in s, V, A and percent: each line has 8 decimals of
// its unit (us for the time, mA for the currents). Empty when the command failed.
std::vector<Reported> WindowRow(const Fields& fields) {
  const HeadlessPlatform window = RunHeadless(fields, &BplotClick);
  if (!window.errors.empty()) return {};
  const struct {
    const char* line_start;
    long double unit;
  } columns[] = {{"At t=", 1e-6L},
                 {"VC2:", 1},
                 {"VC1:", 1},
                 {"IL1:", 1e-3L},
                 {"IL2:", 1e-3L},
                 {"Energy in L1:", 1},
                 {"Energy in L2:", 1},
                 {"Energy in M12:", 1},
                 {"Energy in C1:", 1},
                 {"Energy in C2:", 1},
                 {"Remaining energy:", 1}};
  std::vector<Reported> row;
  for (const auto& column : columns) {
    const std::string start = column.line_start;
    const auto line = std::find_if(window.log.rbegin(), window.log.rend(), [&](const auto& text) {
      return text.compare(0, start.size(), start) == 0;
    });
    if (line == window.log.rend()) {
      ADD_FAILURE() << "no report line " << start;
      return {};
    }
    row.push_back(
        {std::strtold(line->c_str() + start.size(), nullptr) * column.unit, 1e-8L * column.unit});
  }
  return row;
}

// The row's numbers after its values, each within half a step of the window's line.
void ExpectRow(const std::vector<long double>& read, size_t values,
               const std::vector<Reported>& window) {
  ASSERT_EQ(read.size(), values + window.size());
  for (size_t k = 0; k < window.size(); ++k) {
    EXPECT_LE(fabsl(read[values + k] - window[k].value), 0.501L * window[k].step)
        << "column " << values + k << ": " << static_cast<double>(read[values + k]) << " vs "
        << static_cast<double>(window[k].value);
  }
}

// The row's responses and energy shares at its own t_peak, to full precision, against the
// independent solution of the circuit at that instant: the currents in amperes (the row divides
// RFactor out), each share of the initial energy C1 Vc10^2 / 2 in percent, the remaining share
// their sum.
void ExpectRowAtItsPeak(const std::vector<long double>& read, size_t values,
                        const reference::Elements& e) {
  ASSERT_EQ(read.size(), values + 11);
  const reference::State s = reference::Circuit(e).At(read[values]);
  const long double m = e.K12 * sqrtl(e.L1 * e.L2);
  const long double e0 = e.C1 * e.Vc10 * e.Vc10 / 2;
  const long double l1 = 100 * e.L1 * s.il1 * s.il1 / 2 / e0;
  const long double l2 = 100 * e.L2 * s.il2 * s.il2 / 2 / e0;
  const long double m12 = 100 * m * s.il1 * s.il2 / e0;
  const long double c1 = 100 * e.C1 * s.vc1 * s.vc1 / 2 / e0;
  const long double c2 = 100 * e.C2 * s.vc2 * s.vc2 / 2 / e0;
  const long double expected[] = {s.vc2, s.vc1, s.il1, s.il2, l1,
                                  l2,    m12,   c1,    c2,    l1 + l2 + m12 + c1 + c2};
  // Each column to 1e-12 of its own quantity's scale: volts of Vc10, amperes of the currents'
  // scale Vc10 sqrt(C1/L1), percent of 100.
  const long double volts = fabsl(e.Vc10), amperes = fabsl(e.Vc10) * sqrtl(e.C1 / e.L1);
  const long double scales[] = {volts, volts, amperes, amperes, 100, 100, 100, 100, 100, 100};
  for (size_t k = 0; k < std::size(expected); ++k) {
    EXPECT_LE(fabsl(read[values + 1 + k] - expected[k]), 1e-12L * scales[k])
        << "column " << values + 1 + k << ": " << static_cast<double>(read[values + 1 + k])
        << " vs " << static_cast<double>(expected[k]);
  }
}

reference::Elements Circuit(long double r1, long double r2, long double k12, long double vc10) {
  reference::Elements e = reference::DefaultElements();
  e.R1 = r1;
  e.R2 = r2;
  e.K12 = k12;
  e.Vc10 = vc10;
  return e;
}

TEST(Sweep, AFailingRowInTheMiddleIsMarkedAndTheSweepGoesOn) {
  // Vc10 = 0 leaves no initial energy: the report's shares are 0/0, an error box.
  const BatchResult batch = RunInProcess({"R1=10", "--sweep", "Vc10=-1:1:3"});
  EXPECT_EQ(batch.status, 1);
  const HeadlessPlatform failing = RunHeadless({{"R1", "10"}, {"Vc10", "0"}}, &BplotClick);
  ASSERT_EQ(failing.errors.size(), 1u);
  EXPECT_EQ(batch.err, "quibrex-batch: Vc10=0: " + failing.errors[0] + "\n");
  const std::vector<std::string> lines = Lines(batch.out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::string("Vc10,") + kHeaderTail);
  EXPECT_EQ(lines[2], "0,nan,nan,nan,nan,nan,nan,nan,nan,nan,nan,nan");
  ExpectRow(Numbers(lines[1]), 1, WindowRow({{"R1", "10"}, {"Vc10", "-1"}}));
  ExpectRow(Numbers(lines[3]), 1, WindowRow({{"R1", "10"}, {"Vc10", "1"}}));
  ExpectRowAtItsPeak(Numbers(lines[1]), 1, Circuit(10, 0, 0.6L, -1));
  ExpectRowAtItsPeak(Numbers(lines[3]), 1, Circuit(10, 0, 0.6L, 1));
  EXPECT_EQ(Numbers(lines[1])[0], -1);
  EXPECT_EQ(Numbers(lines[3])[0], 1);
}

TEST(Sweep, TwoSweepsMakeAGridTheFirstOuter) {
  const BatchResult batch =
      RunInProcess({"R2=300", "--sweep", "k12=0.5:0.6:2", "--sweep-log", "R1=1:100:3"});
  ASSERT_EQ(batch.status, 0) << batch.err;
  const std::vector<std::string> lines = Lines(batch.out);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], std::string("k12,R1,") + kHeaderTail);
  const char* k12[] = {"0.5", "0.6"};
  const char* r1[] = {"1", "10", "100"};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 3; ++j) {
      SCOPED_TRACE(std::string(k12[i]) + " " + r1[j]);
      const std::vector<long double> row = Numbers(lines[1 + 3 * i + j]);
      ASSERT_GE(row.size(), 2u);
      EXPECT_EQ(row[0], std::strtold(k12[i], nullptr));
      EXPECT_EQ(row[1], std::strtold(r1[j], nullptr));
      ExpectRow(row, 2, WindowRow({{"R2", "300"}, {"k12", k12[i]}, {"R1", r1[j]}}));
      ExpectRowAtItsPeak(
          row, 2, Circuit(std::strtold(r1[j], nullptr), 300, std::strtold(k12[i], nullptr), 1));
    }
  }
}

TEST(Sweep, ShardsMakeUpTheWholeSweep) {
  const std::vector<std::string> sweep = {"R1=10", "R2=300", "--sweep", "k12=0.1:0.9:9"};
  const std::vector<std::string> whole = Lines(RunInProcess(sweep).out);
  ASSERT_EQ(whole.size(), 10u);
  std::vector<std::string> joined;
  for (int shard = 1; shard <= 4; ++shard) {
    std::vector<std::string> arguments = sweep;
    arguments.push_back("--shard");
    arguments.push_back(std::to_string(shard) + "/4");
    const BatchResult part = RunInProcess(arguments);
    ASSERT_EQ(part.status, 0) << part.err;
    const std::vector<std::string> lines = Lines(part.out);
    // Shard 1 carries the header; shard I the rows I, I+4, I+8.
    std::vector<std::string> expected;
    if (shard == 1) expected.push_back(whole[0]);
    for (size_t row = shard; row < whole.size(); row += 4) expected.push_back(whole[row]);
    EXPECT_EQ(lines, expected) << "shard " << shard;
    joined.insert(joined.end(), lines.begin(), lines.end());
  }
  // Concatenated and sorted by the swept value, they are the whole sweep.
  std::stable_sort(joined.begin() + 1, joined.end(), [](const auto& a, const auto& b) {
    return std::strtold(a.c_str(), nullptr) < std::strtold(b.c_str(), nullptr);
  });
  EXPECT_EQ(joined, whole);
}

TEST(Sweep, LogLinesGoToStandardErrorWithTheRowsValue) {
  const BatchResult batch = RunInProcess({"Points=20000", "--sweep", "k12=0.5:0.6:2"});
  ASSERT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(batch.err, "k12=0.5: Points reduced to 10000\nk12=0.6: Points reduced to 10000\n");
  EXPECT_EQ(Lines(batch.out).size(), 3u);
}

TEST(SweepAxis, ValuesIncludeBothEndsEvenlySpaced) {
  const SweepAxis linear{Edit::Ek12, 0.1L, 0.9L, 9, false};
  EXPECT_EQ(AxisValue(linear, 0), 0.1L);
  EXPECT_EQ(AxisValue(linear, 8), 0.9L);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(double(AxisValue(linear, i)), 0.1 + 0.1 * i, 1e-15);
  const SweepAxis logarithmic{Edit::Er1, 1, 1000, 4, true};
  const long double expected[] = {1, 10, 100, 1000};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(double(AxisValue(logarithmic, i)), double(expected[i]),
                1e-15 * double(expected[i]));
  EXPECT_EQ(AxisValue(logarithmic, 3), 1000);
  const SweepAxis negative{Edit::Evc1, -2, -0.02L, 3, true};
  EXPECT_NEAR(double(AxisValue(negative, 1)), -0.2, 1e-16);
  const SweepAxis single{Edit::Er2, 5, 7, 1, false};
  EXPECT_EQ(AxisValue(single, 0), 5);
  const SweepAxis falling{Edit::Er2, 7, 5, 3, false};
  EXPECT_EQ(AxisValue(falling, 1), 6);
}

TEST(SweepAxis, TheLastValueIsTheEndItself) {
  // Ends whose step, or ratio, taken count - 1 times does not land on `to` in extended
  // arithmetic: the last value is `to` all the same.
  const SweepAxis cases[] = {
      {Edit::Ec1, 1e-9L, 3.3e-9L, 5, false},
      {Edit::Ec1, 1e-9L, 3.3e-9L, 2, false},
      {Edit::Ek12, 0.1L, 0.9L, 5, true},
      {Edit::Ek12, 0.1L, 0.9L, 2, true},
  };
  for (const SweepAxis& axis : cases) {
    SCOPED_TRACE(std::to_string(double(axis.from)) + " to " + std::to_string(double(axis.to)) +
                 (axis.logarithmic ? " logarithmic" : " linear"));
    EXPECT_EQ(AxisValue(axis, axis.count - 1), axis.to);
    EXPECT_EQ(AxisValue(axis, 0), axis.from);
  }
}

TEST(SweepAxis, EndsNearTheRangesLimitsGiveFiniteValuesBetweenThem) {
  // The largest extended value is about 1.19e4932: the span of these ends is beyond it.
  const long double big = 1e4932L;
  const SweepAxis linear{Edit::Er1, -big, big, 5, false};
  EXPECT_EQ(AxisValue(linear, 2), 0) << "halfway between opposite ends";
  EXPECT_NEAR(double(AxisValue(linear, 1) / big), -0.5, 1e-18);
  EXPECT_NEAR(double(AxisValue(linear, 3) / big), 0.5, 1e-18);
  // Their ratio, 1e8000, is beyond the range too; halfway on a logarithmic scale is 1.
  const SweepAxis logarithmic{Edit::Er1, 1e-4000L, 1e4000L, 5, true};
  EXPECT_NEAR(double(AxisValue(logarithmic, 2)), 1, 1e-15);
  EXPECT_NEAR(double(AxisValue(logarithmic, 1) / 1e-2000L), 1, 1e-15);
  const SweepAxis negative{Edit::Evc1, -1e4000L, -1e-4000L, 3, true};
  EXPECT_NEAR(double(AxisValue(negative, 1)), -1, 1e-15);
}

TEST(Sweep, ASweepAcrossTheWholeRangeWritesItsValuesNotInfinity) {
  const BatchResult batch = RunInProcess({"--sweep", "R1=-1e4932:1e4932:5"});
  const std::vector<std::string> lines = Lines(batch.out);
  ASSERT_EQ(lines.size(), 6u) << batch.err;
  const long double expected[] = {-1e4932L, -5e4931L, 0, 5e4931L, 1e4932L};
  for (size_t i = 0; i < 5; ++i) {
    const long double value = Numbers(lines[i + 1])[0];
    EXPECT_LE(fabsl(value - expected[i]), 1e-17L * 1e4932L) << lines[i + 1];
  }
}

}  // namespace
}  // namespace quibrex::testing
