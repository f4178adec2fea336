#include "batch/progress_line.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <utility>

namespace quibrex {

namespace {

// Carriage return, then erase to the end of the line: the cursor at the start of an empty line.
constexpr char kErase[] = "\r\x1b[K";
constexpr int kDefaultColumns = 80;

// The descriptor a signal erases the line on while it is shown, -1 when none is.
volatile std::sig_atomic_t erase_fd = -1;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction passed_on[3];  // the actions the handler passes each signal on to

// Erases the line, then gives the signal to the action installed before this one.
extern "C" void EraseThenPassOn(int signal_number) {
  const int fd = erase_fd;
  if (fd >= 0 && ::write(fd, kErase, sizeof kErase - 1) < 0) {
    // Nothing more can be done about a terminal that is gone.
  }
  for (int i = 0; i < 3; ++i) {
    if (kSignals[i] == signal_number) ::sigaction(signal_number, &passed_on[i], nullptr);
  }
  // Blocked until this handler returns, then handled by the earlier action.
  ::raise(signal_number);
}

void InstallSignalEraser() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int i = 0; i < 3; ++i) {
    struct sigaction current {};
    ::sigaction(kSignals[i], nullptr, &current);
    if (current.sa_handler == SIG_IGN && (current.sa_flags & SA_SIGINFO) == 0)
      continue;  // an ignored signal stays ignored
    passed_on[i] = current;
    struct sigaction action {};
    action.sa_handler = &EraseThenPassOn;
    sigemptyset(&action.sa_mask);
    ::sigaction(kSignals[i], &action, nullptr);
  }
}

// text cut to at most columns characters of UTF-8.
std::string Cut(const std::string& text, int columns) {
  int characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool starts_character = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts_character && ++characters > columns) return text.substr(0, i);
  }
  return text;
}

}  // namespace

int64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int TerminalColumns(std::FILE* stream) {
  const int fd = ::fileno(stream);
  if (fd < 0 || ::isatty(fd) == 0) return 0;
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return kDefaultColumns;
  return size.ws_col;
}

ProgressLine::ProgressLine(std::FILE* stream, Clock clock, TerminalWidth terminal_width)
    : stream_(stream),
      clock_(std::move(clock)),
      terminal_width_(std::move(terminal_width)),
      on_terminal_(terminal_width_(stream_) > 0) {}

ProgressLine::~ProgressLine() {
  Erase();
}

void ProgressLine::Silence() {
  Erase();
  on_terminal_ = false;
}

void ProgressLine::EraseOnSignals() {
  if (!on_terminal_ || ::fileno(stream_) < 0) return;
  erase_on_signals_ = true;
  InstallSignalEraser();
}

bool ProgressLine::Due() const {
  return on_terminal_ && DueAt(clock_());
}

bool ProgressLine::DueAt(int64_t now) const {
  return !drawn_ || now - drawn_at_ >= kInterval;
}

void ProgressLine::Show(std::string text) {
  if (!on_terminal_) return;
  text_ = std::move(text);
  const int64_t now = clock_();
  if (DueAt(now)) Draw(now);
}

void ProgressLine::End() {
  Erase();
  text_.clear();
}

bool ProgressLine::SetAside(std::FILE* stream) {
  if (!shown_) return false;
  if (stream != other_) {
    other_ = stream;
    other_shares_ = stream == stream_ || terminal_width_(stream) > 0;
  }
  if (!other_shares_) return false;
  Erase();
  return true;
}

void ProgressLine::Restore() {
  if (text_.empty()) return;
  const int64_t now = clock_();
  if (DueAt(now)) Draw(now);
}

void ProgressLine::Draw(int64_t now) {
  int columns = terminal_width_(stream_);
  if (columns <= 0) columns = kDefaultColumns;
  const std::string line = '\r' + Cut(text_, columns - 1) + "\x1b[K";
  if (erase_on_signals_) erase_fd = ::fileno(stream_);
  std::fwrite(line.data(), 1, line.size(), stream_);
  std::fflush(stream_);
  shown_ = true;
  drawn_ = true;
  drawn_at_ = now;
}

void ProgressLine::Erase() {
  if (!shown_) return;
  std::fwrite(kErase, 1, sizeof kErase - 1, stream_);
  std::fflush(stream_);
  if (erase_on_signals_) erase_fd = -1;
  shown_ = false;
}

}  // namespace quibrex
