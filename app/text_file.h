// The table file's writer on the operating system's files.
#pragma once

#include <string>

#include "app/platform.h"

namespace quibrex {

// The file is written under a temporary name beside it, "<name>.tmp<process id>", synced to the
// disk, closed and renamed over the name; a failure, a Discard or the destructor removes the
// temporary file instead. An earlier file that could not be rewritten in place (read-only, a
// directory) is refused as such, and its permissions pass to the new one. Written bytes are
// held back until kFlushAt of them are, and until Flush and Close: a table of the default size
// takes one system call instead of one per value.
class PosixTextFile final : public TextFile {
 public:
  ~PosixTextFile() override;
  int Rewrite(const std::string& name) override;
  int Write(std::string_view bytes) override;
  int Flush() override;
  int Close() override;
  void Discard() override;

  static constexpr size_t kFlushAt = 65536;

 private:
  // Hands bytes to the system, all of them; 0 or the errno value of the failure.
  int WriteAll(std::string_view bytes);
  // WriteAll of the held-back bytes, which are then dropped.
  int WritePending();

  int fd_ = -1;
  std::string pending_;    // written, not yet handed to the system
  std::string name_;       // the name the file takes when it is finished
  std::string temporary_;  // the name it is written under, empty when there is none
};

// The error box's text for a file error code: "File not found" (2), "Invalid filename" (3),
// "Too many open files" (4), "File access denied" (5), otherwise "I/O error <code>".
std::string IoErrorMessage(int code);

// Maps an errno value to the file error codes above (other values pass unchanged).
int FileErrorCode(int errno_value);

}  // namespace quibrex
