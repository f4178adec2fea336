// The table file: its bytes, its replacement, and every file failure ending the command with
// the system's message, without the closing log line and with the previous table kept, also
// on a full disk.
#include "results/table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "app/command.h"
#include "app/controls.h"
#include "app/headless_platform.h"
#include "app/parameters.h"
#include "app/text_file.h"
#include "results/plot.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

const char kClosing[] = "Table written in file riruded.ero";

// Each test runs in a fresh temporary directory, the process's current directory.
class TableTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
    char pattern[] = "/tmp/quibrex_table_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(previous_), 0);
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(dir_);
    HeadlessTest::TearDown();
  }
  static std::string FileBytes() {
    std::ifstream in("riruded.ero", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The file's lines, split at CR LF; the text after the last CR LF is the last element.
  static std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t pos; (pos = bytes.find("\r\n", start)) != std::string::npos; start = pos + 2)
      lines.push_back(bytes.substr(start, pos - start));
    lines.push_back(bytes.substr(start));
    return lines;
  }
  bool LogHasClosingLine() const {
    const std::vector<std::string> lines = platform.NewLogLines();
    return std::find(lines.begin(), lines.end(), kClosing) != lines.end();
  }

 private:
  char previous_[4096];
  std::string dir_;
};

// Checks the shape of one data line (23-character fields, each followed by a blank) and
// returns its five values.
std::vector<long double> Fields(const std::string& line) {
  std::vector<long double> values;
  EXPECT_EQ(line.size(), 120u) << line;
  if (line.size() != 120u) return values;
  for (int k = 0; k < 5; ++k) {
    const std::string field = line.substr(24 * k, 23);
    EXPECT_EQ(line[24 * k + 23], ' ');
    EXPECT_TRUE(field[0] == ' ' || field[0] == '-') << field;
    EXPECT_EQ(field[2], '.');
    EXPECT_EQ(field[17], 'E');
    EXPECT_TRUE(field[18] == '+' || field[18] == '-') << field;
    values.push_back(std::strtold(field.c_str(), nullptr));
  }
  return values;
}

TEST_F(TableTest, TwoPointsGiveHeaderAndTheTwoWindowEnds) {
  Set(Edit::Epts, "2");
  ASSERT_TRUE(RunCommand(&Button1Click));
  const std::string bytes = FileBytes();
  ASSERT_EQ(bytes.size(), 19u + 2 * 122u);
  const std::vector<std::string> lines = Lines(bytes);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "t vc1 vc2 il1 il2");
  EXPECT_EQ(lines[3], "") << "nothing after the last line end";
  // t = 0 and VC1(0) = Vc10 = 1 exactly to 15 digits; the other states start at zero.
  EXPECT_EQ(lines[1].substr(0, 48), " 0.00000000000000E+0000  1.00000000000000E+0000 ");
  EXPECT_EQ(lines[2].substr(0, 24), " 8.00000000000000E-0006 ");
  const std::vector<long double> first = Fields(lines[1]);
  ASSERT_EQ(first.size(), 5u);
  for (int k = 2; k <= 4; ++k) EXPECT_NEAR(static_cast<double>(first[k]), 0.0, 1e-15);
  // At 8 us, against the lossless closed form (see the plot tests); currents times RFactor.
  const long double t = 8e-6L, wa = 1e6L / sqrtl(1.6L), wb = 1e6L / sqrtl(0.4L);
  const long double expected[] = {t, (cosl(wa * t) + cosl(wb * t)) / 2,
                                  5 * (cosl(wa * t) - cosl(wb * t)),
                                  1000 * 0.5e-9L * (wa * sinl(wa * t) + wb * sinl(wb * t)),
                                  1000 * 0.5e-10L * (wa * sinl(wa * t) - wb * sinl(wb * t))};
  const std::vector<long double> last = Fields(lines[2]);
  ASSERT_EQ(last.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(static_cast<double>(last[k]), static_cast<double>(expected[k]),
                1e-13 * std::max(1.0L, fabsl(expected[k])));
  }
}

