// The table file's writer on the operating system's files.
#pragma once

#include <string>

#include "app/platform.h"

namespace quibrex {

class PosixTextFile final : public TextFile {
 public:
  ~PosixTextFile() override;
  int Rewrite(const std::string& name) override;
  int Write(std::string_view bytes) override;
  int Close() override;

 private:
  int fd_ = -1;
};

// The error box's text for a file error code: "File not found" (2), "Invalid filename" (3),
// "Too many open files" (4), "File access denied" (5), otherwise "I/O error <code>".
std::string IoErrorMessage(int code);

// Maps an errno value to the file error codes above (other values pass unchanged).
int FileErrorCode(int errno_value);

}  // namespace quibrex
