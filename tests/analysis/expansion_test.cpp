// The partial-fraction expansion, driven directly through the analysis globals: term kinds,
// multiplicities and partners, polynomial terms, the recombined expansion against the network
// function away from the sampling circle, the exact listing and the two failures.
#include "analysis/expansion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/gj.h"
#include "app/command.h"
#include "app/forwarding_platform.h"
#include "app/headless_platform.h"
#include "app/parameters.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

using Complex = std::complex<long double>;

// Fixture for tests that write the poles and an output record straight into the analysis globals,
// call ExpandOutput and read the terms back from the same record. Poles and terms are counted from
// 1, numerator coefficients from 0. The globals outlive a test, so each test sets the degree,
// poles and numerator it depends on.
class ExpansionTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // With a scale of 1 the listed frequencies and decay rates are those of the poles as given,
    // and the closing line of a listing shows 1.000.
    TimeScale = 1;
    ListTerms = false;
  }
  void TearDown() override {
    // A test may stop while the solver still holds its matrices, so they are released here, and
    // listing is switched off again for whatever test runs next.
    GJRelease();
    ListTerms = false;
    HeadlessTest::TearDown();
  }

  // Poles 1..n in this order.
  static void SetPoles(std::initializer_list<Complex> poles) {
    // Only entries 1 to DenDegree are written. Higher entries may still hold poles of an earlier
    // case, and the degree is what keeps them out.
    DenDegree = static_cast<int32_t>(poles.size());
    int j = 1;
    for (const Complex& p : poles) {
      PoleRe[j] = p.real();
      PoleIm[j] = p.imag();
      ++j;
    }
  }
  // Output 1 with numerator coefficients (lowest power first) and gain.
  static OutputChannel& SetNumerator(std::initializer_list<long double> num, long double gain) {
    OutputChannel& out = Outputs[1];
    // The degree is one less than the number of coefficients: {1, 0.5, 0.25} means 1 + 0.5s +
    // 0.25s^2, degree 2. Coefficients above the degree keep their old values.
    out.NumDegree = static_cast<int32_t>(num.size()) - 1;
    int k = 0;
    for (long double v : num) out.Num[k++] = v;
    out.Gain = gain;
    // The listing prints this name in its "Output VC1:" heading, so the expected log lines depend
    // on it.
    out.Name = "VC1";
    return out;
  }
};

// Gain*N(s)/D(s) from the record and the poles.
Complex NetworkFunction(const OutputChannel& out, Complex s) {
  // Horner's rule from the highest power down: for {2, 1} it starts with 1 and then forms 1*s + 2.
  Complex n = out.Num[out.NumDegree];
  for (int g = out.NumDegree - 1; g >= 0; --g) n = n * s + out.Num[g];
  Complex d = 1;
  // The denominator is the product of (s - pole), with leading coefficient 1. Any other constant
  // factor has to be in the gain.
  for (int j = 1; j <= DenDegree; ++j) d *= s - Complex(PoleRe[j], PoleIm[j]);
  return out.Gain * n / d;
}

// The expansion summed at s: every term with its own coefficient, the partners included.
Complex Recombined(const OutputChannel& out, Complex s) {
  Complex sum = 0;
  // Term j belongs to pole j, and polynomial terms come after the last pole, so PoleRe and PoleIm
  // are read only for pole terms. Conjugate terms are added with their own residues because the
  // function of s needs both halves of a pair, while a time listing folds them into one entry.
  for (int j = 1; j <= out.TermCount; ++j) {
    const Complex coefficient(out.ResRe[j], out.ResIm[j]);
    if (out.TermKind[j] == TermKind::Polynomial) {
      sum += coefficient * std::pow(s, out.Order[j]);
    } else {
      sum += coefficient / std::pow(s - Complex(PoleRe[j], PoleIm[j]), out.Order[j]);
    }
  }
  return sum;
}