TEST_F(TableTest, DefaultsGive201LinesAnd24419Bytes) {
  ASSERT_TRUE(RunCommand(&Button1Click));
  const std::string bytes = FileBytes();
  EXPECT_EQ(bytes.size(), 24419u);
  std::vector<std::string> lines = Lines(bytes);
  ASSERT_EQ(lines.size(), 202u);
  EXPECT_EQ(lines.back(), "");
  lines.pop_back();
  EXPECT_EQ(lines.size(), 201u);
  EXPECT_EQ(lines[1].substr(0, 24), " 0.00000000000000E+0000 ");
  // The times are the plot's: accumulated steps of 8e-6/199.
  long double t = 0;
  for (size_t n = 1; n < lines.size(); ++n) {
    SCOPED_TRACE(n);
    const std::vector<long double> v = Fields(lines[n]);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_NEAR(static_cast<double>(v[0]), static_cast<double>(t), 1e-20);
    t += 8e-6L / 199;
  }
}

TEST_F(TableTest, ListsTheExpansionLogsTheClosingLineAndDrawsNothing) {
  ClearPlot = false;
  ASSERT_TRUE(RunCommand(&Button1Click));
  const std::vector<std::string> log = platform.NewLogLines();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front(), "");
  EXPECT_EQ(log[1], "Output VC1:");
  EXPECT_EQ(log.back(), kClosing);
  EXPECT_TRUE(platform.canvas.calls.empty());
  EXPECT_TRUE(ListTerms);
  EXPECT_FALSE(ClearPlot) << "left as it was";
}

TEST_F(TableTest, PointsReducedStandsAboveTheSeparator) {
  Set(Edit::Epts, "20000");
  ASSERT_TRUE(RunCommand(&Button1Click));
  const std::vector<std::string> log = platform.NewLogLines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "Points reduced to 10000");
  EXPECT_EQ(log[1], "");
  EXPECT_EQ(FileBytes().size(), 19u + 122u * 10000);
}

TEST_F(TableTest, ASecondSaveReplacesTheFile) {
  {
    std::ofstream old("riruded.ero", std::ios::binary);
    old << std::string(100000, 'x');
  }
  ASSERT_TRUE(RunCommand(&Button1Click));
  ASSERT_TRUE(RunCommand(&Button1Click));
  const std::string bytes = FileBytes();
  EXPECT_EQ(bytes.size(), 24419u);
  EXPECT_EQ(bytes.find('x'), std::string::npos);
}

TEST_F(TableTest, NegativeValuesKeepTheColumnsAligned) {
  Set(Edit::Evc1, "-1");
  Set(Edit::Etmin, "8e-6");
  Set(Edit::Etmax, "0");
  ASSERT_TRUE(RunCommand(&Button1Click));
  std::vector<std::string> lines = Lines(FileBytes());
  ASSERT_EQ(lines.size(), 202u);
  EXPECT_EQ(lines[1].substr(0, 24), " 8.00000000000000E-0006 ")
      << "TMax < TMin: the times run downwards";
  // The last time is TMax up to the rounding of 199 additions; VC1 there is Vc10.
  EXPECT_EQ(lines[200].substr(24, 24), "-1.00000000000000E+0000 ");
  bool some_negative = false;
  for (size_t n = 1; n <= 200; ++n) {
    const std::vector<long double> v = Fields(lines[n]);
    for (long double x : v) some_negative |= x < 0;
  }
  EXPECT_TRUE(some_negative);
}

// A text file that fails one chosen operation with a chosen code and records the rest.
class FailingFile final : public TextFile {
 public:
  FailingFile(int fail_at, int code) : fail_at_(fail_at), code_(code) {}
  int Rewrite(const std::string& name) override {
    name_ = name;
    return Next();
  }
  int Write(std::string_view bytes) override {
    const int result = Next();
    if (result == 0) written += bytes;
    ++writes;
    return result;
  }
  int Close() override {
    ++closes;
    return Next();
  }
  // Counted as a close too: it is the one that ends a file after a failure.
  void Discard() override {
    ++closes;
    ++discards;
    Next();
  }
  std::string written;
  int writes = 0;
  int closes = 0;
  int discards = 0;
  int operations = 0;
  std::string name_;

