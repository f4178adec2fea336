// The progress line on an injected clock and terminal: what it draws and when (ten times a
// second at most), that it erases itself at the end and around other text, and that it writes
// nothing off a terminal or silenced; its texts; the batch platform's use of it.
#include "batch/progress_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "batch/batch_platform.h"
#include "batch/progress_text.h"
#include "batch_support.h"

namespace quibrex::testing {
namespace {

constexpr char kErase[] = "\r\x1b[K";

// The line as drawn: carriage return, the text, erase to the end of the line.
std::string Drawn(const std::string& text) {
  return "\r" + text + "\x1b[K";
}

// A stream into memory, read at any time.
class Captured {
 public:
  Captured() : file_(open_memstream(&buffer_, &size_)) {}
  ~Captured() {
    std::fclose(file_);
    std::free(buffer_);
  }
  Captured(const Captured&) = delete;
  Captured& operator=(const Captured&) = delete;
  std::FILE* file() { return file_; }
  // What was written since the last call.
  std::string Take() {
    std::fflush(file_);
    std::string text(buffer_ + taken_, size_ - taken_);
    taken_ = size_;
    return text;
  }

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  size_t taken_ = 0;
  std::FILE* file_;
};

class ProgressLineTest : public ::testing::Test {
 protected:
  ProgressLine::Clock Clock() {
    return [this] { return now; };
  }
  // A terminal of width columns on the line's stream and on terminal_too, none elsewhere.
  ProgressLine::TerminalWidth Terminal(int width = 80) {
    return [this, width](std::FILE* stream) {
      return stream == stream_.file() || (terminal_too != nullptr && stream == terminal_too) ? width
                                                                                             : 0;
    };
  }
  std::FILE* stream() { return stream_.file(); }
  std::string Take() { return stream_.Take(); }

  int64_t now = 1000;
  std::FILE* terminal_too = nullptr;