// Largest relative difference between the expansion and the function at points inside and
// outside the sampling circle.
long double RecombinationError(const OutputChannel& out) {
  long double worst = 0;
  // The samples of the expansion lie at radius 1.1, as the failure tests below show. A fit that
  // merely matched them would be exposed at these five radii, two inside and three outside.
  for (long double radius : {0.3L, 0.7L, 1.6L, 2.5L, 4.0L}) {
    for (int k = 0; k < 7; ++k) {
      // The angles run from 0.37 to 5.77 radians, almost a full turn, and none falls on the real
      // axis, where the real poles of the cases lie.
      const Complex s = std::polar(radius, 0.37L + k * 0.9L);
      const Complex f = NetworkFunction(out, s);
      // The difference is relative where the function is larger than 1 and absolute below that, so
      // a value near zero does not inflate the error.
      worst = std::max(worst, std::abs(Recombined(out, s) - f) / std::max(1.0L, std::abs(f)));
    }
  }
  return worst;
}

// One set of four poles with the terms expected for them, entry by entry. An order above 1 marks a
// repeated occurrence of the same pole. Partners are term numbers counted from 1, and 0 means that
// the term has none.
struct KindCase {
  const char* name;
  std::vector<Complex> poles;
  std::vector<TermKind> kinds;
  std::vector<int> orders, partners;
};

using enum TermKind;

// In "double pair" poles 1 and 3 coincide, so they get orders 1 and 2, and each is partnered with
// the conjugate of its own order: 1 with 2, 3 with 4. In the last case the imaginary parts of 3e-7
// count as zero, which leaves two poles at -1 and so a real double pole.
const KindCase kKindCases[] = {
    {"pair, pair",
     {{-0.1L, 1}, {-0.1L, -1}, {-0.3L, 2}, {-0.3L, -2}},
     {ComplexPole, Conjugate, ComplexPole, Conjugate},
     {1, 1, 1, 1},
     {2, 1, 4, 3}},
    {"interleaved pairs",
     {{-0.1L, 1}, {-0.3L, 2}, {-0.1L, -1}, {-0.3L, -2}},
     {ComplexPole, ComplexPole, Conjugate, Conjugate},
     {1, 1, 1, 1},
     {3, 4, 1, 2}},
    {"four real",
     {-1, -2, -3, -4},
     {RealPole, RealPole, RealPole, RealPole},
     {1, 1, 1, 1},
     {0, 0, 0, 0}},
    {"real double and pair",
     {-1, -1, {-0.2L, 1.5L}, {-0.2L, -1.5L}},
     {RealPole, RealPole, ComplexPole, Conjugate},
     {1, 2, 1, 1},
     {0, 0, 4, 3}},
    {"real triple",
     {-0.5L, -0.5L, -0.5L, -2},
     {RealPole, RealPole, RealPole, RealPole},
     {1, 2, 3, 1},
     {0, 0, 0, 0}},
    {"double pair",
     {{-0.2L, 1}, {-0.2L, -1}, {-0.2L, 1}, {-0.2L, -1}},
     {ComplexPole, Conjugate, ComplexPole, Conjugate},
     {1, 1, 2, 2},
     {2, 1, 4, 3}},
    {"near-equal within 1e-6",
     {-1, -1 + 5e-7L, -3, -4},
     {RealPole, RealPole, RealPole, RealPole},
     {1, 2, 1, 1},
     {0, 0, 0, 0}},
    {"a complex pole without conjugate",
     {{-0.5L, 1}, {-0.5L, 2}, -1, -2},
     {ComplexPole, ComplexPole, RealPole, RealPole},
     {1, 1, 1, 1},
     {0, 0, 0, 0}},
    {"imaginary part below 1e-6 is real",
     {{-1, 3e-7L}, {-1, -3e-7L}, -2, -3},
     {RealPole, RealPole, RealPole, RealPole},
     {1, 2, 1, 1},
     {0, 0, 0, 0}},
};

