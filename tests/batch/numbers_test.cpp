// The numbers the batch program writes for other programs, read back and set against the long
// double values of the window's own run: the CSV table within 1e-16 relative of the samples,
// the JSON object against the report, and both against the independent solution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/time_response.h"
#include "app/parameters.h"
#include "batch_support.h"
#include "reference_circuit.h"
#include "results/report.h"

namespace quibrex::testing {
namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  return parts;
}

// |read - exact| within 1e-16 of |exact|; zero only for zero.
::testing::AssertionResult WithinOneIn1e16(long double read, long double exact) {
  if (fabsl(read - exact) <= 1e-16L * fabsl(exact)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "read " << static_cast<double>(read) << ", sample " << static_cast<double>(exact)
         << ", relative error " << static_cast<double>(fabsl(read - exact) / fabsl(exact));
}

const Fields kCircuits[] = {
    {},
    {{"R1", "10"}, {"R2", "300"}},
    {{"k12", "0.3"}, {"R2", "1000"}, {"Tmin", "-2e-6"}, {"Points", "333"}, {"RFactor", "1"}},
};

TEST(CsvTable, ValuesReadBackWithin1e16OfTheLongDoubleSamples) {
  for (const Fields& fields : kCircuits) {
    std::vector<std::string> arguments = Assignments(fields);
    for (const char* option : {"--table", "-", "--format", "csv"}) arguments.push_back(option);
    const BatchResult batch = RunInProcess(arguments);
    ASSERT_EQ(batch.status, 0) << batch.err;
    // The samples the window's Save table command writes, computed on its own run.
    RunHeadless(fields, &BplotClick);
    const std::vector<std::string> lines = Split(batch.out, '\n');
    ASSERT_EQ(lines.size(), static_cast<size_t>(Points) + 1);
    EXPECT_EQ(lines[0], "t,vc1,vc2,il1,il2");
    const long double step = (TMax - TMin) / static_cast<long double>(Points - 1);
    long double t = TMin;
    for (int32_t n = 1; n <= Points; ++n) {
      SCOPED_TRACE("line " + std::to_string(n) + ": " + lines[n]);
      const std::vector<std::string> values = Split(lines[n], ',');
      ASSERT_EQ(values.size(), 5u);
      EXPECT_TRUE(WithinOneIn1e16(std::strtold(values[0].c_str(), nullptr), t));
      for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(WithinOneIn1e16(std::strtold(values[i].c_str(), nullptr), EvalOutput(i, t)));
      t = t + step;
    }
  }
}

TEST(CsvTable, CurrentsAreMultipliedByRFactorAsInTheWindowsTable) {
  const BatchResult one = RunInProcess({"R1=10", "RFactor=1", "--table", "-", "--format", "csv"});
  const BatchResult thousand =
      RunInProcess({"R1=10", "RFactor=1000", "--table", "-", "--format", "csv"});
  const std::vector<std::string> a = Split(Split(one.out, '\n')[50], ',');
  const std::vector<std::string> b = Split(Split(thousand.out, '\n')[50], ',');
  ASSERT_EQ(a.size(), 5u);
  ASSERT_EQ(b.size(), 5u);
  EXPECT_EQ(a[1], b[1]) << "voltages do not depend on RFactor";
  for (int i = 3; i <= 4; ++i) {
    const double ratio = std::strtod(b[i].c_str(), nullptr) / std::strtod(a[i].c_str(), nullptr);
    EXPECT_NEAR(ratio, 1000.0, 1e-9);
  }
}

// The number after label in the line that starts with it.
double ReportNumber(const std::vector<std::string>& log, const std::string& label) {
  for (const std::string& line : log)
    if (line.rfind(label, 0) == 0) return std::strtod(line.c_str() + label.size(), nullptr);
  ADD_FAILURE() << "no line " << label;
  return NAN;
}

TEST(JsonReport, HoldsTheReportsValuesAsDoubles) {
  const Fields lossy = {{"R1", "10"}, {"R2", "300"}, {"Points", "20000"}};
  const BatchResult batch = RunInProcess({"R1=10", "R2=300", "Points=20000", "--json"});
  ASSERT_EQ(batch.status, 0) << batch.err;
  // Standard output is the JSON object alone; the log line went to standard error.
  EXPECT_EQ(batch.err, "Points reduced to 10000\n");
  const nlohmann::json report = nlohmann::json::parse(batch.out);

  const HeadlessPlatform window = RunHeadless(lossy, &BplotClick);
  ASSERT_TRUE(window.errors.empty());
  const PeakEnergies e = EnergiesAtPeak();
  EXPECT_EQ(report["t_peak"].get<double>(), static_cast<double>(TPeak));
  const char* names[] = {"", "vc1", "vc2", "il1", "il2"};
  for (int i = 1; i <= 4; ++i) {
    const long double scale = i >= 3 ? RFactor : 1;
    EXPECT_EQ(report[names[i]]["at_peak"].get<double>(),
              static_cast<double>(Outputs[i].AtPeak / scale));
    EXPECT_EQ(report[names[i]]["max"].get<double>(),
              static_cast<double>(Outputs[i].MaxValue / scale));
  }
  EXPECT_EQ(report["energy_percent"]["c2"].get<double>(),
            static_cast<double>(EnergyPercent(e.c2, e.e0)));
  ASSERT_EQ(report["poles"].size(), 4u);

  // And what the window's report shows, to its eight decimals.
  const std::vector<std::string> log = window.NewLogLines();
  EXPECT_NEAR(report["t_peak"].get<double>() * 1e6, ReportNumber(log, "At t="), 5e-9);
  EXPECT_NEAR(report["vc2"]["at_peak"].get<double>(), ReportNumber(log, "VC2: "), 5e-9);
  EXPECT_NEAR(report["il1"]["at_peak"].get<double>() * 1e3, ReportNumber(log, "IL1: "), 5e-9);
  const std::pair<const char*, const char*> energies[] = {
      {"l1", "Energy in L1: "}, {"l2", "Energy in L2: "}, {"m12", "Energy in M12:"},
      {"c1", "Energy in C1: "}, {"c2", "Energy in C2: "}, {"remaining", "Remaining energy: "}};
  for (const auto& [key, label] : energies)
    EXPECT_NEAR(report["energy_percent"][key].get<double>(), ReportNumber(log, label), 5e-9) << key;
  EXPECT_NEAR(report["frequency_ratio"].get<double>(),
              ReportNumber(log, "Ratio of the resonance frequencies: 1:"), 5e-9);
  EXPECT_NEAR(report["tuning_ratio"].get<double>(), ReportNumber(log, "T=(fpri/fsec)^2: "), 5e-7);

  // The peak against the quadruple-precision solution of the same circuit.
  const reference::Circuit exact(reference::ParameterElements());
  const reference::State peak = exact.PeakOfVc2(TMin, TMax);
  EXPECT_NEAR(report["vc2"]["at_peak"].get<double>(), static_cast<double>(peak.vc2),
              1e-12 * std::fabs(static_cast<double>(peak.vc2)));
  EXPECT_NEAR(report["t_peak"].get<double>(), static_cast<double>(peak.t),
              static_cast<double>(TStep) * 1e-5);
}

TEST(JsonReport, PolesOfTheLosslessDefaultAreItsTwoResonances) {
  const BatchResult batch = RunInProcess({"--json"});
  ASSERT_EQ(batch.status, 0) << batch.err;
  const nlohmann::json report = nlohmann::json::parse(batch.out);
  // 1 nF, 1 mH, 10 pF, 100 mH, k12 0.6: resonances at 1e6/sqrt(1.6) and 1e6/sqrt(0.4) rad/s.
  const double wa = 1e6 / std::sqrt(1.6), wb = 1e6 / std::sqrt(0.4);
  std::vector<double> frequencies;
  for (const auto& pole : report["poles"]) {
    EXPECT_NEAR(pole["re"].get<double>(), 0.0, 1e-6);
    frequencies.push_back(std::fabs(pole["im"].get<double>()));
  }
  std::sort(frequencies.begin(), frequencies.end());
  ASSERT_EQ(frequencies.size(), 4u);
  for (int j = 0; j < 4; ++j) {
    const double expected = j < 2 ? wa : wb;
    EXPECT_NEAR(frequencies[j], expected, 1e-12 * expected);
  }
  EXPECT_NEAR(report["frequency_ratio"].get<double>(), 2.0, 1e-12);
  EXPECT_NEAR(report["energy_percent"]["c2"].get<double>(), 100.0, 1e-9);
}

TEST(JsonReport, AnOverdampedCoilHasNoFrequencyRatio) {
  // R1 5 kOhm and R2 1 MOhm leave no mode oscillating: the report says so in words, and the
  // object holds null where the ratio would stand, with exit 0 and no fault message.
  const BatchResult batch = RunInProcess({"R1=5000", "R2=1e6", "--json"});
  ASSERT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(batch.err, "");
  const nlohmann::json report = nlohmann::json::parse(batch.out);
  EXPECT_TRUE(report["frequency_ratio"].is_null());
  EXPECT_TRUE(report["vc2"]["at_peak"].is_number());
  const BatchResult words = RunInProcess({"R1=5000", "R2=1e6", "--report"});
  ASSERT_EQ(words.status, 0) << words.err;
  EXPECT_NE(words.out.find("Ratio of the resonance frequencies: none, a mode does not oscillate\n"),
            std::string::npos);
}

}  // namespace
}  // namespace quibrex::testing