 private:
  int Next() { return ++operations == fail_at_ ? code_ : 0; }
  int fail_at_;
  int code_;
};

TEST_F(TableTest, EachFileErrorEndsTheCommandWithTheSystemsMessage) {
  const struct {
    int code;
    const char* message;
  } codes[] = {{2, "File not found."},     {3, "Invalid filename."}, {4, "Too many open files."},
               {5, "File access denied."}, {32, "I/O error 32."},    {28, "I/O error 28."}};
  Set(Edit::Epts, "2");
  // Operations of a two-point table: 1 open, 2 header, 3 line end, 4-9 first line,
  // 10-15 second line, 16 close.
  for (const auto& c : codes) {
    for (int fail_at : {1, 2, 3, 4, 6, 9, 10, 15, 16}) {
      SCOPED_TRACE(testing::Message() << c.message << " at operation " << fail_at);
      FailingFile file(fail_at, c.code);
      platform.file = &file;
      platform.errors.clear();
      const size_t log_before = platform.log.size();
      EXPECT_FALSE(RunCommand(&Button1Click));
      EXPECT_EQ(platform.errors, std::vector<std::string>{c.message});
      EXPECT_EQ(file.operations, fail_at + (fail_at > 1 && fail_at < 16 ? 1 : 0))
          << "nothing more is written after the failure; an open file is closed";
      EXPECT_EQ(file.writes, fail_at == 1 ? 0 : std::min(fail_at, 16) - 1 - (fail_at == 16));
      EXPECT_EQ(file.closes, fail_at == 1 ? 0 : 1);
      EXPECT_EQ(file.name_, "riruded.ero");
      ASSERT_GT(platform.log.size(), log_before);
      EXPECT_NE(platform.log.back(), kClosing);
      platform.file = nullptr;
    }
  }
}

TEST_F(TableTest, WrittenBytesStayWhenAWriteFails) {
  Set(Edit::Epts, "2");
  FailingFile file(5, 5);  // the second value of the first line
  platform.file = &file;
  EXPECT_FALSE(RunCommand(&Button1Click));
  EXPECT_EQ(file.written, "t vc1 vc2 il1 il2\r\n 0.00000000000000E+0000 ");
  platform.file = nullptr;
}

TEST_F(TableTest, ADirectoryOfThatNameIsAccessDeniedEvenForRoot) {
  ASSERT_EQ(mkdir("riruded.ero", 0755), 0);
  EXPECT_FALSE(RunCommand(&Button1Click));
  EXPECT_EQ(platform.errors, std::vector<std::string>{"File access denied."});
  EXPECT_FALSE(LogHasClosingLine());
  EXPECT_TRUE(std::filesystem::is_directory("riruded.ero"));
}

TEST_F(TableTest, AReadOnlyFileIsAccessDenied) {
  {
    std::ofstream old("riruded.ero");
    old << "kept";
  }
  ASSERT_EQ(chmod("riruded.ero", 0444), 0);
  if (geteuid() == 0) GTEST_SKIP() << "root may write a read-only file";
  EXPECT_FALSE(RunCommand(&Button1Click));
  EXPECT_EQ(platform.errors, std::vector<std::string>{"File access denied."});
  EXPECT_EQ(FileBytes(), "kept");
  EXPECT_FALSE(LogHasClosingLine());
}

