// An output of the batch program, written by the output rule of app/output_commit.h: a file is
// written under a temporary name beside its target and put in place with the job's other
// outputs once every action has succeeded, so that nothing half-written ever appears under
// the requested name; "-" is standard output, written at the commit. An output never
// committed leaves nothing behind.
#pragma once

#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/output_commit.h"

namespace quibrex {

// An output that was named well but could not be written: a full disk, a failing device, a
// rename refused. The program says which in one line and exits with status 1; a name that
// cannot be an output at all is a UsageError.
class WriteError : public std::runtime_error {
 public:
  explicit WriteError(const std::string& message);
};

// Throws WriteError for standard output with the system's reason.
[[noreturn]] void ThrowStandardOutputUnwritable(int errno_value);

class OutputFile {
 public:
  // Prepares the output name, or standard output for "-". Throws UsageError naming the file
  // when it cannot be written there, WriteError when the disk refuses it (no room left).
  OutputFile(std::string name, std::FILE* standard_output);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& name() const { return name_; }
  bool IsStandardOutput() const { return standard_output_ != nullptr; }

  // Appends bytes. A failed write is kept, and later ones are dropped: CheckWritten and the
  // commit report it, naming the file.
  void Write(std::string_view bytes);
  // Forgets what was written, as a file opened again.
  void Restart();
  // Throws WriteError naming the file and the system's reason when a write failed.
  void CheckWritten() const;

 private:
  friend void CommitOutputFiles(std::span<OutputFile* const>, std::FILE*);

  std::string name_;
  std::FILE* standard_output_ = nullptr;
  PendingOutput file_;
  std::string standard_bytes_;  // what standard output receives at the commit
  int error_ = 0;               // the errno value of the first failed write
};

// Puts the outputs (null ones skipped) in place together: every file complete before the first
// takes its name, standard output last. Throws WriteError naming the file that failed, the
// system's reason and, when some were already written, which; then the others are as they
// were. What could not be kept of an earlier file (its owner) is said on errors.
void CommitOutputFiles(std::span<OutputFile* const> outputs, std::FILE* errors);

}  // namespace quibrex
