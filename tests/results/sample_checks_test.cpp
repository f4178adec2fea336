// The plot's samples are checked once per instant for the four outputs, yet a fault still ends
// the plot where a check before each output's own effects ends it: the outputs before the
// faulting one are drawn, the faulting one and those after are not. And pixel rounding without
// the library gives lrintl's integer, or its fault, for every value.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "app/command.h"
#include "app/fpu.h"
#include "app/parameters.h"
#include "results/plot.h"
#include "results/plot_scale.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

using Op = DrawCall::Op;

constexpr long double kNan = std::numeric_limits<long double>::quiet_NaN();
constexpr long double kUnset = -123.25L;  // a sample nobody stored

// One real pole at s = pole (TimeScale 1) in every output, with coefficients a[1..4]; eleven
// samples over 0..1 s into a window of +-1e10 that no value leaves; no frame.
class SampleChecksTest : public HeadlessTest {
 protected:
  void Circuit(long double pole, const long double (&a)[5]) {
    TimeScale = 1;
    DenDegree = 1;
    PoleRe[1] = pole;
    PoleIm[1] = 0;
    for (int c = 1; c <= 4; ++c) {
      OutputChannel& out = Outputs[c];
      out.TermKind[1] = TermKind::RealPole;
      out.Order[1] = 1;
      out.ResRe[1] = a[c];
      out.ResIm[1] = 0;
      out.Color = Rgb(10 * c, 0, 0);
      out.PenWidth = c;
      for (long double& sample : out.Samples) sample = kUnset;
    }
    ClearPlot = false;
    TMin = 0;
    TMax = 1;
    VMin = -1e10L;
    VMax = 1e10L;
    Points = 11;
  }
  // The drawing calls of samples 1..n of the four outputs, then of the outputs before `stop`
  // at sample n + 1.
  static size_t CallsUpTo(int n, int stop) {
    const size_t first = 3,
                 later = 4;  // pen colour, pen width, move; later a move first, a line last
    return 4 * first + 4 * later * (n - 1) + later * (stop - 1);
  }
};

TEST_F(SampleChecksTest, AnOverflowInTheThirdOutputLeavesTheFirstTwoDrawn) {
  // IL1's coefficient overflows once e^t passes 2.38, at t = 0.9: sample 10.
  Circuit(1, {0, 1, -2, 5e4931L, 3});
  EXPECT_FALSE(RunCommand(&DrawPlot));
  EXPECT_EQ(platform.errors, std::vector<std::string>{"Floating point overflow."});
  const std::vector<DrawCall>& calls = platform.canvas.calls;
  ASSERT_EQ(calls.size(), CallsUpTo(9, 3));
  EXPECT_EQ(calls.back().op, Op::LineTo);
  EXPECT_EQ(calls[calls.size() - 3].op, Op::PenColor);
  EXPECT_EQ(calls[calls.size() - 3].color, Outputs[2].Color) << "VC2's segment came last";
  EXPECT_NEAR(Outputs[1].Samples[10], expl(0.9L), 1e-15L);
  EXPECT_NEAR(Outputs[2].Samples[10], -2 * expl(0.9L), 1e-15L);
  EXPECT_EQ(Outputs[3].Samples[10], kUnset) << "the faulting value is not stored";
  EXPECT_EQ(Outputs[4].Samples[10], kUnset) << "nor what comes after it";
  EXPECT_NEAR(Outputs[4].Samples[9], 3 * expl(0.8L), 1e-15L);
}

TEST_F(SampleChecksTest, AFaultInTheFirstOutputDrawsNothingOfItsSample) {
  Circuit(1, {0, 5e4931L, 1, 1, 1});
  EXPECT_FALSE(RunCommand(&DrawPlot));
  EXPECT_EQ(platform.errors, std::vector<std::string>{"Floating point overflow."});
  EXPECT_EQ(platform.canvas.calls.size(), CallsUpTo(9, 1));
  EXPECT_EQ(Outputs[1].Samples[10], kUnset);
  EXPECT_EQ(Outputs[2].Samples[10], kUnset);
}

