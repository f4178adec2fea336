// The driven coil's settings in the batch program: NAME=VALUE arguments and design-file lines
// (after the spark gap's, saved only away from the defaults, read back to the same file),
// refusals with exit status 2, a drive beside a spark gap refused, and BusVoltage, OnTime,
// LeadTime and CurrentLimit as swept values, on every thread of a sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/drive_fields.h"
#include "app/fields.h"
#include "app/platform.h"
#include "batch/batch_platform.h"
#include "batch/sweep.h"
#include "batch_support.h"
#include "results/plot.h"

namespace quibrex::testing {
namespace {

std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// The lines after the header's two and the seventeen fields.
std::vector<std::string> SettingLines(const std::string& file) {
  const std::vector<std::string> lines = Lines(file);
  return std::vector<std::string>(lines.begin() + std::min<size_t>(lines.size(), 2 + 17),
                                  lines.end());
}

// Each setting saved as typed, in the settings' order after the gap's lines, whatever the order
// of the arguments; the file read back saves the same bytes, and the settings at their defaults
// save no line.
TEST(DriveSettingsBatch, SettingsAreSavedAfterTheGapsLinesAndReadBack) {
  ScratchFolder folder;
  const BatchResult beside_gap =
      RunInProcess({"limitmode=Skip", " CurrentLimit = 0.4k", "BusVoltage=325 V", "ArcVoltage=50",
                    "--save", "gap.txt"});
  ASSERT_EQ(beside_gap.status, 0) << beside_gap.err;
  EXPECT_EQ(SettingLines(FileBytes("gap.txt")),
            (std::vector<std::string>{"ArcVoltage=50", "BusVoltage=325 V", "CurrentLimit=0.4k",
                                      "LimitMode=Skip"}));

  const BatchResult driven =
      RunInProcess({"OnTime=100u", "Drive=half", "LeadTime=200 ns", "BusVoltage=0.4k",
                    "CurrentLimit=350", "LimitMode=skip", "--save", "driven.txt"});
  ASSERT_EQ(driven.status, 0) << driven.err;
  const std::string saved = FileBytes("driven.txt");
  EXPECT_EQ(SettingLines(saved),
            (std::vector<std::string>{"Drive=half", "BusVoltage=0.4k", "OnTime=100u",
                                      "LeadTime=200 ns", "CurrentLimit=350", "LimitMode=skip"}));
  const BatchResult again = RunInProcess({"--file", "driven.txt", "--save", "again.txt"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(FileBytes("again.txt"), saved);
  // The file read back runs the same driven coil.
  EXPECT_EQ(again.out, driven.out);
  EXPECT_NE(again.out.find("\nDrive:\nBurst: "), std::string::npos) << again.out;

  const BatchResult plain =
      RunInProcess({"--file", "driven.txt", "Drive=none", "BusVoltage=0", "OnTime=0 s",
                    "LeadTime=", "CurrentLimit=NONE", "LimitMode=stop", "--save", "plain.txt"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(Lines(FileBytes("plain.txt")).size(), 2u + 17);
}

// Each wrong value, as an argument, a design file's line or a sweep, stops the run with status
// 2 and a message naming what is wrong.
TEST(DriveSettingsBatch, WrongValuesAreRefusedWithStatusTwo) {
  ScratchFolder folder;
  std::ofstream("bad.txt") << "C1=1n\nLimitMode=pause\n";
  std::ofstream("driven.txt") << "Drive=full\nBusVoltage=325\n";
  std::ofstream("gap.txt") << "Quench=notch 1\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"BusVoltage=-5"},
       "\"-5\" is not a valid value for BusVoltage: write 0 or more volts, e.g. 325."},
      {{"OnTime=1e4933"},
       "\"1e4933\" is not a valid value for OnTime: write 0 or more seconds, e.g. 100u."},
      {{"LeadTime=nan"}, "\"nan\" is not a valid value for LeadTime"},
      {{"CurrentLimit=0"}, "\"0\" is not a valid value for CurrentLimit: write none or a current"},
      {{"Drive=quarter"}, "\"quarter\" is not a valid value for Drive: write none, full"},
      {{"--file", "bad.txt"},
       "bad.txt:2: \"pause\" is not a valid value for LimitMode: write stop or skip."},
      {{"Drive=full", "ArcVoltage=50"},
       "Drive and ArcVoltage cannot both be set: a driven coil has no spark gap."},
      {{"--file", "driven.txt", "--file", "gap.txt"},
       "Drive and Quench cannot both be set: a driven coil has no spark gap."},
      {{"--file", "driven.txt", "--sweep", "ArcVoltage=0:50:3"},
       "--sweep ArcVoltage=0:50:3: Drive and ArcVoltage cannot both be set"},
      {{"Drive=half", "--sweep-log", "Quench=1u:10u:3"},
       "--sweep-log Quench=1u:10u:3: Drive and Quench cannot both be set"},
      {{"--sweep", "Drive=0:1:2"}, "--sweep Drive=0:1:2: Drive cannot be swept"},
      {{"--sweep", "LimitMode=0:1:2"}, "--sweep LimitMode=0:1:2: LimitMode cannot be swept"},
      {{"--sweep", "CurrentLimit=0:400:3"},
       "--sweep CurrentLimit=0:400:3: CurrentLimit must be above 0"},
      {{"--sweep", "BusVoltage=-1:1:3"}, "--sweep BusVoltage=-1:1:3: BusVoltage cannot be below 0"},
      {{"--sweep", "OnTime=1 V:2 V:2"}, "OnTime"},
      // A quarter of 2 pi sqrt(6.3 uH 68 nF) is 1.02812 us.
      {{"C1=68n", "L1=6.3u", "Drive=half", "BusVoltage=325", "LeadTime=1.1u"},
       "LeadTime must be below a quarter of the primary's period, 1.02812 us"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const BatchResult run = RunInProcess(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // A later setting takes a drive's file back to none, and the gap may stand.
  const BatchResult taken_back =
      RunInProcess({"--file", "driven.txt", "--file", "gap.txt", "Drive=none"});
  EXPECT_EQ(taken_back.status, 0) << taken_back.err;
}

// Each numeric setting is an axis: its name heads the column, which holds the value in V, s or
// A, on a linear or a logarithmic scale; a grid of two settings, or of a setting and a field,
// is allowed.
TEST(DriveSettingsBatch, TheNumericSettingsAreSwept) {
  struct Case {
    std::vector<std::string> arguments;
    std::string header;
    std::vector<std::string> values;  // each row's first columns
  };
  const Case cases[] = {
      {{"Drive=full", "--sweep", "BusVoltage=0.2k:0.4k:3"}, "BusVoltage", {"200", "300", "400"}},
      {{"--sweep", "OnTime=100u:300u:3"}, "OnTime", {"0.0001", "0.0002", "0.0003"}},
      {{"--sweep", "LeadTime=0:200n:2"}, "LeadTime", {"0", "2e-07"}},
      {{"--sweep-log", "CurrentLimit=1:100:3"}, "CurrentLimit", {"1", "10", "100"}},
      {{"--sweep", "BusVoltage=100:200:2", "--sweep", "OnTime=1u:2u:2"},
       "BusVoltage,OnTime",
       {"100,1e-06", "100,2e-06", "200,1e-06", "200,2e-06"}},
      {{"--sweep", "ArcVoltage=0:50:2", "--sweep", "Vc10=1:2:2"},
       "ArcVoltage,Vc10",
       {"0,1", "0,2", "50,1", "50,2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const BatchResult run = RunInProcess(With(c.arguments, {"--threads", "2"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), c.values.size() + 1);
    EXPECT_EQ(lines[0].rfind(c.header + ",t_peak_s,", 0), 0u) << lines[0];
    for (size_t k = 0; k < c.values.size(); ++k)
      EXPECT_EQ(lines[k + 1].rfind(c.values[k] + ",", 0), 0u) << lines[k + 1];
  }
}

// --help names every setting of the gap and the drive, and says a drive beside a gap is
// refused.
// A driven coil's sweep rows carry the burst's columns after the report's, each row's figures
// those --json gives for its values alone; the limit's time nan where it is not reached.
TEST(DriveSettingsBatch, ASweepOfADrivenCoilCarriesTheBurstsColumns) {
  const std::vector<std::string> coil = {
      "C1=68n",         "L1=6.3u",    "R1=0.05",         "C2=14.4p", "L2=30m",
      "R2=40",          "k12=0.2",    "Vc10=0",          "Tmax=80u", "Drive=half",
      "BusVoltage=325", "OnTime=60u", "CurrentLimit=400"};
  const BatchResult run = RunInProcess(With(coil, {"--sweep", "LeadTime=0:200n:3"}));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> rows = Lines(run.out);
  ASSERT_EQ(rows.size(), 4u);
  const std::string tail =
      ",half_cycles,burst_end_s,peak_il1_A,limit_time_s,peak_vc2_V,mean_frequency_Hz,pole";
  ASSERT_GE(rows[0].size(), tail.size());
  EXPECT_EQ(rows[0].substr(rows[0].size() - tail.size()), tail);
  for (size_t k = 1; k < rows.size(); ++k) {
    std::vector<std::string> columns;
    std::stringstream row(rows[k]);
    for (std::string column; std::getline(row, column, ',');) columns.push_back(column);
    ASSERT_EQ(columns.size(), 1u + 11 + 7) << rows[k];
    const BatchResult alone = RunInProcess(With(coil, {"LeadTime=" + columns[0], "--json"}));
    ASSERT_EQ(alone.status, 0) << alone.err;
    const nlohmann::json drive = nlohmann::json::parse(alone.out).at("drive");
    EXPECT_EQ(std::stoi(columns[12]), drive.at("half_cycles").get<int>());
    EXPECT_DOUBLE_EQ(std::stod(columns[14]), drive.at("peak_il1").get<double>());
    EXPECT_DOUBLE_EQ(std::stod(columns[16]), drive.at("peak_vc2").get<double>());
    if (drive.at("limit_time").is_null()) {
      EXPECT_EQ(columns[15], "nan");
    } else {
      EXPECT_DOUBLE_EQ(std::stod(columns[15]), drive.at("limit_time").get<double>());
    }
    EXPECT_EQ(columns[18], drive.at("pole").get<std::string>());
  }
  // Without a drive the rows keep the report's columns alone.
  const BatchResult plain = RunInProcess({"--sweep", "k12=0.2:0.3:2"});
  EXPECT_EQ(Lines(plain.out)[0].find("half_cycles"), std::string::npos);
}

// --half-cycles writes the burst one row a half-cycle, its ends and peaks those of --json's
// switch_times and peaks; without a drive it is a usage error.
TEST(DriveSettingsBatch, TheHalfCyclesFileHoldsTheBurst) {
  ScratchFolder folder;
  const std::vector<std::string> coil = {
      "C1=68n",         "L1=6.3u",    "R1=0.05",          "C2=14.4p",     "L2=30m",
      "R2=40",          "k12=0.2",    "Vc10=0",           "Tmax=200u",    "Drive=half",
      "BusVoltage=325", "OnTime=80u", "CurrentLimit=400", "LeadTime=100n"};
  const BatchResult run = RunInProcess(With(coil, {"--half-cycles", "burst.csv", "--json"}));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json drive = nlohmann::json::parse(run.out).at("drive");
  const std::vector<std::string> rows = Lines(FileBytes("burst.csv"));
  ASSERT_EQ(rows.size(), 1 + drive.at("half_cycles").get<size_t>());
  EXPECT_EQ(rows[0], "index,start_s,end_s,drive_V,peak_il1_A,peak_time_s,switch_current_A");
  double start = 0;
  for (size_t k = 1; k < rows.size(); ++k) {
    std::vector<std::string> c;
    std::stringstream row(rows[k]);
    for (std::string column; std::getline(row, column, ',');) c.push_back(column);
    ASSERT_EQ(c.size(), 7u) << rows[k];
    EXPECT_EQ(std::stoul(c[0]), k);
    EXPECT_DOUBLE_EQ(std::stod(c[1]), start);
    EXPECT_DOUBLE_EQ(std::stod(c[2]), drive.at("switch_times")[k - 1].get<double>());
    EXPECT_EQ(std::abs(std::stod(c[3])), 162.5);
    EXPECT_DOUBLE_EQ(std::stod(c[4]), drive.at("peaks")[k - 1].get<double>());
    EXPECT_DOUBLE_EQ(std::stod(c[6]), drive.at("switch_currents")[k - 1].get<double>());
    EXPECT_NE(std::stod(c[6]), 0) << "a lead switches before the zero";
    start = std::stod(c[2]);
  }
  const BatchResult plain = RunInProcess({"--half-cycles", "plain.csv"});
  EXPECT_EQ(plain.status, 2);
  EXPECT_EQ(plain.err,
            "quibrex-batch: --half-cycles belongs to a driven coil: set Drive to full or half\n");
}

TEST(DriveSettingsBatch, TheHelpNamesTheSettings) {
  const BatchResult help = RunInProcess({"--help"});
  ASSERT_EQ(help.status, 0);
  for (const char* name : {"ArcVoltage", "Quench", "Drive", "BusVoltage", "OnTime", "LeadTime",
                           "CurrentLimit", "LimitMode"})
    EXPECT_NE(help.out.find(name), std::string::npos) << name;
  EXPECT_NE(help.out.find("A driven coil has no spark gap"), std::string::npos);
}

// The captured bytes of a stream in memory.
class MemoryFile {
 public:
  MemoryFile() : file_(open_memstream(&buffer_, &size_)) {}
  ~MemoryFile() {
    std::fclose(file_);
    std::free(buffer_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  std::FILE* get() const { return file_; }
  std::string Text() {
    std::fflush(file_);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  std::FILE* file_;
};

// Each row's thread reads the drive's settings of the sweep's platform: a drive set there beside
// the rows' arc voltage (which the program's own planning refuses before any row) fails every
// row but the one without an arc, on four threads as on one.
TEST(DriveSettingsBatch, EverySweepThreadReadsTheDrivesSettings) {
  const SweepAxis axis{Edit::Evc1, 0, 70, 8, false, true};
  for (const int32_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    MemoryFile out, log;
    BatchPlatform platform(DefaultFieldTexts(), log.get(), log.get());
    platform.SetDriveText(DriveField::kDrive, "full");
    SetPlatform(&platform);
    ResumeRepaints();
    const int64_t failed = RunSweep({axis}, Shard{}, threads, platform, out.get());
    SetPlatform(nullptr);
    EXPECT_EQ(failed, 7);
    const std::vector<std::string> rows = Lines(out.Text());
    ASSERT_EQ(rows.size(), 9u);
    // The row that runs: the axis and the report's eleven columns all numbers (of the drive's
    // after them, the limit's time is nan: there is none).
    std::vector<std::string> columns;
    std::stringstream row(rows[1]);
    for (std::string column; std::getline(row, column, ',');) columns.push_back(column);
    ASSERT_GE(columns.size(), 12u) << rows[1];
    for (size_t c = 0; c < 12; ++c) EXPECT_NE(columns[c], "nan") << rows[1];
    for (size_t k = 2; k < rows.size(); ++k)
      EXPECT_NE(rows[k].find(",nan,"), std::string::npos) << rows[k];
    const std::string errors = log.Text();
    EXPECT_NE(errors.find("ArcVoltage=10: Drive and ArcVoltage cannot both be set: a driven "
                          "coil has no spark gap."),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("ArcVoltage=70: Drive and ArcVoltage"), std::string::npos) << errors;
  }
}

}  // namespace
}  // namespace quibrex::testing
