// The report's "Drive" block for a driven coil: its lines after the thirteen, and its figures
// against the response they come from: the energy balance of bus, losses and what the elements
// hold, the half-cycles' count and the burst's end.
#include "results/drive_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/spark_gap.h"
#include "analysis/time_response.h"
#include "app/command.h"
#include "app/drive_settings.h"
#include "app/headless_platform.h"
#include "app/log.h"
#include "app/parameters.h"
#include "results/plot.h"
#include "results/plot_scale.h"
#include "results/report.h"
#include "segment_losses.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

class DriveReportTest : public HeadlessTest {
 protected:
  // A half bridge on a 325 V bus into 68 nF and 6.3 uH, a secondary of 30 mH and 14.4 pF,
  // k12 0.2, from rest, for 80 us with a 400 A limit; 200 us in all.
  void SetUp() override {
    HeadlessTest::SetUp();
    ResumeRepaints();
    const std::pair<Edit, const char*> fields[] = {
        {Edit::Ec1, "68n"}, {Edit::El1, "6.3u"},   {Edit::Er1, "0.05"}, {Edit::Ec2, "14.4p"},
        {Edit::El2, "30m"}, {Edit::Er2, "40"},     {Edit::Ek12, "0.2"}, {Edit::Evc1, "0"},
        {Edit::Ert, "1"},   {Edit::Etmax, "200u"}, {Edit::Epts, "2000"}};
    for (const auto& [edit, text] : fields) Set(edit, text);
    drive.kind = DriveKind::kHalf;
    drive.bus_voltage = 325;
    drive.on_time = 80e-6L;
    drive.limited = true;
    drive.current_limit = 400;
  }
  void TearDown() override {
    Drive = DriveSettings{};
    ResumeRepaints();
    HeadlessTest::TearDown();
  }

  // The Plot command with the drive's settings: its log lines from the report's first.
  std::vector<std::string> Plot() {
    const bool ok = RunCommand([&] {
      ClearPlot = true;
      Log("");
      ReadParameters();
      Drive = drive;
      BuildCircuit();
      DrawPlot();
      ReportPeak();
    });
    EXPECT_TRUE(ok) << (platform.errors.empty() ? "" : platform.errors.back());
    const std::vector<std::string> lines = platform.NewLogLines();
    auto at = std::find_if(lines.rbegin(), lines.rend(),
                           [](const std::string& s) { return s.rfind("At t=", 0) == 0; });
    if (at == lines.rend()) return {};
    return {std::prev(at.base()), lines.end()};
  }

  DriveSettings drive;
};

TEST_F(DriveReportTest, TheBlockFollowsTheThirteenLines) {
  const std::vector<std::string> lines = Plot();
  ASSERT_GE(lines.size(), 13u + 7);
  EXPECT_EQ(lines[13], "Drive:");
  EXPECT_EQ(lines[14].rfind("Burst: ", 0), 0u);
  EXPECT_EQ(lines[15].rfind("Largest |IL1|: ", 0), 0u);
  EXPECT_NE(lines[15].find(", the limit reached at t="), std::string::npos);
  EXPECT_EQ(lines[16].rfind("Largest |VC1| (the tank capacitor): ", 0), 0u);
  EXPECT_EQ(lines[17].rfind("Largest |VC2| in the burst: ", 0), 0u);
  EXPECT_EQ(lines[18], "Largest switching current:   0.00000000 A");
  EXPECT_EQ(lines[19].rfind("Energy from the bus: ", 0), 0u);
}

// Energy from the bus less energy back to it is what the elements hold at the end plus what R1
// and R2 took (the response's squares integrated by 16-point Gauss-Legendre on pieces of a
// twentieth of the primary's period within each segment), within 1e-12 of the energy from the
// bus; and the burst's half-cycles end at switchings in order, the last at its end.
TEST_F(DriveReportTest, TheBusEnergyBalancesTheLossesAndWhatIsHeld) {
  Plot();
  const DriveFigures f = DriveReportFigures();
  ASSERT_TRUE(f.burst_ended);
  ASSERT_TRUE(f.limit_reached);
  ASSERT_GT(f.half_cycles, 10);
  const std::vector<DriveHalfCycle>& cycles = DriveHalfCycles();
  ASSERT_EQ(cycles.size(), static_cast<size_t>(f.half_cycles));
  for (size_t n = 1; n < cycles.size(); ++n) EXPECT_EQ(cycles[n].start, cycles[n - 1].end);
  EXPECT_EQ(cycles.back().end, f.burst_end);
  const long double t_end = 200e-6L;
  const long double piece = 0.05L * 2 * 3.14159265358979L * sqrtl(L1 * C1);
  const testing::ResistorLosses losses = testing::LossesUpTo(t_end, piece, R1, R2);
  const long double r1_loss = losses.r1, r2_loss = losses.r2;
  long double v[5];
  GapStateIn(GapSegmentAt(t_end), t_end, v);
  const long double mutual = K12 * sqrtl(L1 * L2);
  const long double held =
      (C1 * v[1] * v[1] + C2 * v[2] * v[2] + L1 * v[3] * v[3] + L2 * v[4] * v[4]) / 2 +
      mutual * v[3] * v[4];
  const long double balance = f.from_bus - f.to_bus - held - r1_loss - r2_loss;
  std::printf("from %.9Lf J, back %.9Lf J, held %.9Lf J, R1 %.9Lf J, R2 %.9Lf J: off by %.1Le\n",
              f.from_bus, f.to_bus, held, r1_loss, r2_loss, balance / f.from_bus);
  EXPECT_LE(fabsl(balance), 1e-12L * f.from_bus);
}

// The plot marks the bridge: under the frame a strip at its top while the drive is +V, at its
// bottom while -V, stepping at each switching; and the limit's trip as a dotted line labelled
// "limit".
TEST_F(DriveReportTest, ThePlotMarksTheDriveAndTheLimit) {
  Plot();
  const DriveFigures f = DriveReportFigures();
  ASSERT_TRUE(f.limit_reached);
  const std::vector<DrawCall>& calls = platform.canvas.calls;
  const PlotFrame frame = FrameFor(platform.canvas.width, platform.canvas.height);
  const PlotScales s = ScalesFor(frame, TMin, TMax, VMin, VMax);
  const auto x_of = [&](long double t) { return static_cast<int>(lroundl(s.sx * t + s.ox)); };
  // The strip's vertical steps, where a LineTo keeps x and changes between its levels.
  std::vector<int> steps;
  for (size_t k = 1; k < calls.size(); ++k) {
    const DrawCall& a = calls[k - 1];
    const DrawCall& b = calls[k];
    if (a.op != DrawCall::Op::LineTo || b.op != DrawCall::Op::LineTo) continue;
    if (a.args[0] != b.args[0] || a.args[1] == b.args[1]) continue;
    if (std::min(a.args[1], b.args[1]) < frame.y1 + 1 ||
        std::max(a.args[1], b.args[1]) > frame.y1 + 3)
      continue;
    steps.push_back(b.args[0]);
  }
  std::vector<int> want;
  for (const DriveHalfCycle& h : DriveHalfCycles()) want.push_back(x_of(h.start));
  want.push_back(x_of(f.burst_end));
  EXPECT_EQ(steps, want);
  size_t label = 0;
  while (label < calls.size() &&
         !(calls[label].op == DrawCall::Op::TextOut && calls[label].text == "limit"))
    ++label;
  ASSERT_LT(label, calls.size());
  EXPECT_EQ(calls[label].args[0], x_of(f.limit_time) + 3);
}

}  // namespace
}  // namespace quibrex
