// A text's lines one at a time, from its first again when asked: a text in memory, or a file
// read in chunks (input_file.h), so that a reader of a capture of hundreds of megabytes never
// holds its whole text.
#pragma once

#include <string_view>

namespace quibrex {

class TextLines {
 public:
  virtual ~TextLines() = default;
  // The next line without its line end (LF or CR LF), valid until the next call; false after
  // the last. A line end at the text's end opens no empty line.
  virtual bool Next(std::string_view& line) = 0;
  // Back before the first line.
  virtual void Rewind() = 0;
};

// The lines of a text in memory, which must outlive them.
class MemoryLines final : public TextLines {
 public:
  explicit MemoryLines(std::string_view text) : text_(text), rest_(text) {}
  bool Next(std::string_view& line) override;
  void Rewind() override { rest_ = text_; }

 private:
  std::string_view text_, rest_;
};

}  // namespace quibrex
