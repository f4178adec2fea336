// Sweeps computed on several threads: every byte on standard output and standard error and the
// exit status are those of the same sweep on one thread, for rows that succeed, rows that fail
// with their log lines and error messages, grids and shards; and --threads's refused values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_support.h"

namespace quibrex::testing {
namespace {

std::vector<std::string> With(std::vector<std::string> arguments, const std::string& threads) {
  arguments.push_back("--threads");
  arguments.push_back(threads);
  return arguments;
}

size_t LineCount(const std::string& text) {
  size_t count = 0;
  for (const char c : text) count += c == '\n';
  return count;
}

struct SweepCase {
  const char* about;
  std::vector<std::string> arguments;
  size_t rows;     // CSV rows after the header (when the shard has it)
  bool rows_fail;  // some rows fail: status 1 and their messages on standard error
};

const SweepCase kSweeps[] = {
    {"one field", {"R1=10", "R2=300", "--sweep", "k12=0.05:0.95:61"}, 61, false},
    {"a grid, the second axis logarithmic",
     {"R2=300", "--sweep", "k12=0.3:0.7:5", "--sweep-log", "R1=1:100:7"},
     35,
     false},
    // Vc10 = 0 leaves no energy: 0/0 in the report; every row also logs the reduced Points.
    {"log lines in every row, an invalid operation in one",
     {"Points=20000", "R1=10", "--sweep", "Vc10=-1:1:7"},
     7,
     true},
    // Capacitances far from the others' scale: tolerance lines, then a singular system.
    {"singular systems after their tolerance lines",
     {"R1=10", "--sweep-log", "C2=1e-300:1e300:9"},
     9,
     true},
    {"an overflow and singular systems", {"R1=10", "--sweep-log", "L1=1e-4900:1e4900:5"}, 5, true},
    // k12 = 1 leaves 1 - k12^2 = 0 to divide by; Vc10 = 0 no energy.
    {"a grid with failures of two kinds",
     {"R1=10", "--sweep", "k12=0.9:1:5", "--sweep", "Vc10=0:2:3"},
     15,
     true},
    {"a shard without the header",
     {"R1=10", "R2=300", "--sweep", "k12=0.1:0.9:40", "--shard", "3/4"},
     10,
     false},
    // Every row's spark gap as the arguments set it, and an axis of its arc voltage.
    {"the spark gap's settings in every row",
     {"R1=0.5", "R2=60", "Tmax=60u", "ArcVoltage=50", "Quench=notch 1", "--sweep",
      "k12=0.15:0.25:24"},
     24,
     false},
    {"an axis of the arc voltage",
     {"R1=0.5", "R2=60", "Tmax=60u", "Quench=notch 1", "--sweep", "ArcVoltage=0:500:24"},
     24,
     false},
};

TEST(SweepThreads, SeveralThreadsWriteTheBytesOfOne) {
  for (const SweepCase& sweep : kSweeps) {
    SCOPED_TRACE(sweep.about);
    const BatchResult one = RunInProcess(With(sweep.arguments, "1"));
    EXPECT_EQ(one.status, sweep.rows_fail ? 1 : 0) << one.err;
    const bool header = sweep.arguments.back() != "3/4";
    EXPECT_EQ(LineCount(one.out), sweep.rows + (header ? 1 : 0));
    EXPECT_EQ(one.err.empty(), !sweep.rows_fail) << one.err;
    // Two threads, an odd count, and more threads than a shard has rows.
    for (const char* threads : {"2", "3", "16"}) {
      SCOPED_TRACE(std::string("--threads ") + threads);
      const BatchResult several = RunInProcess(With(sweep.arguments, threads));
      EXPECT_EQ(several.status, one.status);
      EXPECT_EQ(several.out, one.out);
      EXPECT_EQ(several.err, one.err);
    }
  }
}

// The gap's settings reach the threads' rows: without them the rows differ.
TEST(SweepThreads, TheSparkGapsSettingsReachEveryThread) {
  const std::vector<std::string> plain = {"R1=0.5", "R2=60", "Tmax=60u", "--sweep",
                                          "k12=0.15:0.25:24"};
  std::vector<std::string> gap = plain;
  gap.insert(gap.begin(), {"ArcVoltage=50", "Quench=notch 1"});
  const BatchResult without = RunInProcess(With(plain, "1"));
  const BatchResult with_one = RunInProcess(With(gap, "1"));
  const BatchResult with_four = RunInProcess(With(gap, "4"));
  ASSERT_EQ(with_one.status, 0) << with_one.err;
  EXPECT_NE(with_one.out, without.out);
  EXPECT_EQ(with_four.out, with_one.out);
}

// A gap that stays lit for hundreds of half-cycles, on eight threads: each thread searches its
// own segments, so the rows are one thread's bytes.
TEST(SweepThreads, ALongLitGapOnEightThreadsWritesTheBytesOfOne) {
  const std::vector<std::string> sweep = {"Quench=notch 1", "ArcVoltage=0.005", "--sweep",
                                          "k12=0.05:0.5:400"};
  const BatchResult one = RunInProcess(With(sweep, "1"));
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(LineCount(one.out), 401u);
  const BatchResult eight = RunInProcess(With(sweep, "8"));
  EXPECT_EQ(eight.status, 0) << eight.err;
  EXPECT_EQ(eight.out, one.out);
}

TEST(SweepThreads, TheWholeProgramByDefaultWritesTheBytesOfOneThread) {
  const std::vector<std::string> sweep = {"R1=10",   "R2=300",     "--sweep", "k12=0.05:0.95:400",
                                          "--sweep", "Vc10=-1:1:3"};
  const BatchResult one = RunProgram(With(sweep, "1"));
  ASSERT_EQ(one.status, 1);
  ASSERT_EQ(LineCount(one.out), 1201u);
  ASSERT_EQ(LineCount(one.err), 400u) << "the rows of Vc10 = 0";
  const BatchResult by_default = RunProgram(sweep);
  EXPECT_EQ(by_default.status, 1);
  EXPECT_EQ(by_default.out, one.out);
  EXPECT_EQ(by_default.err, one.err);
  const BatchResult five = RunProgram(With(sweep, "5"));
  EXPECT_EQ(five.status, 1);
  EXPECT_EQ(five.out, one.out);
  EXPECT_EQ(five.err, one.err);
}

TEST(SweepThreads, RefusedThreadCounts) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--sweep", "k12=0:1:3", "--threads", "0"}, "--threads 0: N must be 1 to 64"},
      {{"--sweep", "k12=0:1:3", "--threads", "65"}, "--threads 65: N must be 1 to 64"},
      {{"--sweep", "k12=0:1:3", "--threads", "-2"}, "--threads -2: N must be 1 to 64"},
      {{"--sweep", "k12=0:1:3", "--threads", "4294967297"}, "--threads 4294967297: N is too large"},
      {{"--sweep", "k12=0:1:3", "--threads", ""},
       "--threads needs a number of threads, not an empty text"},
      {{"--threads", "4"}, "--threads belongs to a sweep"},
  };
  for (const auto& refused : cases) {
    const BatchResult batch = RunInProcess(refused.arguments);
    EXPECT_EQ(batch.status, 2) << refused.message;
    EXPECT_EQ(batch.err, std::string("quibrex-batch: ") + refused.message + "\n");
    EXPECT_EQ(batch.out, "");
  }
}

}  // namespace
}  // namespace quibrex::testing