TEST_F(TableTest, ArithmeticFaultWhileWritingClosesTheFile) {
  // Negative damping makes the exponentials grow until they overflow; the writer has the
  // lines written before, and the file is dropped (see the test with the real file below).
  Set(Edit::Er1, "-1000");
  Set(Edit::Etmin, "0");
  Set(Edit::Etmax, "1");
  Set(Edit::Epts, "10");
  FailingFile file(0, 0);
  platform.file = &file;
  EXPECT_FALSE(RunCommand(&Button1Click));
  ASSERT_EQ(platform.errors.size(), 1u);
  EXPECT_TRUE(platform.errors[0] == "Floating point overflow." ||
              platform.errors[0] == "Invalid floating point operation.")
      << platform.errors[0];
  EXPECT_EQ(file.closes, 1);
  EXPECT_GE(file.writes, 2 + 6) << "the first line, at t = 0, is finite";
  EXPECT_EQ(file.written.rfind("t vc1 vc2 il1 il2\r\n", 0), 0u);
  EXPECT_FALSE(LogHasClosingLine());
  platform.file = nullptr;
}

// The names in the current directory, sorted.
std::vector<std::string> FolderNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const char* name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
}

// The bytes that a save hands to its writer, recorded by a file that fails nothing.
std::string BytesHandedToTheWriter(HeadlessPlatform& platform) {
  FailingFile file(0, 0);
  platform.file = &file;
  EXPECT_TRUE(RunCommand(&Button1Click));
  platform.file = nullptr;
  return file.written;
}

TEST_F(TableTest, AFileThatEndsEarlyIsDiscardedAndAFinishedOneIsNot) {
  Set(Edit::Epts, "2");
  // Operations as above: 1 open, 2-15 writes, 16 close.
  for (int fail_at : {0, 2, 9, 15, 16}) {
    SCOPED_TRACE(testing::Message() << "failing operation " << fail_at);
    FailingFile file(fail_at, 28);
    platform.file = &file;
    EXPECT_EQ(RunCommand(&Button1Click), fail_at == 0);
    EXPECT_EQ(file.discards, fail_at == 0 || fail_at == 16 ? 0 : 1)
        << "a failed Close cleans up by itself";
    platform.file = nullptr;
  }
}

TEST_F(TableTest, ASaveWritesTheExactBytesAndLeavesNoTemporaryFile) {
  Set(Edit::Epts, "37");
  const std::string expected = BytesHandedToTheWriter(platform);
  ASSERT_EQ(expected.size(), 19u + 122u * 37);
  ASSERT_TRUE(RunCommand(&Button1Click));
  EXPECT_EQ(FileBytes(), expected);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"riruded.ero"});
  // A new table gets the permissions of any new file; a replaced one keeps the old ones.
  const mode_t mask = umask(0);
  umask(mask);
  struct stat status;
  ASSERT_EQ(stat("riruded.ero", &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
  ASSERT_EQ(chmod("riruded.ero", 0640), 0);
  WriteFile("riruded.ero", "older");
  ASSERT_TRUE(RunCommand(&Button1Click));
  EXPECT_EQ(FileBytes(), expected);
  ASSERT_EQ(stat("riruded.ero", &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"riruded.ero"});
}

TEST_F(TableTest, AnArithmeticFaultWhileWritingKeepsThePreviousTable) {
  WriteFile("riruded.ero", "the previous table\r\n");
  Set(Edit::Er1, "-1000");
  Set(Edit::Etmin, "0");
  Set(Edit::Etmax, "1");
  Set(Edit::Epts, "10");
  EXPECT_FALSE(RunCommand(&Button1Click));
  ASSERT_EQ(platform.errors.size(), 1u);
  EXPECT_EQ(FileBytes(), "the previous table\r\n");
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"riruded.ero"});
  EXPECT_FALSE(LogHasClosingLine());
}

TEST_F(TableTest, AFailedRenameLeavesWhatHasTheNameAndNoTemporaryFile) {
  PosixTextFile file;
  ASSERT_EQ(file.Rewrite("riruded.ero"), 0);
  ASSERT_EQ(file.Write("t vc1 vc2 il1 il2\r\n"), 0);
  ASSERT_EQ(mkdir("riruded.ero", 0755), 0);  // takes the name while the file is written
  ASSERT_EQ(FolderNames().size(), 2u) << "the file is written beside the name";
  EXPECT_EQ(file.Close(), 5) << "a file cannot replace a folder";
  EXPECT_TRUE(std::filesystem::is_directory("riruded.ero"));
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"riruded.ero"});
}

