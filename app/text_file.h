// The table file's writer on the operating system's files.
#pragma once

#include <string>

#include "app/output_commit.h"
#include "app/platform.h"

namespace quibrex {

// The file is written by the output rule of app/output_commit.h: under a temporary name beside
// it, synced and renamed over the name (a symbolic link followed, a file of several links or a
// special file written into); a failure, a Discard or the destructor leaves nothing of it. An
// earlier file that could not be rewritten in place (read-only, a directory) is refused as
// such, and its permissions and owner pass to the new one. Written bytes are held back until
// kFlushAt of them are, and until Flush and Close: a table of the default size takes one
// system call instead of one per value.
class PosixTextFile final : public TextFile {
 public:
  int Rewrite(const std::string& name) override;
  int Write(std::string_view bytes) override;
  int Flush() override;
  int Close() override;
  void Discard() override;
  std::string Note() const override { return output_.note(); }

  static constexpr size_t kFlushAt = 65536;

 private:
  PendingOutput output_;
};

// The error box's text for a file error code: "File not found" (2), "Invalid filename" (3),
// "Too many open files" (4), "File access denied" (5), otherwise "I/O error <code>".
std::string IoErrorMessage(int code);

// Maps an errno value to the file error codes above (other values pass unchanged).
int FileErrorCode(int errno_value);

}  // namespace quibrex
