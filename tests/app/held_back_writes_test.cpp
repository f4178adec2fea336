// The table file's writer holds written bytes back and hands them to the system kFlushAt at a
// time and at Flush and Close: the file gets every byte in order, and a write the system
// refuses (here a file size limit) is reported by the call that makes it, leaving the earlier
// file as it was and nothing of the new one.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/text_file.h"

namespace quibrex {
namespace {

// Each test in a fresh temporary directory, the process's current directory.
class HeldBackWritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    char pattern[] = "/tmp/quibrex_held_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  static std::string Bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Files in the directory besides `name`.
  static int OtherFiles(const std::string& name) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      n += entry.path().filename() != name;
    }
    return n;
  }
  // Size of the one temporary file, -1 when there is none.
  static long TemporarySize(const std::string& name) {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      const std::string entry_name = entry.path().filename().string();
      if (entry_name.starts_with("." + name + ".") && entry_name.ends_with(".tmp")) {
        return static_cast<long>(entry.file_size());
      }
    }
    return -1;
  }

 private:
  std::filesystem::path previous_;
  std::string dir_;
};

TEST_F(HeldBackWritesTest, EveryByteArrivesInOrderAndTheSystemSeesThemInBlocks) {
  PosixTextFile file;
  ASSERT_EQ(file.Rewrite("t"), 0);
  std::string expected;
  std::string piece;
  size_t flushed = 0;  // bytes the system has been given
  int blocks = 0;
  // Pieces of 1 to 300 bytes, each different, past several blocks.
  for (int n = 0; expected.size() < 3 * PosixTextFile::kFlushAt + 1000; ++n) {
    piece.assign(1 + n % 300, static_cast<char>('a' + n % 26));
    ASSERT_EQ(file.Write(piece), 0);
    expected += piece;
    // Nothing reaches the file until kFlushAt bytes are held back; then all of them.
    if (expected.size() - flushed >= PosixTextFile::kFlushAt) {
      flushed = expected.size();
      ++blocks;
    }
    ASSERT_EQ(TemporarySize("t"), static_cast<long>(flushed)) << "after " << expected.size();
  }
  EXPECT_EQ(blocks, 3);
  EXPECT_LT(TemporarySize("t"), static_cast<long>(expected.size()));
  ASSERT_EQ(file.Flush(), 0);
  EXPECT_EQ(TemporarySize("t"), static_cast<long>(expected.size())) << "Flush writes it all";
  ASSERT_EQ(file.Write("tail"), 0);
  expected += "tail";
  EXPECT_FALSE(std::filesystem::exists("t")) << "not before Close";
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(Bytes("t"), expected);
  EXPECT_EQ(OtherFiles("t"), 0);
}

TEST_F(HeldBackWritesTest, DiscardDropsWhatWasHeldBack) {
  PosixTextFile file;
  ASSERT_EQ(file.Rewrite("t"), 0);
  ASSERT_EQ(file.Write("dropped"), 0);
  file.Discard();
  EXPECT_EQ(OtherFiles(""), 0);
  ASSERT_EQ(file.Rewrite("t"), 0);
  ASSERT_EQ(file.Write("kept"), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(Bytes("t"), "kept") << "nothing of the discarded file comes back";
}

// Runs body in a child whose files may not grow beyond `limit` bytes (the system then refuses
// a write with EFBIG); the child's exit code, 0 when body returned true.
template <class Body>
int WithFileSizeLimit(rlim_t limit, Body body) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(90);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(HeldBackWritesTest, ARefusedWriteIsReportedByTheCallThatMakesIt) {
  {
    std::ofstream earlier("t", std::ios::binary);
    earlier << "earlier";
  }
  const int efbig = FileErrorCode(EFBIG);
  const struct {
    const char* name;
    size_t bytes;       // written before the closing call
    bool flush;         // Flush before Close
    int write_error;    // expected from the last Write
    int closing_error;  // expected from Flush, or from Close
  } cases[] = {
      {"held back, refused at Close", 1500, false, 0, efbig},
      {"held back, refused at Flush", 1500, true, 0, efbig},
      {"a full block, refused at the Write that fills it", PosixTextFile::kFlushAt, false, efbig,
       -1},
      {"within the limit", 900, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int code = WithFileSizeLimit(1000, [&] {
      PosixTextFile file;
      if (file.Rewrite("t") != 0) return false;
      const std::string bytes(c.bytes - 1, 'x');
      if (file.Write(bytes) != 0) return false;
      if (file.Write("y") != c.write_error) return false;
      if (c.write_error != 0) {
        file.Discard();  // as the command ends
        return true;
      }
      if (c.flush && file.Flush() != c.closing_error) return false;
      if (c.flush && c.closing_error != 0) {
        file.Discard();
        return true;
      }
      return file.Close() == c.closing_error;
    });
    EXPECT_EQ(code, 0);
    if (c.closing_error == 0 && c.write_error == 0) {
      EXPECT_EQ(Bytes("t"), std::string(c.bytes - 1, 'x') + "y");
      std::ofstream earlier("t", std::ios::binary | std::ios::trunc);
      earlier << "earlier";
    } else {
      EXPECT_EQ(Bytes("t"), "earlier") << "the earlier file stays";
    }
    EXPECT_EQ(OtherFiles("t"), 0) << "nothing of the new file is left";
  }
}

}  // namespace
}  // namespace quibrex