TEST_F(TableTest, ADiscardedOrAbandonedFileLeavesNothingBehind) {
  WriteFile("riruded.ero", "kept");
  {
    PosixTextFile file;
    ASSERT_EQ(file.Rewrite("riruded.ero"), 0);
    ASSERT_EQ(file.Write("new"), 0);
    file.Discard();
    EXPECT_EQ(file.Write("more"), 9) << "nothing is open after a discard (EBADF)";
    ASSERT_EQ(file.Rewrite("riruded.ero"), 0);
    ASSERT_EQ(file.Write("new"), 0);
  }  // destroyed while open
  EXPECT_EQ(FileBytes(), "kept");
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"riruded.ero"});
}

// Save table on a small file system of its own that fills up: a tmpfs mounted for the test,
// which needs root; elsewhere the tests are skipped.
class FullDiskTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    ASSERT_EQ(mkdir("disk", 0755), 0);
    ASSERT_NE(getcwd(folder_, sizeof folder_), nullptr);
    disk_ = std::string(folder_) + "/disk";
    if (mount("tmpfs", disk_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0) {
      const int error = errno;
      disk_.clear();
      GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(error);
    }
    ASSERT_EQ(chdir(disk_.c_str()), 0);
  }
  void TearDown() override {
    if (!disk_.empty()) {
      EXPECT_EQ(chdir(folder_), 0);
      if (umount(disk_.c_str()) != 0) {
        EXPECT_EQ(umount2(disk_.c_str(), MNT_DETACH), 0);
      }
    }
    TableTest::TearDown();
  }
  // A normal save of the defaults, which fits: the previous table of each test.
  std::string SavePreviousTable() {
    EXPECT_TRUE(RunCommand(&Button1Click));
    EXPECT_TRUE(LogHasClosingLine());
    const std::string bytes = FileBytes();
    EXPECT_EQ(bytes.size(), 24419u);
    platform.log.resize(kInitialLog.size());
    return bytes;
  }
  // Writes a file until the disk refuses more.
  static void FillTheDisk() {
    const int fd = open("filler", O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(close(fd), 0);
    struct statvfs disk;
    ASSERT_EQ(statvfs(".", &disk), 0);
    EXPECT_EQ(disk.f_bavail, 0u);
  }

 private:
  char folder_[4096];
  std::string disk_;
};

TEST_F(FullDiskTest, ADiskThatFillsDuringTheSaveKeepsThePreviousTable) {
  const std::string previous = SavePreviousTable();
  Set(Edit::Epts, "10000");  // 1 220 019 bytes, far beyond the 64 KiB
  EXPECT_FALSE(RunCommand(&Button1Click));
  EXPECT_EQ(platform.errors, std::vector<std::string>{"I/O error 28."}) << "no space left";
  EXPECT_EQ(FileBytes(), previous);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"riruded.ero"});
  EXPECT_FALSE(LogHasClosingLine());
}

TEST_F(FullDiskTest, ADiskFullFromTheStartKeepsThePreviousTable) {
  const std::string previous = SavePreviousTable();
  FillTheDisk();
  const std::vector<std::string> names = FolderNames();
  EXPECT_FALSE(RunCommand(&Button1Click));
  EXPECT_EQ(platform.errors, std::vector<std::string>{"I/O error 28."});
  EXPECT_EQ(FileBytes(), previous);
  EXPECT_EQ(FolderNames(), names);
  EXPECT_FALSE(LogHasClosingLine());
}

TEST_F(FullDiskTest, ASaveThatFitsWritesTheExactBytes) {
  SavePreviousTable();
  Set(Edit::Epts, "300");  // 36 619 bytes beside the previous table's 24 419
  const std::string expected = BytesHandedToTheWriter(platform);
  ASSERT_TRUE(RunCommand(&Button1Click));
  EXPECT_EQ(FileBytes(), expected);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"riruded.ero"});
}

}  // namespace
}  // namespace quibrex
