// The optimiser's event points in time: through a long run of rejected trials the window handles
// its events at least every 100 ms of the platform's clock, Stop acts there, the title shows the
// progress, and the run's trials and results are those of a run on a clock that stands still.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/command.h"
#include "app/parameters.h"
#include "design/optimizer.h"
#include "design/random_state.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

class EventPointsTest : public SteppedClockTest {
 protected:
  void SetUp() override {
    SteppedClockTest::SetUp();
    platform.canvas.recording = false;
    RandomState = 12345;
  }

  // What a run leaves that the user sees: the log, the fields and the generator's state.
  struct Outcome {
    std::vector<std::string> log;
    std::array<std::string, kEditCount> fields;
    uint32_t random_state;
    bool operator==(const Outcome&) const = default;
  };
  // Runs a search from the fields as they stood before the first run, on a fresh log.
  Outcome Run() {
    if (!started_fields_) started_fields_ = platform.edits;
    platform.edits = *started_fields_;
    RandomState = 12345;
    platform.log.resize(platform.log.size() - platform.NewLogLines().size());
    EXPECT_TRUE(RunCommand(&BoptimizeClick));
    return {platform.NewLogLines(), platform.edits, RandomState};
  }

 private:
  std::optional<std::array<std::string, kEditCount>> started_fields_;
};

// The log's completion line.
std::string Completion(const std::vector<std::string>& log) {
  for (const std::string& line : log) {
    if (line.rfind("Optimization complete.", 0) == 0) return line;
  }
  return "";
}

// Steps of 1 to 7 ms in a fixed irregular order.
int64_t IrregularStep(int64_t i) {
  return 1 + (i * 7919) % 7;
}

TEST_F(EventPointsTest, TwentyThousandRejectedTrialsHandleEventsEvery100Ms) {
  platform.selected[2] = true;  // R1 is 0: every trial is rejected
  Set(Edit::Etol1, "1");
  Set(Edit::Etol2, "0.5");
  Set(Edit::Etentativas, "20000");  // one tolerance step of 20000 failures ends the run
  const Outcome still = Run();
  ASSERT_EQ(Completion(still.log), "Optimization complete. 20000 tries, 0 accepted.");
  EXPECT_EQ(platform.process_events_calls, 0) << "no time passed, no acceptance";

  for (int64_t (*step)(int64_t) : {+[](int64_t) -> int64_t { return 1; }, &IrregularStep}) {
    DriveClock(step);
    platform.process_events_calls = 0;
    platform.progress.clear();
    std::vector<int64_t> event_times;
    std::vector<bool> shown_during;
    platform.on_process_events = [&] {
      event_times.push_back(last_reading);
      shown_during.push_back(platform.progress_shown);
    };
    const int64_t started = 0;
    const Outcome timed = Run();
    platform.on_process_events = nullptr;
    EXPECT_EQ(timed, still) << "the same trials and results";
    ASSERT_GT(event_times.size(), 150u);
    // No gap of more than 100 ms, one trial's step and the reading after the point (7 ms each
    // at most), from the start to the end of the run; and no event point before its time.
    int64_t last = started;
    for (int64_t t : event_times) {
      EXPECT_LE(t - last, 100 + 7 + 7);
      EXPECT_GE(t - last, 100);
      last = t;
    }
    EXPECT_LE(now - last, 100 + 7 + 7);
    // The title showed each point's progress, counting up, and is the window's own again.
    ASSERT_EQ(platform.progress.size(), event_times.size());
    for (size_t i = 1; i < platform.progress.size(); ++i)
      EXPECT_GT(platform.progress[i].tries, platform.progress[i - 1].tries);
    EXPECT_EQ(platform.progress.back().accepted, 0);
    EXPECT_LE(platform.progress.back().tries, 20000);
    for (bool shown : shown_during) EXPECT_TRUE(shown);
    EXPECT_FALSE(platform.progress_shown);
  }
}

TEST_F(EventPointsTest, AcceptingRunIsTheSameOnARunningClock) {
  platform.selected[0] = true;  // C1
  platform.selected[4] = true;  // L2
  Set(Edit::Etol1, "0.1");
  Set(Edit::Etol2, "0.001");
  Set(Edit::Etentativas, "300");
  const Outcome still = Run();
  const int accepted_points = platform.process_events_calls;
  ASSERT_GT(accepted_points, 0);
  DriveClock(&IrregularStep);
  platform.process_events_calls = 0;
  EXPECT_EQ(Run(), still);
  EXPECT_GT(platform.process_events_calls, accepted_points);
  EXPECT_FALSE(platform.progress_shown);
}

TEST_F(EventPointsTest, EachEventPointGivesTheBestVc2BeforeItsProgress) {
  platform.selected[0] = true;  // C1
  platform.selected[4] = true;  // L2
  Set(Edit::Etol1, "0.1");
  Set(Edit::Etol2, "0.001");
  Set(Edit::Etentativas, "300");
  DriveClock(&IrregularStep);
  int best_before_progress = 0;
  platform.on_process_events = [&] {
    if (platform.search_best.size() == platform.progress.size()) ++best_before_progress;
  };
  Run();
  platform.on_process_events = nullptr;
  ASSERT_GT(platform.progress.size(), 1u);
  EXPECT_EQ(platform.search_best.size(), platform.progress.size());
  EXPECT_EQ(best_before_progress, int(platform.progress.size()));
  // Criterion 0 keeps the largest |VC2|: it never falls, and it grew with the acceptances.
  for (size_t i = 1; i < platform.search_best.size(); ++i) {
    EXPECT_GE(fabsl(platform.search_best[i]), fabsl(platform.search_best[i - 1])) << i;
    if (platform.progress[i].accepted == platform.progress[i - 1].accepted) {
      EXPECT_EQ(platform.search_best[i], platform.search_best[i - 1]) << i;
    }
  }
  ASSERT_GT(platform.progress.back().accepted, 0);
  EXPECT_GT(fabsl(platform.search_best.back()), fabsl(platform.search_best.front()));
}

TEST_F(EventPointsTest, StopActsAtAnEventPointInTime) {
  platform.selected[2] = true;
  Set(Edit::Etol1, "1");
  Set(Edit::Etol2, "0.5");
  Set(Edit::Etentativas, "1000000");
  DriveClock([](int64_t) -> int64_t { return 1; });
  int points = 0;
  platform.on_process_events = [&] {
    if (++points == 3) RunCommand(&BstopClick);  // the user presses Stop
  };
  Run();
  platform.on_process_events = nullptr;
  const std::vector<std::string> lines = platform.NewLogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Interrupted"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Optimization complete. 300 tries, 0 accepted."),
            lines.end());
  EXPECT_FALSE(platform.progress_shown);
}

}  // namespace
}  // namespace quibrex