TEST_F(SampleChecksTest, ANotANumberIsDrawnAndItsComparisonEndsThePlotAtTheNextOutput) {
  // A quiet NaN coefficient gives VC2 = NaN without a flag. Its row is clamped quietly and it is
  // drawn; comparing it with the largest sample so far is an ordered comparison, which raises
  // the invalid flag on this unit, so the check before IL1 ends the plot.
  volatile long double nan = kNan;
  volatile long double zero = 0;
  ClearFpu();
  const bool larger = fabsl(nan) > fabsl(zero);
  const bool comparison_raises = std::fetestexcept(FE_INVALID) != 0;
  ClearFpu();
  EXPECT_FALSE(larger);
  Circuit(-1, {0, 1, kNan, 1, 1});
  const bool completed = RunCommand(&DrawPlot);
  if (!comparison_raises) {
    EXPECT_TRUE(completed) << "nothing raised a flag";
    return;
  }
  EXPECT_FALSE(completed);
  EXPECT_EQ(platform.errors, std::vector<std::string>{"Invalid floating point operation."});
  ASSERT_EQ(platform.canvas.calls.size(), 6u) << "VC1 and VC2 of the first sample";
  EXPECT_EQ(platform.canvas.calls.back().op, Op::MoveTo);
  EXPECT_EQ(platform.canvas.calls.back().args[1], -5000) << "NaN's row, clamped";
  EXPECT_TRUE(std::isnan(Outputs[2].Samples[1]));
  EXPECT_EQ(Outputs[3].Samples[1], kUnset);
}

TEST_F(SampleChecksTest, CleanSamplesAreAllDrawnInOutputOrder) {
  Circuit(-1, {0, 1, -2, 3, -4});
  ASSERT_TRUE(RunCommand(&DrawPlot));
  const std::vector<DrawCall>& calls = platform.canvas.calls;
  ASSERT_GE(calls.size(), CallsUpTo(11, 1));
  // Each sample: the four outputs' colours in order.
  for (int i = 1; i <= 11; ++i) {
    for (int c = 1; c <= 4; ++c) {
      const size_t at = i == 1 ? 3 * (c - 1) : CallsUpTo(i - 1, 1) + 4 * (c - 1) + 1;
      SCOPED_TRACE(testing::Message() << "sample " << i << " output " << c);
      ASSERT_EQ(calls[at].op, Op::PenColor);
      EXPECT_EQ(calls[at].color, Outputs[c].Color);
    }
  }
  for (int c = 1; c <= 4; ++c) {
    EXPECT_NEAR(Outputs[c].Samples[11], (c % 2 == 0 ? -c : c) * expl(-1.0L), 1e-15L);
  }
}

// RoundPixel against lrintl: lrintl's integer when it fits in 32 bits, otherwise the invalid
// flag and 0.
void ExpectRoundsAsLrintl(long double v) {
  SCOPED_TRACE(testing::Message() << std::hexfloat << static_cast<double>(v) << " = "
                                  << std::defaultfloat << static_cast<double>(v));
  ClearFpu();
  const long r = lrintl(v);
  const bool fits = !std::fetestexcept(FE_INVALID) && r >= std::numeric_limits<int32_t>::min() &&
                    r <= std::numeric_limits<int32_t>::max();
  ClearFpu();
  const int32_t pixel = RoundPixel(v);
  const bool invalid = std::fetestexcept(FE_INVALID) != 0;
  ClearFpu();
  EXPECT_EQ(invalid, !fits);
  EXPECT_EQ(pixel, fits ? r : 0);
}

TEST(PixelRoundingTest, AgreesWithLrintlAtTheEndsOfTheRange) {
  const long double two31 = 0x1p31L, two32 = 0x1p32L;
  for (long double base : {two31, -two31, two32, -two32, two31 - 1, -two31 - 1}) {
    for (long double offset :
         {-1.5L, -1.0L, -0.75L, -0.5L, -0.25L, 0.0L, 0.25L, 0.5L, 0.75L, 1.0L, 1.5L}) {
      ExpectRoundsAsLrintl(base + offset);
    }
    ExpectRoundsAsLrintl(std::nextafter(base, 0.0L));
    ExpectRoundsAsLrintl(std::nextafter(base, 2 * base));
  }
  for (long double v : {0.0L, -0.0L, 0.5L, -0.5L, 1e-4000L, 1e10L, -1e10L, 0x1p63L, -0x1p63L,
                        0x1p64L, 1e4000L, -1e4000L, std::numeric_limits<long double>::infinity(),
                        -std::numeric_limits<long double>::infinity(), kNan}) {
    ExpectRoundsAsLrintl(v);
  }
  std::mt19937_64 random(3);
  std::uniform_real_distribution<long double> wide(-5e9L, 5e9L), narrow(-6000, 6000);
  for (int n = 0; n < 20000; ++n) {
    ExpectRoundsAsLrintl(wide(random));
    ExpectRoundsAsLrintl(narrow(random));
    ExpectRoundsAsLrintl(std::floor(narrow(random)) + 0.5L);
  }
}

}  // namespace
}  // namespace quibrex
