// The plot with the spark gap's settings as the recording canvas sees it: the quench's marker
// where the integration of the switched circuit puts the quench, none at the defaults, and the
// peak search, the kept samples and the values at the peak on the piecewise response.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "app/command.h"
#include "app/gap_settings.h"
#include "app/parameters.h"
#include "results/plot.h"
#include "results/plot_scale.h"
#include "results/report.h"
#include "support/headless_fixture.h"
#include "switched_reference.h"

namespace quibrex {
namespace {

using Op = DrawCall::Op;

class SparkGapPlotTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResumeRepaints();
    // A coil of real size, lossy, modes 1:2, charged to 10 kV, over 10 us.
    const std::pair<Edit, const char*> fields[] = {
        {Edit::Ec1, "10n"}, {Edit::El1, "60u"},   {Edit::Er1, "0.5"},     {Edit::Ec2, "15p"},
        {Edit::El2, "40m"}, {Edit::Er2, "60"},    {Edit::Ek12, "0.6"},    {Edit::Evc1, "10k"},
        {Edit::Ert, "1"},   {Edit::Etmax, "10u"}, {Edit::Eymin, "-300k"}, {Edit::Eymax, "300k"}};
    for (const auto& [edit, text] : fields) Set(edit, text);
  }
  void TearDown() override {
    ArcVoltage = 0;
    Quench = QuenchRule{};
    ResumeRepaints();
    HeadlessTest::TearDown();
  }

  static reference::SwitchedRun Reference(const std::vector<long double>& t) {
    reference::Gap gap;
    gap.varc = 50;
    gap.rule = reference::Gap::Rule::kNotch;
    gap.notch = 1;
    const reference::Elements e{10e-9L, 60e-6L, 0.5L, 15e-12L, 40e-3L, 60, 0.6L, 10000};
    const long double end = t.empty() ? 10e-6L : std::max(10e-6L, t.back());
    return reference::SwitchedCircuit(e, gap).Run(t, end);
  }

  // The index of the TextOut "quench", or calls.size().
  size_t QuenchLabel() const {
    const std::vector<DrawCall>& calls = platform.canvas.calls;
    size_t k = 0;
    while (k < calls.size() && !(calls[k].op == Op::TextOut && calls[k].text == "quench")) ++k;
    return k;
  }
};

TEST_F(SparkGapPlotTest, TheQuenchIsMarkedWhereTheIntegrationPutsIt) {
  platform.gap_texts = {"50", "notch 1"};
  ASSERT_TRUE(RunCommand(BplotClick));
  const std::vector<DrawCall>& calls = platform.canvas.calls;
  const size_t label = QuenchLabel();
  ASSERT_LT(label, calls.size());
  ASSERT_GE(label, 4u);
  const reference::SwitchedRun ref = Reference({});
  ASSERT_TRUE(ref.quenched);
  const PlotFrame frame = FrameFor(platform.canvas.width, platform.canvas.height);
  const PlotScales s = ScalesFor(frame, 0, 10e-6L, -300e3L, 300e3L);
  const int x = static_cast<int>(lroundl(s.sx * ref.quench_time + s.ox));
  // Dotted, one pixel wide, from the frame's top to its bottom, the label beside the top.
  size_t move = label;
  while (move > 0 && calls[move].op != Op::MoveTo) --move;
  ASSERT_EQ(calls[move + 1].op, Op::LineTo);
  EXPECT_EQ(calls[move].args[0], x);
  EXPECT_EQ(calls[move + 1].args[0], x);
  EXPECT_EQ(calls[move].args[1], frame.y0);
  EXPECT_EQ(calls[move + 1].args[1], frame.y1 + 1);
  bool dotted = false;
  for (size_t k = 0; k < move; ++k)
    if (calls[k].op == Op::PenStyle) dotted = calls[k].args[0] == int(PenStyle::Dotted);
  EXPECT_TRUE(dotted);
  EXPECT_EQ(calls[label].args[0], x + 3);
  EXPECT_TRUE(calls[label].clipped);
}

TEST_F(SparkGapPlotTest, AtTheDefaultsThereIsNoMarker) {
  ASSERT_TRUE(RunCommand(BplotClick));
  EXPECT_EQ(QuenchLabel(), platform.canvas.calls.size());
}

// The plot's samples, its peak search and the values at the peak are those of the piecewise
// response: against the integration at the plot's own instants, and IL1 held at 0 after the
// quench.
TEST_F(SparkGapPlotTest, SamplesAndPeakAreThePiecewiseResponses) {
  platform.gap_texts = {"50", "notch 1"};
  ASSERT_TRUE(RunCommand(BplotClick));
  const std::vector<long double> t(TimeAxis + 1, TimeAxis + Points + 1);
  const reference::SwitchedRun ref = Reference(t);
  ASSERT_EQ(ref.samples.size(), t.size());
  const reference::State at_peak = Reference({TPeak}).samples.at(0);
  long double peak = 0;
  for (const auto& r : ref.samples) peak = std::max(peak, fabsl(r.vc2));
  for (int32_t i = 1; i <= Points; ++i) {
    const reference::State& r = ref.samples[i - 1];
    EXPECT_NEAR(Outputs[2].Samples[i], r.vc2, 1e-10L * peak) << i;
    if (TimeAxis[i] > ref.quench_time) {
      EXPECT_EQ(Outputs[3].Samples[i], 0) << i;
    }
  }
  // The peak search's maximum lies at or above every sample's, and is VC2 at TPeak.
  EXPECT_GE(fabsl(Outputs[2].MaxValue), peak * (1 - 1e-12L));
  EXPECT_NEAR(Outputs[2].AtPeak, at_peak.vc2, 1e-10L * peak);
  long double il2_peak = 0;
  for (const auto& r : ref.samples) il2_peak = std::max(il2_peak, fabsl(r.il2));
  EXPECT_NEAR(Outputs[4].AtPeak, at_peak.il2, 1e-10L * il2_peak);
}

}  // namespace
}  // namespace quibrex
