// The batch program ended by a signal half-way through its work, as a job scheduler ends it:
// a sweep to a file holds whole rows only, and the log lines written before the signal are in
// the output file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batch_support.h"

namespace quibrex::testing {
namespace {

// The number of line ends in a file so far.
size_t LinesIn(const std::string& name) {
  const std::string bytes = FileBytes(name);
  return bytes == "<missing>" ? 0 : size_t(std::count(bytes.begin(), bytes.end(), '\n'));
}

// The lines of text, each without its line end, and whether the last one had one.
std::vector<std::string> SplitLines(const std::string& text, bool& ends_with_line_end) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  ends_with_line_end = start == text.size();
  if (!ends_with_line_end) lines.push_back(text.substr(start));
  return lines;
}

// A grid of a million rows, far longer than the test waits for: the program is always mid-way
// when the signal comes.
const std::vector<std::string> kLongSweep = {
    "R1=10", "R2=300", "--sweep", "k12=0.05:0.95:1000", "--sweep-log", "R2=10:1000:1000"};
// The commas of a row of the grid: two values and eleven results.
constexpr long kCommas = 12;

TEST(SignalTest, ASweepEndedByASignalLeavesWholeRowsOnly) {
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number == SIGTERM ? "SIGTERM" : "SIGINT");
    const ScratchFolder folder;
    std::string rows;
    {
      const OutputDescriptor out("rows.csv"), err("errors.txt");
      RunningProgram program(kLongSweep, out.fd(), err.fd());
      // Some rows beyond a block of the stream's buffer, so that a row would straddle it.
      ASSERT_TRUE(WaitUntil([&] { return LinesIn("rows.csv") > 100 || program.Ended(); }));
      ASSERT_FALSE(program.Ended()) << FileBytes("errors.txt");
      program.Signal(signal_number);
      const int status = program.Wait();
      ASSERT_TRUE(WIFSIGNALED(status)) << "ended by the signal, as before";
      EXPECT_EQ(WTERMSIG(status), signal_number);
    }
    rows = FileBytes("rows.csv");
    bool whole = false;
    const std::vector<std::string> lines = SplitLines(rows, whole);
    EXPECT_TRUE(whole) << "the last row ends with its line end: ..."
                       << rows.substr(rows.size() - std::min<size_t>(rows.size(), 200));
    ASSERT_GT(lines.size(), 100u);
    EXPECT_EQ(lines[0].rfind("k12,R2,t_peak_s,", 0), 0u) << lines[0];
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), kCommas)
          << "line " << i + 1 << ": " << lines[i];
      EXPECT_FALSE(lines[i].empty() || lines[i].back() == ',') << "line " << i + 1;
    }
    EXPECT_EQ(FileBytes("errors.txt"), "") << "no row failed, nothing half-written";
  }
}

TEST(SignalTest, TheLogLinesBeforeASigtermAreInTheOutputFile) {
  const ScratchFolder folder;
  {
    const OutputDescriptor out("log.txt"), err("errors.txt");
    // An optimiser run that keeps trying for hours: its tolerance never shrinks.
    RunningProgram program({"--optimize", "L1,K", "Attempts=1000000000"}, out.fd(), err.fd());
    ASSERT_TRUE(WaitUntil(
        [&] { return FileBytes("log.txt").find('\n') != std::string::npos || program.Ended(); }));
    ASSERT_FALSE(program.Ended()) << FileBytes("errors.txt");
    program.Signal(SIGTERM);
    const int status = program.Wait();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
  }
  // The lines the run had written when the signal came: the selection and the start, whole. The
  // signal may come between two of them.
  const std::string log = FileBytes("log.txt");
  const std::string lines = "Selected L1\nSelected K\nOptimizing...\n";
  EXPECT_EQ(lines.substr(0, log.size()), log);
  EXPECT_EQ(log.back(), '\n');
  EXPECT_EQ(FileBytes("errors.txt"), "");
}

}  // namespace
}  // namespace quibrex::testing
