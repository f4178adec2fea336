// The progress line of long work on a terminal: one line drawn over itself with a carriage
// return, at most ten times a second, and erased without a trace (carriage return, erase to the
// end of the line) when the work ends or before other text reaches the terminal. On a stream
// that is not a terminal it writes nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace quibrex {

// The steady clock in milliseconds.
int64_t SteadyMilliseconds();

// The width in columns of the terminal a stream writes to, 0 when it is not a terminal; 80 for
// a terminal whose size is not known.
int TerminalColumns(std::FILE* stream);

class ProgressLine {
 public:
  using Clock = std::function<int64_t()>;                // milliseconds, never going back
  using TerminalWidth = std::function<int(std::FILE*)>;  // as TerminalColumns

  // The shortest time between two drawings, in milliseconds.
  static constexpr int64_t kInterval = 100;

  // A line on stream, which draws when terminal_width finds a terminal there.
  ProgressLine(std::FILE* stream, Clock clock = &SteadyMilliseconds,
               TerminalWidth terminal_width = &TerminalColumns);
  // Erases the line.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Never draws again, and erases what is shown (--quiet).
  void Silence();
  // Also erases the line when the process gets SIGINT, SIGTERM or SIGHUP, before the signal's
  // handler of the time acts.
  void EraseOnSignals();

  // The clock's reading.
  int64_t Now() const { return clock_(); }
  // Whether Show would draw now: on a terminal, not silenced, and the first drawing or
  // kInterval after the last one.
  bool Due() const;
  // Makes text the line's (ASCII or UTF-8, no line ends) and draws it when Due, cut to the
  // terminal's width less one column so that it never wraps.
  void Show(std::string text);
  // Erases the line and forgets its text: the work has ended.
  void End();

  // Before other text goes to stream: erases the line when that text would land on it (stream
  // is the line's own or a terminal too). Returns whether it did.
  bool SetAside(std::FILE* stream);
  // After that text: draws the line again when Due (otherwise the next Show draws it).
  void Restore();

 private:
  bool DueAt(int64_t now) const;
  void Draw(int64_t now);
  void Erase();

  std::FILE* stream_;
  Clock clock_;
  TerminalWidth terminal_width_;
  bool on_terminal_;
  bool erase_on_signals_ = false;
  bool shown_ = false;  // the text is on the terminal
  bool drawn_ = false;  // drawn at least once, at drawn_at_
  int64_t drawn_at_ = 0;
  std::string text_;
  std::FILE* other_ = nullptr;  // the last stream SetAside was asked about, and its answer
  bool other_shares_ = false;
};

// The line set aside while one lives, for text written to a stream.
class ProgressAside {
 public:
  ProgressAside(ProgressLine& line, std::FILE* stream)
      : line_(line), aside_(line.SetAside(stream)) {}
  ~ProgressAside() {
    if (aside_) line_.Restore();
  }
  ProgressAside(const ProgressAside&) = delete;
  ProgressAside& operator=(const ProgressAside&) = delete;

 private:
  ProgressLine& line_;
  bool aside_;
};

}  // namespace quibrex
