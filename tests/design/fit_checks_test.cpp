// The element fit refuses values it cannot vouch for: elements or combinations of them that
// the capture does not determine (the seven elements from an IL1 capture, a resistance lost in
// noise), elements that end at the bounds of their parameters, and a model that does not match
// the capture (a constant, a square wave, the wrong quantity). Each refusal names what is wrong
// in the log, leaves the fields, the parameter set and the analysis data as they were, and says
// so in the result; the captures whose truth is known and determined are still accepted.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "app/command.h"
#include "app/elements.h"
#include "app/number_format.h"
#include "app/number_parse.h"
#include "app/parameters.h"
#include "design/fit.h"
#include "fit_fixture.h"
#include "results/measured_trace.h"
#include "results/plot.h"
#include "support/headless_fixture.h"
#include "synthetic_capture.h"

namespace quibrex {
namespace {

constexpr int kPoints = 2500;  // 16 ns apart over 40 us, as the recovery cases
constexpr ElementSet kRrk = {false, false, true, false, false, true, true};
constexpr ElementSet kAll = {true, true, true, true, true, true, true};

// The lossy default coil's IL1 over 40 us, with noise of this share of its peak.
MeasuredTrace Il1Capture(long double noise = 0, uint64_t seed = 1) {
  return reference::Capture(reference::LossyDefaultCoil(), TraceChannel::IL1, 40e-6L, kPoints,
                            noise, seed);
}

// The IL1 capture's instants and peak with other values: f(t) times the peak.
MeasuredTrace Reshaped(const std::function<long double(long double)>& f) {
  MeasuredTrace trace = Il1Capture();
  long double peak = 0;
  for (long double v : trace.v) peak = std::max(peak, fabsl(v));
  for (size_t k = 0; k < trace.t.size(); ++k) trace.v[k] = f(trace.t[k]) * peak;
  return trace;
}

// A refused fit: the capture and the quantity it is taken for, the start in the fields (the
// lossy default coil's other values), the elements fitted, and the lines that must stand among
// the problems the log gives: whole lines, or a line's beginning and its end.
struct Refusal {
  const char* name;
  std::function<MeasuredTrace()> capture;
  TraceChannel channel;
  std::vector<std::pair<Edit, const char*>> start;
  ElementSet selected;
  bool matches;
  std::vector<std::pair<std::string, std::string>> lines;  // {beginning, end}
};

const char* const kSevenElements =
    "L2, C2 and R2 are not determined separately by an IL1 capture: only L2\xB7"
    "C2 and R2/L2 are. Leave one of them out of the fit, or use a VC2 capture.";

const std::vector<Refusal>& Refusals() {
  static const std::vector<Refusal> cases = {
      // IL1 sees the secondary only through Z2/L2 = R2/L2 + s + 1/(s L2 C2): the fit slides
      // along ln C2 = -ln L2 = -ln R2 (to C2 2.5 fF, L2 408 H from this start) while the
      // residual stays at the rounding's level.
      {"all seven from an IL1 capture",
       [] { return Il1Capture(); },
       TraceChannel::IL1,
       {{Edit::Er1, "13"}, {Edit::Er2, "210"}, {Edit::Ek12, "0.42"}},
       kAll,
       true,
       {{kSevenElements, ""}}},
      {"all seven 2 % off from an IL1 capture with 1 % noise",
       [] { return Il1Capture(0.01L, 99); },
       TraceChannel::IL1,
       {{Edit::Ec1, "1.02e-9"},
        {Edit::El1, "0.98e-3"},
        {Edit::Ec2, "10.2e-12"},
        {Edit::El2, "98e-3"},
        {Edit::Er1, "10.2"},
        {Edit::Er2, "294"},
        {Edit::Ek12, "0.612"}},
       kAll,
       true,
       {{kSevenElements, ""}}},
      // R2, which IL1 sees only through the secondary's share of the decay, is 10 % uncertain
      // at 1 % noise: with 10 % noise it is lost in it, while the residual is the noise, a
      // match.
      {"R2 from an IL1 capture with 10 % noise",
       [] { return Il1Capture(0.1L, 5); },
       TraceChannel::IL1,
       {{Edit::Er1, "13"}, {Edit::Er2, "210"}, {Edit::Ek12, "0.42"}},
       kRrk,
       true,
       {{"R2 is not determined by an IL1 capture: its uncertainty ", " ohm."}}},
      {"a constant",
       [] { return Reshaped([](long double) { return 0.5L; }); },
       TraceChannel::IL1,
       {{Edit::Er1, "13"}, {Edit::Er2, "210"}, {Edit::Ek12, "0.42"}},
       kRrk,
       false,
       {{"The model does not match the capture: the RMS residual is ",
         " % of the trace's peak, more than 20 %. Check the trace's quantity, scale and time of "
         "the trigger."},
        {"k12 is not determined by an IL1 capture: its uncertainty ", "."}}},
      // An IL1 capture taken for VC1, the primary's voltage: no coupling short of 1 makes the
      // one of the other.
      {"an IL1 capture fitted as VC1",
       [] {
         MeasuredTrace trace = Il1Capture();
         trace.settings.channel = TraceChannel::VC1;
         return trace;
       },
       TraceChannel::VC1,
       {{Edit::Er1, "13"}, {Edit::Er2, "210"}, {Edit::Ek12, "0.42"}},
       kRrk,
       false,
       {{"The model does not match the capture: the RMS residual is ", ""},
        {"k12 ended at its bound (0.99999", "): the capture does not determine it."}}},
      // A square wave at the upper mode's frequency, 250 kHz, that never decays: the losses
      // run off to nothing, and the harmonics stay unmatched.
      {"a square wave",
       [] {
         return Reshaped([](long double t) { return int(t / 2e-6L) % 2 == 0 ? 1.0L : -1.0L; });
       },
       TraceChannel::IL1,
       {{Edit::Er1, "13"}, {Edit::Er2, "210"}, {Edit::Ek12, "0.42"}},
       kRrk,
       false,
       {{"The model does not match the capture: the RMS residual is ", ""},
        {"R1 ran off to ",
         ", less than 1/10000 of its start: the capture does not determine it."}}},
  };
  return cases;
}

class FitChecks : public MeasuredTraceTest {
 protected:
  // The lossy default coil in the fields, then the start's texts over it.
  void SetFields(const std::vector<std::pair<Edit, const char*>>& start) {
    const reference::Elements e = reference::LossyDefaultCoil();
    const std::pair<Edit, long double> coil[] = {
        {Edit::Ec1, e.C1}, {Edit::El1, e.L1}, {Edit::Er1, e.R1},   {Edit::Ec2, e.C2},
        {Edit::El2, e.L2}, {Edit::Er2, e.R2}, {Edit::Ek12, e.K12}, {Edit::Evc1, e.Vc10}};
    for (const auto& [edit, value] : coil) Set(edit, CompactText(value));
    for (const auto& [edit, text] : start) Set(edit, text);
  }
};

bool Matches(const std::string& line, const std::pair<std::string, std::string>& expected) {
  const auto& [beginning, end] = expected;
  if (end.empty() && beginning.size() == line.size()) return line == beginning;
  return line.size() >= beginning.size() + end.size() && line.rfind(beginning, 0) == 0 &&
         line.compare(line.size() - end.size(), end.size(), end) == 0;
}

TEST_F(FitChecks, ValuesTheCaptureDoesNotDetermineOrMatchAreNamedAndNotUsed) {
  for (const Refusal& c : Refusals()) {
    SCOPED_TRACE(c.name);
    SetFields(c.start);
    platform.selected = c.selected;
    MeasuredTrace capture = c.capture();
    capture.settings.channel = c.channel;
    SetMeasuredTrace(std::move(capture));
    // The plot of the start, whose analysis data the refused fit must leave as they were.
    ASSERT_TRUE(RunCommand(&PaintBox1Paint));
    const long double pole = PoleRe[1], residue = Outputs[OutputIndex(c.channel)].ResRe[1];
    const std::array<std::string, kEditCount> before = platform.edits;
    const int repaints = platform.repaint_requests;
    const size_t first = platform.log.size();

    ASSERT_TRUE(RunCommand(&FitToMeasurement));
    ASSERT_TRUE(platform.errors.empty()) << platform.errors[0];
    const FitResult& fit = LastFit();
    ASSERT_TRUE(fit.converged) << "a refusal of values GSL found, not a failure to find them\n"
                               << ::testing::PrintToString(platform.log);
    EXPECT_FALSE(fit.accepted);
    EXPECT_EQ(fit.matches, c.matches);
    EXPECT_FALSE(fit.determined) << "each case leaves an element open";
    const size_t p = size_t(std::count(c.selected.begin(), c.selected.end(), true));
    ASSERT_EQ(fit.elements.size(), p) << "the values found stay on the result";

    // The block: the heading, the values found and the RMS as for a fit that is used, then
    // each problem, then the refusal.
    const std::vector<std::string> log(platform.log.begin() + long(first), platform.log.end());
    ASSERT_EQ(log.size(), 1 + p + 1 + fit.problems.size() + 1);
    EXPECT_EQ(log[0].rfind("Fit of " + std::string(TraceChannelName(c.channel)) +
                               " to capture.csv: 2500 points, ",
                           0),
              0u);
    EXPECT_EQ(log[p + 1].rfind("RMS residual ", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(log.begin() + long(p) + 2, log.end() - 1), fit.problems);
    EXPECT_EQ(log.back(), "The fit is not used: the fields are unchanged");
    for (const auto& expected : c.lines) {
      EXPECT_TRUE(std::any_of(fit.problems.begin(), fit.problems.end(),
                              [&](const std::string& line) { return Matches(line, expected); }))
          << expected.first << "..." << expected.second << " among\n"
          << ::testing::PrintToString(fit.problems);
    }
    if (!c.matches) {
      ASSERT_FALSE(fit.problems.empty());
      EXPECT_TRUE(Matches(fit.problems[0], c.lines[0])) << "the mismatch comes first";
      EXPECT_GT(fit.rms_share, kFitMismatchShare);
    }

    // Nothing is written back: the fields, the parameter set and the analysis data are the
    // start's, and no repaint is asked for.
    EXPECT_EQ(platform.edits, before);
    EXPECT_EQ(R1, ParseReal(Field(Edit::Er1)));
    EXPECT_EQ(R2, ParseReal(Field(Edit::Er2)));
    EXPECT_EQ(K12, ParseReal(Field(Edit::Ek12)));
    EXPECT_EQ(C2, ParseReal(Field(Edit::Ec2)));
    EXPECT_EQ(L2, ParseReal(Field(Edit::El2)));
    EXPECT_EQ(PoleRe[1], pole);
    EXPECT_EQ(Outputs[OutputIndex(c.channel)].ResRe[1], residue);
    EXPECT_EQ(platform.repaint_requests, repaints);
    RemoveMeasuredTrace();
  }
}

TEST_F(FitChecks, TheSevenElementFitSlidesAlongTheUndeterminedDirection) {
  // What the refusal rests on, against the circuit's truth: the values found for L2, C2 and R2
  // are far from the capture's circuit (so using them would claim a wrong coil) while L2 C2
  // and R2/L2, which IL1 fixes, and the four others are the truth's.
  SetFields(Refusals()[0].start);
  platform.selected = kAll;
  SetMeasuredTrace(Il1Capture());
  ASSERT_TRUE(RunCommand(&FitToMeasurement));
  const FitResult& fit = LastFit();
  ASSERT_TRUE(fit.converged);
  ASSERT_FALSE(fit.accepted);
  ASSERT_EQ(fit.elements.size(), 7u);
  const reference::Elements truth = reference::LossyDefaultCoil();
  const long double c2 = fit.elements[3].value, l2 = fit.elements[4].value,
                    r2 = fit.elements[5].value;
  EXPECT_GT(fabsl(logl(l2 / truth.L2)), logl(10)) << "L2 " << double(l2);
  EXPECT_NEAR(double(l2 * c2 / (truth.L2 * truth.C2)), 1, 1e-6);
  EXPECT_NEAR(double(r2 / l2 / (truth.R2 / truth.L2)), 1, 1e-6);
  const long double determined[] = {truth.C1, truth.L1, truth.R1};
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(double(fit.elements[j].value / determined[j]), 1, 1e-6);
  EXPECT_NEAR(double(fit.elements[6].value), double(truth.K12), 1e-9);
  // The uncertainties alone would not tell: scaled by a residual at the rounding's level, they
  // are tiny; the Jacobian's null direction does.
  EXPECT_LT(fit.elements[4].sigma, 1e-3L * l2);
}

TEST_F(FitChecks, DeterminedCapturesAreUsedWithoutProblems) {
  // The recovery cases' captures, noiseless and with 1 % noise, R1, R2 and k12 from 30 % off,
  // and the coupling alone: used, their values in the fields.
  const struct {
    const char* name;
    MeasuredTrace capture;
    ElementSet selected;
  } cases[] = {
      {"R1, R2, k12 noiseless", Il1Capture(), kRrk},
      {"R1, R2, k12 with 1 % noise", Il1Capture(0.01L, 3), kRrk},
      {"k12 alone with 1 % noise",
       Il1Capture(0.01L, 4),
       {false, false, false, false, false, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetFields({{Edit::Er1, "13"}, {Edit::Er2, "210"}, {Edit::Ek12, "0.42"}});
    if (!c.selected[2]) SetFields({{Edit::Ek12, "0.42"}});
    platform.selected = c.selected;
    SetMeasuredTrace(MeasuredTrace(c.capture));
    const size_t first = platform.log.size();
    ASSERT_TRUE(RunCommand(&FitToMeasurement));
    const FitResult& fit = LastFit();
    ASSERT_TRUE(fit.converged);
    EXPECT_TRUE(fit.accepted);
    EXPECT_TRUE(fit.determined);
    EXPECT_TRUE(fit.matches);
    EXPECT_TRUE(fit.problems.empty()) << fit.problems[0];
    EXPECT_EQ(platform.log.size() - first, 1 + fit.elements.size() + 1) << "no refusal lines";
    EXPECT_EQ(Field(Edit::Ek12), CompactText(fit.elements.back().value));
    EXPECT_NEAR(double(fit.elements.back().value), 0.6, 1e-4);
    RemoveMeasuredTrace();
  }
}

}  // namespace
}  // namespace quibrex
