// A Plot whose build faults inside the partial-fraction expansion: whichever way the fault
// leaves (a row that overflows, a solve that overflows when replayed, a singular system), the
// solver's storage is released, nothing the build allocated stays behind but the texts shown,
// and the next Plot with good fields gives exactly what a Plot in a fresh process gives.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "alloc_counter.h"
#include "analysis/circuit.h"
#include "analysis/gj.h"
#include "app/command.h"
#include "app/headless_platform.h"
#include "results/plot.h"
#include "results/report.h"

namespace quibrex {
namespace {

// What a Plot shows and keeps: log lines, drawing calls, and the expansion of every output.
struct PlotResult {
  bool ok = false;
  std::vector<std::string> log;
  std::vector<DrawCall> calls;
  long double pole_re[5], pole_im[5];
  int32_t term_count[5];
  long double res_re[5][7], res_im[5][7];
};

// Runs the Plot command on platform; with counted set, the heap events of the command alone
// are recorded.
bool Plot(HeadlessPlatform& platform, bool counted) {
  SetPlatform(&platform);
  ResumeRepaints();
  if (counted) alloc::Start();
  const bool ok = RunCommand(&BplotClick);
  if (counted) alloc::Stop();
  SetPlatform(nullptr);
  return ok;
}

// The result of a Plot that returned ok on platform.
PlotResult Collect(bool ok, const HeadlessPlatform& platform) {
  PlotResult result;
  result.ok = ok;
  result.log = platform.NewLogLines();
  result.calls = platform.canvas.calls;
  for (int j = 1; j <= 4; ++j) {
    result.pole_re[j] = PoleRe[j];
    result.pole_im[j] = PoleIm[j];
  }
  for (int i = 1; i <= 4; ++i) {
    result.term_count[i] = Outputs[i].TermCount;
    for (int j = 1; j <= Outputs[i].TermCount; ++j) {
      result.res_re[i][j] = Outputs[i].ResRe[j];
      result.res_im[i][j] = Outputs[i].ResIm[j];
    }
  }
  return result;
}

// Expects b to be a's result to the bit: the same texts, drawing and expansion.
void ExpectSamePlot(const PlotResult& a, const PlotResult& b) {
  EXPECT_TRUE(b.ok);
  EXPECT_EQ(a.log, b.log);
  ASSERT_EQ(a.calls.size(), b.calls.size());
  for (size_t k = 0; k < a.calls.size(); ++k) {
    const DrawCall& x = a.calls[k];
    const DrawCall& y = b.calls[k];
    EXPECT_TRUE(x.op == y.op && x.args == y.args && x.color == y.color && x.text == y.text)
        << "drawing call " << k;
  }
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(a.pole_re[j], b.pole_re[j]) << "pole " << j;
    EXPECT_EQ(a.pole_im[j], b.pole_im[j]) << "pole " << j;
  }
  for (int i = 1; i <= 4; ++i) {
    ASSERT_EQ(a.term_count[i], b.term_count[i]) << "output " << i;
    for (int j = 1; j <= a.term_count[i]; ++j) {
      EXPECT_EQ(a.res_re[i][j], b.res_re[i][j]) << "output " << i << " term " << j;
      EXPECT_EQ(a.res_im[i][j], b.res_im[i][j]) << "output " << i << " term " << j;
    }
  }
}

// The heap blocks that hold the platform's log and error texts: what a failed command may
// rightly leave allocated.
std::set<const void*> TextBlocks(const HeadlessPlatform& platform) {
  std::set<const void*> blocks;
  for (const std::vector<std::string>* texts : {&platform.log, &platform.errors}) {
    blocks.insert(texts->data());
    for (const std::string& text : *texts) blocks.insert(text.data());
  }
  return blocks;
}

struct FaultCase {
  const char* name;
  std::vector<std::pair<Edit, const char*>> fields;
  const char* last_line;  // the heading of the output whose expansion fails
  const char* error;
};

// Where each case faults was traced through the expansion when the case was written; the last
// log line shows that the build got as far as that output's expansion and no further.
const FaultCase kFaultCases[] = {
    {"R1 = 1e3000: a VC1 row overflows",
     {{Edit::Er1, "1e3000"}},
     "Output VC1:",
     "Floating point overflow."},
    {"R1 = -1e3000: a VC1 row overflows",
     {{Edit::Er1, "-1e3000"}},
     "Output VC1:",
     "Floating point overflow."},
    {"R2 = 1e3000: a VC1 row overflows",
     {{Edit::Er2, "1e3000"}},
     "Output VC1:",
     "Floating point overflow."},
    {"VC1(0) = 1e4923, L1 = 1e-9: an IL1 row overflows after VC1 and VC2 expanded",
     {{Edit::Evc1, "1e4923"}, {Edit::El1, "1e-9"}, {Edit::Ek12, "1e-20"}},
     "Output IL1:",
     "Floating point overflow."},
    {"VC1(0) = 1e4931: the rows hold, the VC1 solve overflows when replayed",
     {{Edit::Evc1, "1e4931"}, {Edit::Ek12, "1e-20"}, {Edit::Ert, "1e-20"}},
     "Output VC1:",
     "Floating point overflow."},
    {"VC1(0) = 5e4930: the VC1 solve overflows when replayed",
     {{Edit::Evc1, "5e4930"}, {Edit::Ek12, "1e-20"}, {Edit::Ert, "1e-20"}},
     "Output VC1:",
     "Floating point overflow."},
    {"R1 = 1e2000: a singular VC1 system",
     {{Edit::Er1, "1e2000"}},
     "  Check parameters and normalization",
     "Singular system of equations."},
};

TEST(FailedBuildTest, AFaultInTheExpansionReleasesTheSolverAndTheNextPlotIsAsFresh) {
  HeadlessPlatform fresh;
  const PlotResult reference = Collect(Plot(fresh, false), fresh);  // first of this process
  ASSERT_TRUE(reference.ok);
  ASSERT_FALSE(GJAllocated);

  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.name);
    HeadlessPlatform failing;
    for (const auto& [edit, text] : c.fields) failing.edits[static_cast<int>(edit)] = text;
    EXPECT_FALSE(Plot(failing, true));
    EXPECT_EQ(failing.errors, std::vector<std::string>{c.error});
    EXPECT_EQ(failing.log.back(), c.last_line);
    EXPECT_FALSE(GJAllocated);
    EXPECT_EQ(GJRe, nullptr);
    EXPECT_EQ(GJIm, nullptr);

    // Every block allocated during the command and not released is one of the texts shown.
    ASSERT_EQ(alloc::EventCount(), alloc::Allocations() + alloc::Releases()) << "record full";
    std::set<const void*> live;
    for (size_t k = 0; k < alloc::EventCount(); ++k) {
      const alloc::Event& event = alloc::EventAt(k);
      if (event.allocation) {
        live.insert(event.block);
      } else {
        live.erase(event.block);
      }
    }
    const std::set<const void*> texts = TextBlocks(failing);
    for (size_t k = 0; k < alloc::EventCount(); ++k) {
      const alloc::Event& event = alloc::EventAt(k);
      if (event.allocation && live.count(event.block) != 0 && texts.count(event.block) == 0) {
        ADD_FAILURE() << "a block of " << event.bytes << " bytes stays allocated";
        live.erase(event.block);
      }
    }

    HeadlessPlatform next;
    ExpectSamePlot(reference, Collect(Plot(next, false), next));
  }
}

}  // namespace
}  // namespace quibrex
