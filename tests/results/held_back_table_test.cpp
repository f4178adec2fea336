// Save table with a writer that holds bytes back: a write the system refuses is still the
// failure reported when the table would fault only later, as it was when every value went to
// the system at once; the earlier table stays and the closing line is not logged.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/command.h"
#include "results/table.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

class HeldBackTableTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    previous_ = std::filesystem::current_path();
    char pattern[] = "/tmp/quibrex_held_table_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    std::ofstream earlier("riruded.ero", std::ios::binary);
    earlier << "earlier table";
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
    HeadlessTest::TearDown();
  }
  static std::string TableBytes() {
    std::ifstream in("riruded.ero", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static int Files() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++n;
    return n;
  }
  // Save table in a child whose files may not grow beyond `limit` bytes: 0 when the command
  // failed with one error, one of `errors`, and did not log the closing line.
  int SaveInChild(rlim_t limit, const std::vector<std::string>& errors) {
    const pid_t pid = fork();
    if (pid == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit r{limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(90);
      if (RunCommand(&Button1Click)) _exit(1);
      if (platform.errors.size() != 1) _exit(2);
      if (std::find(errors.begin(), errors.end(), platform.errors[0]) == errors.end()) _exit(4);
      if (platform.log.back() == "Table written in file riruded.ero") _exit(3);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::path previous_;
  std::string dir_;
};

TEST_F(HeldBackTableTest, AWriteRefusedBeforeAnArithmeticFaultIsTheFailureReported) {
  // Negative damping: the first line, at t = 0, is finite, the exponentials overflow later.
  // The size limit refuses the first line's fourth value, before any overflow.
  Set(Edit::Er1, "-1000");
  Set(Edit::Etmin, "0");
  Set(Edit::Etmax, "1");
  Set(Edit::Epts, "10");
  EXPECT_EQ(SaveInChild(100, {"I/O error 27."}), 0);
  EXPECT_EQ(TableBytes(), "earlier table");
  EXPECT_EQ(Files(), 1) << "nothing of the new table is left";
  // Without the limit the arithmetic fault is the failure.
  EXPECT_EQ(
      SaveInChild(RLIM_INFINITY, {"Floating point overflow.", "Invalid floating point operation."}),
      0);
  EXPECT_EQ(TableBytes(), "earlier table");
}

TEST_F(HeldBackTableTest, AWriteRefusedAtTheEndIsReported) {
  // The defaults' 24 419 bytes, held back until Close, beyond a limit of 20 000.
  EXPECT_EQ(SaveInChild(20000, {"I/O error 27."}), 0);
  EXPECT_EQ(TableBytes(), "earlier table");
  EXPECT_EQ(Files(), 1);
}

TEST_F(HeldBackTableTest, ALargeTableCrossesManyBlocksIntact) {
  // 10 000 points, 1.22 MB: the file holds exactly the bytes the command gave the writer.
  struct Recorder final : TextFile {
    int Rewrite(const std::string&) override { return 0; }
    int Write(std::string_view bytes) override {
      text += bytes;
      return 0;
    }
    int Close() override { return 0; }
    void Discard() override {}
    std::string text;
  } recorder;
  Set(Edit::Epts, "10000");
  platform.file = &recorder;
  ASSERT_TRUE(RunCommand(&Button1Click));
  platform.file = nullptr;
  ASSERT_TRUE(RunCommand(&Button1Click));
  EXPECT_EQ(TableBytes().size(), 19u + 122u * 10000);
  EXPECT_TRUE(TableBytes() == recorder.text);
}

}  // namespace
}  // namespace quibrex