TEST_F(ExpansionTest, PoleKindsOrdersAndPartners) {
  for (const KindCase& c : kKindCases) {
    SCOPED_TRACE(c.name);
    DenDegree = 4;
    for (int j = 1; j <= 4; ++j) {
      PoleRe[j] = c.poles[j - 1].real();
      PoleIm[j] = c.poles[j - 1].imag();
    }
    // A numerator of degree 2 over four poles leaves no polynomial part, so there is exactly one
    // term for each pole.
    OutputChannel& out = SetNumerator({1, 0.5L, 0.25L}, 2);
    ExpandOutput(1);
    EXPECT_EQ(out.TermCount, 4);
    for (int j = 1; j <= 4; ++j) {
      EXPECT_EQ(out.TermKind[j], c.kinds[j - 1]) << "term " << j;
      EXPECT_EQ(out.Order[j], c.orders[j - 1]) << "term " << j;
      EXPECT_EQ(out.Partner[j], c.partners[j - 1]) << "term " << j;
    }
    // Multiple poles within 1e-6 are one pole to the expansion: recombine only exact cases.
    if (std::string(c.name).find("1e-6") == std::string::npos) {
      // The case name decides whether this check runs: the two names containing "1e-6" skip it.
      // Renaming a case can therefore change what is tested.
      EXPECT_LT(RecombinationError(out), 1e-15L);
    }
  }
}

