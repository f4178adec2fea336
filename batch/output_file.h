// An output of the batch program. A file is written under a temporary name in the target's
// folder and renamed over the target by Commit, so that nothing half-written ever appears under
// the requested name; "-" is standard output, written at Commit. An output never committed
// leaves nothing behind.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace quibrex {

// Makes an interrupt, hang-up or termination signal remove the temporary files of the outputs
// not yet committed before the process ends by it, as the program's main wants.
void RemoveOutputsOnSignals();

class OutputFile {
 public:
  // Creates the temporary file beside name, or prepares standard output for "-". Throws
  // UsageError naming the file when it cannot be written there.
  OutputFile(std::string name, std::FILE* standard_output);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& name() const { return name_; }
  bool IsStandardOutput() const { return standard_output_ != nullptr; }

  // Appends bytes; returns 0 or a file error code (app/text_file.h).
  int Write(std::string_view bytes);
  // Forgets what was written, as a file opened again for writing.
  int Restart();
  // Puts the bytes in place: renames the temporary file over the target, or writes them to
  // standard output. Throws UsageError naming the file when that fails.
  void Commit();

 private:
  // Writes the pending bytes to the file; returns 0 or the errno value of the failure.
  int Flush();

  std::string name_;
  std::string temporary_;  // the temporary file's name; empty for standard output
  int slot_ = -1;          // its place among the names a signal removes, -1 for none
  std::FILE* standard_output_ = nullptr;
  int fd_ = -1;
  std::string pending_;  // bytes not yet written to the file
  bool committed_ = false;
};

}  // namespace quibrex