 private:
  Captured stream_;
};

TEST_F(ProgressLineTest, DrawsAtOnceThenAtMostEvery100MsTheLatestText) {
  ProgressLine line(stream(), Clock(), Terminal());
  EXPECT_TRUE(line.Due());
  line.Show("one");
  EXPECT_EQ(Take(), Drawn("one"));
  for (const int64_t t : {1001, 1050, 1099}) {
    now = t;
    EXPECT_FALSE(line.Due()) << t;
    line.Show("at " + std::to_string(t));
  }
  EXPECT_EQ(Take(), "") << "nothing within 100 ms of the drawing";
  now = 1100;
  EXPECT_TRUE(line.Due());
  line.Show("two");
  EXPECT_EQ(Take(), Drawn("two"));
  now = 1150;
  line.Show("three");
  now = 1199;
  line.Show("four");
  EXPECT_EQ(Take(), "");
  now = 1260;  // the interval counts from the last drawing, not from the last Show
  line.Show("five");
  EXPECT_EQ(Take(), Drawn("five"));
  line.End();
  EXPECT_EQ(Take(), kErase);
  line.End();
  EXPECT_EQ(Take(), "") << "nothing shown, nothing to erase";
}

TEST_F(ProgressLineTest, ErasedAtTheEndAlsoByItsDestructorAndCutToTheWidth) {
  {
    ProgressLine line(stream(), Clock(), Terminal(10));
    line.Show("0123456789abc");
    EXPECT_EQ(Take(), Drawn("012345678")) << "one column short of the width: it never wraps";
    now += 100;
    line.Show("µs µs µs µs");  // UTF-8: a character of two bytes is one column
    EXPECT_EQ(Take(), Drawn("µs µs µs "));
  }
  EXPECT_EQ(Take(), kErase) << "the destructor erases what is shown";
  {
    ProgressLine line(stream(), Clock(), Terminal());
    line.Show("shown");
    line.End();
    EXPECT_EQ(Take(), Drawn("shown") + kErase);
  }
  EXPECT_EQ(Take(), "") << "an ended line is not erased twice";
}

TEST_F(ProgressLineTest, StepsAsideForTextOnItsTerminalAndComesBackInTime) {
  Captured file, other_terminal;
  terminal_too = other_terminal.file();
  ProgressLine line(stream(), Clock(), Terminal());
  EXPECT_FALSE(line.SetAside(stream())) << "nothing shown yet";
  line.Show("busy");
  EXPECT_EQ(Take(), Drawn("busy"));
  EXPECT_FALSE(line.SetAside(file.file())) << "text to a file does not touch the terminal";
  EXPECT_EQ(Take(), "");

  for (std::FILE* target : {stream(), other_terminal.file()}) {
    now += 100;
    line.Show("busy");
    Take();
    now += 50;
    EXPECT_TRUE(line.SetAside(target));
    EXPECT_EQ(Take(), kErase);
    line.Restore();
    EXPECT_EQ(Take(), "") << "not drawn again within 100 ms of its drawing";
    now += 50;
    line.Show("later");
    EXPECT_EQ(Take(), Drawn("later")) << "the next Show in time draws it again";
    now += 100;
    EXPECT_TRUE(line.SetAside(target));
    line.Restore();
    EXPECT_EQ(Take(), kErase + Drawn("later")) << "drawn again at once when in time";
  }
  line.End();
  Take();
  EXPECT_FALSE(line.SetAside(stream()));
  line.Restore();
  EXPECT_EQ(Take(), "") << "an ended line is not drawn again";
}

TEST_F(ProgressLineTest, WritesNothingOffATerminalOrSilenced) {
  {
    ProgressLine line(stream(), Clock(), [](std::FILE*) { return 0; });
    EXPECT_FALSE(line.Due());
    line.Show("text");
    EXPECT_FALSE(line.SetAside(stream()));
    line.Restore();
    line.End();
  }
  EXPECT_EQ(Take(), "");
  {
    ProgressLine line(stream(), Clock(), Terminal());
    line.Show("before");
    EXPECT_EQ(Take(), Drawn("before"));
    line.Silence();
    EXPECT_EQ(Take(), kErase);
    now += 1000;
    EXPECT_FALSE(line.Due());
    line.Show("after");
    line.End();
  }
  EXPECT_EQ(Take(), "");
}

TEST(ProgressTextTest, SweepRowsRateAndTimeLeft) {
  EXPECT_EQ(SweepProgressText(0, 1000, 0), "[                    ] 0/1000 rows");
  EXPECT_EQ(SweepProgressText(1, 1000, 0), "[                    ] 1/1000 rows");
  EXPECT_EQ(SweepProgressText(250, 1000, 5000),
            "[#####               ] 250/1000 rows, 50.0 rows/s, 0:15 left");
  EXPECT_EQ(SweepProgressText(999, 1000, 999),
            "[################### ] 999/1000 rows, 1000 rows/s, 0:01 left")
      << "the time left rounded up";
  EXPECT_EQ(SweepProgressText(1000, 1000, 2000),
            "[####################] 1000/1000 rows, 500 rows/s, 0:00 left");
  EXPECT_EQ(SweepProgressText(1, 10000, 1000),
            "[                    ] 1/10000 rows, 1.00 rows/s, 2:46:39 left");
  EXPECT_EQ(SweepProgressText(3, 7, 4000),
            "[########            ] 3/7 rows, 0.75 rows/s, 0:06 left");
}

TEST(ProgressTextTest, SearchAndFitAsTheWindowsTitleWithTheBestVc2) {
  EXPECT_EQ(SearchProgressText(12345, 67, std::nullopt), "optimizing: 12345 tries, 67 accepted");
  EXPECT_EQ(SearchProgressText(12345, 67, -15678.9012L),
            "optimizing: 12345 tries, 67 accepted, best VC2 -15.6789012 kV");
  EXPECT_EQ(SearchProgressText(1, 0, 2.5e-6L),
            "optimizing: 1 tries, 0 accepted, best VC2 2.50000000 µV");
  EXPECT_EQ(FitProgressText(1, 0.00123456789L, "A"), "fitting: 1 iteration, RMS 1.23456789 mA");
  EXPECT_EQ(FitProgressText(12, 3.5L, "V"), "fitting: 12 iterations, RMS 3.50000000 V");
}

// The batch platform with its progress line on a terminal of the test's: the optimiser's and the
// fit's progress, log lines and error messages set it aside, the end erases it.
TEST_F(ProgressLineTest, TheBatchPlatformShowsTheProgressAndSetsItAsideForItsText) {
  BatchPlatform platform(DefaultFieldTexts(), stream(), stream(), Clock(), Terminal());
  platform.ShowSearchBest(-1234.5L);
  platform.ShowSearchProgress(10, 2);
  EXPECT_EQ(Take(), Drawn("optimizing: 10 tries, 2 accepted, best VC2 -1.23450000 kV"));
  platform.AppendLog("line one\r\nline two");
  EXPECT_EQ(Take(), std::string(kErase) + "line one\nline two\n");
  now += 100;
  platform.ShowSearchProgress(20, 3);
  EXPECT_EQ(Take(), Drawn("optimizing: 20 tries, 3 accepted, best VC2 -1.23450000 kV"));
  now += 100;
  platform.ReportError("trouble");
  EXPECT_EQ(Take(), kErase + std::string("quibrex-batch: trouble\n") +
                        Drawn("optimizing: 20 tries, 3 accepted, best VC2 -1.23450000 kV"));
  platform.EndSearchProgress();
  EXPECT_EQ(Take(), kErase);
  platform.AppendLog("after");
  EXPECT_EQ(Take(), "after\n") << "no line shown, none erased";

  now += 100;
  platform.ShowFitProgress(4, 0.25L);
  EXPECT_EQ(Take(), Drawn("fitting: 4 iterations, RMS 250.000000 mV")) << "no trace: volts";
  platform.EndSearchProgress();
  EXPECT_EQ(Take(), kErase);
  now += 100;
  platform.ShowSearchProgress(5, 0);
  EXPECT_EQ(Take(), Drawn("optimizing: 5 tries, 0 accepted")) << "a new search, no best yet";
  platform.Progress().Silence();
  EXPECT_EQ(Take(), kErase);
}

}  // namespace
}  // namespace quibrex::testing