TEST_F(ExpansionTest, TheExpansionReproducesTheFunctionOffTheCircle) {
  struct Case {
    const char* name;
    std::vector<Complex> poles;
    std::vector<long double> num;
    long double gain;
    // Cases with a double pole or a numerator one degree higher are allowed 1e-14. The others are
    // held to 1e-15, or to 1e-17 with one or two poles.
    long double tolerance;
  };
  const Case cases[] = {
      {"lossy coupled pair",
       {{-0.02L, 0.8L}, {-0.02L, -0.8L}, {-0.05L, 1.6L}, {-0.05L, -1.6L}},
       {0.3L, 1.5L, 0.07L, 1},
       1,
       1e-15L},
      {"real poles", {-0.2L, -0.9L, -1.7L, -3.1L}, {0, 1}, 9.375L, 1e-15L},
      {"double real pole", {-1, -1, -0.3L, -2.5L}, {1, 0, 1}, 1.5625L, 1e-14L},
      {"double pair", {{-0.1L, 1}, {-0.1L, -1}, {-0.1L, 1}, {-0.1L, -1}}, {0, 0, 1}, -0.1L, 1e-14L},
      {"numerator of the same degree",
       {-1, -2, {-0.5L, 1}, {-0.5L, -1}},
       {1, 2, 3, 4, 5},
       1,
       1e-15L},
      {"numerator one degree higher", {-1, -2, -3, -4}, {0, 0, 0, 0, 0, 1}, 0.5L, 1e-14L},
      {"two poles", {-1, -2}, {1}, 1, 1e-17L},
      {"one pole", {-0.5L}, {3}, 1, 1e-17L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DenDegree = static_cast<int32_t>(c.poles.size());
    for (int j = 1; j <= DenDegree; ++j) {
      PoleRe[j] = c.poles[j - 1].real();
      PoleIm[j] = c.poles[j - 1].imag();
    }
    // This test fills record 2 by hand, where SetNumerator would fill record 1. The index passed
    // to ExpandOutput must be that of the record filled here.
    OutputChannel& out = Outputs[2];
    out.NumDegree = static_cast<int32_t>(c.num.size()) - 1;
    for (size_t k = 0; k < c.num.size(); ++k) out.Num[k] = c.num[k];
    out.Gain = c.gain;
    ExpandOutput(2);
    EXPECT_LT(RecombinationError(out), c.tolerance);
    EXPECT_FALSE(GJAllocated);
  }
}

TEST_F(ExpansionTest, PolynomialTermsFollowThePoles) {
  SetPoles({-1, -2, -3, -4});
  OutputChannel& out = SetNumerator({1, 1, 1, 1, 1}, 1);
  ExpandOutput(1);
  // Four poles plus NumDegree - DenDegree + 1 polynomial terms: 4 + 1 = 5 here, and 4 + 2 = 6 for
  // the numerator of degree 5 below.
  EXPECT_EQ(out.TermCount, 5);
  EXPECT_EQ(out.TermKind[5], TermKind::Polynomial);
  EXPECT_EQ(out.Order[5], 0);
  EXPECT_NEAR(out.ResRe[5], 1, 1e-17L) << "the quotient of two monic quartics is 1";

  // This rewrites the record that out already refers to, so the reference stays good for the
  // second expansion.
  SetNumerator({0, 0, 0, 0, 0, 1}, 1);
  ExpandOutput(1);
  EXPECT_EQ(out.TermCount, 6);
  EXPECT_EQ(out.TermKind[6], TermKind::Polynomial);
  EXPECT_EQ(out.Order[6], 1);
  // s^5 / ((s+1)(s+2)(s+3)(s+4)) = s - 10 + ...: the polynomial part.
  EXPECT_NEAR(out.ResRe[6], 1, 1e-16L);
  // The constant is minus the sum 1 + 2 + 3 + 4, the s^3 coefficient of the denominator. The
  // constant term comes before the term in s, hence index 5.
  EXPECT_NEAR(out.ResRe[5], -10, 1e-15L);
}

TEST_F(ExpansionTest, TermsAboveTheCountKeepTheirValues) {
  SetPoles({-1, -2});
  OutputChannel& out = SetNumerator({1}, 1);
  // Terms 3 to 6 get marker values, 103 to 106 and kind 9. Two poles and a constant numerator need
  // only terms 1 and 2, so any marker that changes shows a write past the count.
  for (int j = 3; j <= 6; ++j) {
    out.ResRe[j] = out.ResIm[j] = 100 + j;
    out.TermKind[j] = static_cast<TermKind>(9);
  }
  ExpandOutput(1);
  EXPECT_EQ(out.TermCount, 2);
  for (int j = 3; j <= 6; ++j) {
    EXPECT_EQ(out.ResRe[j], 100 + j);
    EXPECT_EQ(out.TermKind[j], static_cast<TermKind>(9));
  }
}

TEST_F(ExpansionTest, NothingIsLoggedWithoutListTerms) {
  SetPoles({{-0.5L, 1}, {-0.5L, -1}});
  SetNumerator({1, 1}, 1);
  ExpandOutput(1);
  // SetUp has switched ListTerms off, so a successful expansion must leave the log untouched.
  EXPECT_TRUE(platform.NewLogLines().empty());
}

// A function given by its poles and numerator, with the log lines it should produce. A complex
// pair takes two lines under one number, a real pole or a polynomial term one line.
struct ListingCase {
  const char* name;
  std::vector<Complex> poles;
  std::vector<long double> num;
  std::vector<std::string> lines;  // after "Output VC1:" and the component heading
};

// Functions whose expansions are known in closed form.
const ListingCase kListings[] = {
    {"(s + 1) / ((s + 0.5)^2 + 1) = e^-t/2 (cos t + sin t / 2)",
     {{-0.5L, 1}, {-0.5L, -1}},
     {1, 1},
     {"#1: (1.00000*cos(1.00000*t)+", "     0.50000*sin(1.00000*t))*e^(-0.50000*t)"}},
    {"1 / ((s + 1)(s + 2))",
     {-1, -2},
     {1},
     {"#1: 1.00000*e^(-1.00000*t)", "#2: -1.00000*e^(-2.00000*t)"}},
    {"(s + 2) / (s + 1)^2 = 1/(s+1) + 1/(s+1)^2",
     {-1, -1},
     {2, 1},
     {"#1: 1.00000*e^(-1.00000*t)", "#2: 1.00000*t*e^(-1.00000*t)"}},
    {"(s^2 + 3s + 3) / (s + 1)^3",
     {-1, -1, -1},
     {3, 3, 1},
     {"#1: 1.00000*e^(-1.00000*t)", "#2: 1.00000*t*e^(-1.00000*t)",
      "#3: 1.00000*t^2*e^(-1.00000*t)"}},
    {"s^2 / ((s + 1)(s + 2)) = 1 + 1/(s+1) - 4/(s+2)",
     {-1, -2},
     {0, 0, 1},
     {"#1: 1.00000*e^(-1.00000*t)", "#2: -4.00000*e^(-2.00000*t)", "#3: 1.00000i(t)"}},
    {"s^3 / ((s + 1)(s + 2)) = s - 3 - 1/(s+1) + 8/(s+2)",
     {-1, -2},
     {0, 0, 0, 1},
     {"#1: -1.00000*e^(-1.00000*t)", "#2: 8.00000*e^(-2.00000*t)", "#3: -3.00000i(t)",
      "#4: 1.00000i'(t)"}},
    {"(2s + 3) / (s^2 + 4): an undamped pair has no exponential",
     {{0, 2}, {0, -2}},
     {3, 2},
     {"#1: (2.00000*cos(2.00000*t)+", "     1.50000*sin(2.00000*t))"}},
    {"interleaved pairs are numbered by their kind-1 terms",
     {{-1, 1}, {-2, 2}, {-1, -1}, {-2, -2}},
     {16},  // residues -0.8 - 1.6j at -1 + j and 0.8 + 0.4j at -2 + 2j
     {"#1: (-1.60000*cos(1.00000*t)+", "     3.20000*sin(1.00000*t))*e^(-1.00000*t)",
      "#2: (1.60000*cos(2.00000*t)+", "     -0.80000*sin(2.00000*t))*e^(-2.00000*t)"}},
};

TEST_F(ExpansionTest, ListingOfKnownExpansions) {
  ListTerms = true;
  // A pair with residue a + bj at the listed pole appears as 2a*cos - 2b*sin. In the interleaved
  // case -0.8 - 1.6j therefore becomes -1.6 and +3.2. A multiple pole brings in powers of t, and
  // polynomial terms appear as i(t) and i'(t).
  for (const ListingCase& c : kListings) {
    SCOPED_TRACE(c.name);
    // The comparison below covers the whole log, so lines from the previous case have to go first.
    platform.log.clear();
    DenDegree = static_cast<int32_t>(c.poles.size());
    for (int j = 1; j <= DenDegree; ++j) {
      PoleRe[j] = c.poles[j - 1].real();
      PoleIm[j] = c.poles[j - 1].imag();
    }
    // This call sets the gain and the name. The degree and coefficients are then replaced from the
    // vector, because SetNumerator accepts only a braced list.
    OutputChannel& out = SetNumerator({0}, 1);
    out.NumDegree = static_cast<int32_t>(c.num.size()) - 1;
    for (size_t k = 0; k < c.num.size(); ++k) out.Num[k] = c.num[k];
    ExpandOutput(1);
    std::vector<std::string> expected{"Output VC1:", "The time response components are:"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    // The scale is right-aligned: 1.000 here ends in the same column as 1000000.000 in the default
    // circuit's listing.
    expected.push_back("with t multiplied by        1.000");
    EXPECT_EQ(platform.log, expected);
  }
}

// Forwards everything to a headless platform and keeps each AppendLog call as it came.
class LogCallRecorder final : public ForwardingPlatform {
 public:
  explicit LogCallRecorder(HeadlessPlatform& inner) : ForwardingPlatform(inner) {}
  // The line is stored before it is passed on, so calls shows the text exactly as the caller gave
  // it, line breaks included.
  void AppendLog(const std::string& line) override {
    calls.push_back(line);
    ForwardingPlatform::AppendLog(line);
  }

  // One element for each AppendLog call, unlike the log of the headless platform, where a pair
  // shows up as two lines.
  std::vector<std::string> calls;
};

TEST_F(ExpansionTest, AKindOneEntryIsOneLogCallWithALineBreak) {
  HeadlessPlatform inner;
  LogCallRecorder recorder(inner);
  SetPlatform(&recorder);
  ListTerms = true;
  SetPoles({{-0.5L, 1}, {-0.5L, -1}});
  SetNumerator({1, 1}, 1);
  ExpandOutput(1);
  // The four calls are the output heading, the component heading, the pair and the time scale, so
  // the pair is at index 2.
  ASSERT_EQ(recorder.calls.size(), 4u);
  EXPECT_EQ(recorder.calls[2],
            "#1: (1.00000*cos(1.00000*t)+\r\n     0.50000*sin(1.00000*t))*e^(-0.50000*t)");
  // The recorder and its inner platform are locals, so the fixture's platform has to be in use
  // again before they are destroyed.
  SetPlatform(&platform);
}

// Matches text against expected, where "~0.00000" in expected stands for a component that is
// zero in exact arithmetic and may carry the sign of its rounding error: "0.00000" or
// "-0.00000".
bool MatchesUpToSignedZeros(const std::string& expected, const std::string& text) {
  std::string pattern;
  // Builds a regular expression one character at a time. Near the end of the text compare simply
  // uses the characters that are left, so the marker test does not read past it.
  for (size_t k = 0; k < expected.size(); ++k) {
    if (expected.compare(k, 8, "~0.00000") == 0) {
      pattern += "-?0\\.00000";
      // Seven here and one from the loop step over the eight characters of "~0.00000".
      k += 7;
    } else if (std::string("\\^$.|?*+()[]{}").find(expected[k]) != std::string::npos) {
      // Listing lines are full of brackets, stars, plus signs and dots, which would act as
      // operators if they were not escaped.
      pattern += std::string("\\") + expected[k];
    } else {
      pattern += expected[k];
    }
  }
  // regex_match has to cover the entire line, so extra text before or after the expected part
  // fails.
  return std::regex_match(text, std::regex(pattern));
}

TEST_F(ExpansionTest, ListingOfTheDefaultCircuit) {
  // The lossless 1:2 circuit: VC1 = (cos w1 t + cos w2 t)/2, VC2 = 5 (cos w1 t - cos w2 t),
  // IL1 = 1000 (0.3953 sin w1 t + 0.7906 sin w2 t), IL2 = 1000 (0.0395 sin w1 t -
  // 0.0791 sin w2 t) with w1 = sqrt(0.625), w2 = sqrt(2.5) and t in microseconds; poles
  // -j w2, +j w2, -j w1, +j w1 in that order, so the sine parts are listed against -w.
  const std::vector<std::string> expected = {
      "Output VC1:",
      "The time response components are:",
      "#1: (0.50000*cos(-1.58114*t)+",
      "     ~0.00000*sin(-1.58114*t))",
      "#3: (0.50000*cos(-0.79057*t)+",
      "     ~0.00000*sin(-0.79057*t))",
      "with t multiplied by  1000000.000",
      "Output VC2:",
      "The time response components are:",
      "#1: (-5.00000*cos(-1.58114*t)+",
      "     ~0.00000*sin(-1.58114*t))",
      "#3: (5.00000*cos(-0.79057*t)+",
      "     ~0.00000*sin(-0.79057*t))",
      "with t multiplied by  1000000.000",
      "Output IL1:",
      "The time response components are:",
      "#1: (~0.00000*cos(-1.58114*t)+",
      "     -0.79057*sin(-1.58114*t))",
      "#3: (~0.00000*cos(-0.79057*t)+",
      "     -0.39528*sin(-0.79057*t))",
      "with t multiplied by  1000000.000",
      "Output IL2:",
      "The time response components are:",
      "#1: (~0.00000*cos(-1.58114*t)+",
      "     0.07906*sin(-1.58114*t))",
      "#3: (~0.00000*cos(-0.79057*t)+",
      "     -0.03953*sin(-0.79057*t))",
      "with t multiplied by  1000000.000",
  };
  ASSERT_TRUE(RunCommand([] {
    C1 = 1e-9L, L1 = 1e-3L, R1 = 0, C2 = 1e-11L, L2 = 0.1L, R2 = 0, K12 = 0.6L;
    Vc10 = 1, RFactor = 1000;
    // One BuildCircuit call lists all four outputs at seven lines each: two headings, two pairs of
    // two lines and the time scale, 28 in all.
    ListTerms = true;
    BuildCircuit();
  }));
  const std::vector<std::string> lines = platform.NewLogLines();
  // The loop indexes expected by the length of the log, so a different count has to stop the test
  // here.
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t k = 0; k < lines.size(); ++k) {
    EXPECT_TRUE(MatchesUpToSignedZeros(expected[k], lines[k]))
        << "line " << k << ": \"" << lines[k] << "\" expected \"" << expected[k] << "\"";
  }
}

// A pole on or next to the sample point s = 1.1 (row 1), or within reach of another one.
TEST_F(ExpansionTest, ASamplePointTooCloseToAPoleAbandonsTheCommand) {
  struct Case {
    const char* name;
    std::vector<Complex> poles;
    bool fails;
  };
  // What counts is the distance raised to the order of the pole. A double pole 2e-3 away gives
  // 4e-6 and passes, while 5e-4 gives 2.5e-7 and fails, although a single pole at that distance
  // would pass.
  const Case cases[] = {
      {"on the point", {1.1L, -1}, true},
      {"5e-7 away", {{1.1L, 5e-7L}, -1}, true},
      {"2e-6 away", {{1.1L, 2e-6L}, -1}, false},
      {"on the second point (-1.1)", {-1.1L, -2}, true},
      {"double pole 5e-4 away: (5e-4)^2 is below 1e-6", {1.1L + 5e-4L, 1.1L + 5e-4L}, true},
      {"double pole 2e-3 away", {1.1L + 2e-3L, 1.1L + 2e-3L}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.log.clear();
    platform.errors.clear();
    DenDegree = static_cast<int32_t>(c.poles.size());
    for (int j = 1; j <= DenDegree; ++j) {
      PoleRe[j] = c.poles[j - 1].real();
      PoleIm[j] = c.poles[j - 1].imag();
    }
    SetNumerator({1}, 1);
    ListTerms = true;
    EXPECT_EQ(RunCommand([] { ExpandOutput(1); }), !c.fails);
    EXPECT_FALSE(GJAllocated) << "the solver storage is released";
    if (c.fails) {
      // The output heading is logged before the failure is found, so it stays in the log. The
      // logged message has a leading star and no full stop, while the reported error ends with
      // one.
      EXPECT_EQ(platform.log, (std::vector<std::string>{
                                  "Output VC1:", "* Please use another interpolation radius"}));
      EXPECT_EQ(platform.errors,
                std::vector<std::string>{"Please use another interpolation radius."});
    } else {
      EXPECT_TRUE(platform.errors.empty());
    }
  }
}

TEST_F(ExpansionTest, ASingularSystemAbandonsTheCommand) {
  // Poles far outside the circle make every basis column about 1e-7: no pivot reaches 1e-6.
  SetPoles({1e7L, 2e7L, 3e7L, 4e7L});
  SetNumerator({1}, 1);
  ListTerms = false;
  EXPECT_FALSE(RunCommand([] { ExpandOutput(1); }));
  // With ListTerms off there is no output heading, so the two failure lines are the whole log.
  EXPECT_EQ(platform.NewLogLines(),
            (std::vector<std::string>{"* Singular system of equations",
                                      "  Check parameters and normalization"}));
  EXPECT_EQ(platform.errors, std::vector<std::string>{"Singular system of equations."});
  // GJSolve keeps its storage when it finds a singular system, as the solver's own tests show, so
  // the release has to happen outside it while the command is being abandoned.
  EXPECT_FALSE(GJAllocated);
}

TEST_F(ExpansionTest, TheNextCommandWorksAfterEitherFailure) {
  // The first set makes the system singular, the second puts a pole on the sample point 1.1, so
  // both ways of failing are followed by a working command.
  const std::vector<Complex> failing[] = {{1e7L, 2e7L, 3e7L, 4e7L}, {1.1L, -1, -2, -3}};
  for (const std::vector<Complex>& poles : failing) {
    DenDegree = 4;
    for (int j = 1; j <= 4; ++j) {
      PoleRe[j] = poles[j - 1].real();
      PoleIm[j] = poles[j - 1].imag();
    }
    SetNumerator({1}, 1);
    EXPECT_FALSE(RunCommand([] { ExpandOutput(1); }));
    platform.errors.clear();
    EXPECT_TRUE(RunCommand([] {
      C1 = 1e-9L, L1 = 1e-3L, R1 = 10, C2 = 1e-11L, L2 = 0.1L, R2 = 300, K12 = 0.6L;
      Vc10 = 1, RFactor = 1000;
      BuildCircuit();
    }));
    EXPECT_TRUE(platform.errors.empty());
    // The circuit has four poles and no polynomial part, so a count of 4 shows that the later
    // command completed its expansion.
    EXPECT_EQ(Outputs[1].TermCount, 4);
    EXPECT_FALSE(GJAllocated);
  }
}

}  // namespace
}  // namespace quibrex
