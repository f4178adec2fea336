// The batch program with standard error on a pseudo-terminal and standard output to a file: the
// progress line of a sweep and of an optimiser run appears there and is erased at the end (also
// by a signal), standard output holds the same bytes as without it, and nothing of the line is
// written with --quiet or when standard error is a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "batch_support.h"

namespace quibrex::testing {
namespace {

constexpr char kErase[] = "\r\x1b[K";
constexpr size_t kEraseSize = sizeof kErase - 1;

// A pseudo-terminal of 100 columns whose master side the test reads.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = 100;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PseudoTerminal() {
    CloseSlave();
    ::close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int slave() const { return slave_; }
  // Once the child has it: the master then reads the end of the data when the child is gone.
  void CloseSlave() {
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
  }
  // Appends what the master side has to read now to text.
  void ReadInto(std::string& text) const {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, size_t(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        return;  // nothing now (EAGAIN), or no writer left (EIO)
      }
    }
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// One run with standard error on a pseudo-terminal: what the terminal got, what standard output
// got, the wait status. until, when given, is awaited in what the terminal got, and then the run
// is ended by SIGTERM.
struct TerminalRun {
  std::string terminal;
  std::string out;
  int status = -1;
};

TerminalRun RunOnTerminal(const std::vector<std::string>& arguments,
                          const std::string& until = "") {
  TerminalRun run;
  PseudoTerminal pty;
  {
    const OutputDescriptor out("out.txt");
    RunningProgram program(arguments, out.fd(), pty.slave());
    pty.CloseSlave();
    if (!until.empty()) {
      EXPECT_TRUE(WaitUntil([&] {
        pty.ReadInto(run.terminal);
        return run.terminal.find(until) != std::string::npos || program.Ended();
      })) << run.terminal;
      EXPECT_FALSE(program.Ended()) << "still running when the line appeared";
      program.Signal(SIGTERM);
    }
    WaitUntil([&] {
      pty.ReadInto(run.terminal);
      return program.Ended();
    });
    run.status = program.Wait();
  }
  pty.ReadInto(run.terminal);
  run.out = FileBytes("out.txt");
  return run;
}

const std::vector<std::string> kSweep = {"R1=10", "R2=300", "--sweep", "k12=0.05:0.95:3000"};

TEST(TerminalTest, ASweepShowsItsRowsOnTheTerminalAndErasesTheLineAtTheEnd) {
  const ScratchFolder folder;
  const BatchResult plain = RunProgram(kSweep);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, "") << "standard error a file: no progress line";

  const TerminalRun run = RunOnTerminal(kSweep);
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_EQ(run.out, plain.out) << "the rows as without a terminal";
  EXPECT_NE(run.terminal.find("\r["), std::string::npos) << run.terminal;
  EXPECT_NE(run.terminal.find("/3000 rows"), std::string::npos) << run.terminal;
  ASSERT_GE(run.terminal.size(), kEraseSize);
  EXPECT_EQ(run.terminal.substr(run.terminal.size() - kEraseSize), kErase)
      << "the last bytes erase the line: " << run.terminal;
  EXPECT_EQ(run.terminal.find('\n'), std::string::npos) << "nothing but the line";

  std::vector<std::string> quiet = kSweep;
  quiet.push_back("--quiet");
  const TerminalRun silent = RunOnTerminal(quiet);
  ASSERT_TRUE(WIFEXITED(silent.status));
  EXPECT_EQ(WEXITSTATUS(silent.status), 0);
  EXPECT_EQ(silent.out, plain.out);
  EXPECT_EQ(silent.terminal, "") << "--quiet: nothing on the terminal";
  EXPECT_EQ(RunProgram(quiet).out, plain.out) << "--quiet changes nothing else";
}

TEST(TerminalTest, AnOptimiserRunShowsItsTriesAndBestAndASignalErasesTheLine) {
  const ScratchFolder folder;
  // A run that keeps trying for hours, ended by SIGTERM once the line is on the terminal.
  const TerminalRun run =
      RunOnTerminal({"--optimize", "L1,K", "Attempts=1000000000"}, " accepted, best VC2 ");
  ASSERT_TRUE(WIFSIGNALED(run.status));
  EXPECT_EQ(WTERMSIG(run.status), SIGTERM) << "the signal still ends the process";
  EXPECT_NE(run.terminal.find("\roptimizing: "), std::string::npos) << run.terminal;
  ASSERT_GE(run.terminal.size(), kEraseSize);
  EXPECT_EQ(run.terminal.substr(run.terminal.size() - kEraseSize), kErase)
      << "the signal erased the line: " << run.terminal;
  EXPECT_EQ(run.out, "Selected L1\nSelected K\nOptimizing...\n") << "the log lines so far";
}

}  // namespace
}  // namespace quibrex::testing
