#include "batch/output_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "batch/usage_error.h"

namespace quibrex {

namespace {

// The message of an output that could not be written.
std::string UnwritableText(const std::string& name, int errno_value, const std::string& outcome) {
  return "cannot write " + name + ": " + std::strerror(errno_value) +
         (outcome.empty() ? "" : " (" + outcome + ")");
}

// A write, sync or rename that failed.
[[noreturn]] void Unwritable(const std::string& name, int errno_value,
                             const std::string& outcome = "") {
  throw WriteError(UnwritableText(name, errno_value, outcome));
}

// Whether an output's name could not even be prepared for a reason of the disk rather than of
// the name: no room, no quota, a failing device. Such a failure is a failed write.
bool DiskFailure(int errno_value) {
  return errno_value == ENOSPC || errno_value == EDQUOT || errno_value == EIO ||
         errno_value == EFBIG;
}

}  // namespace

WriteError::WriteError(const std::string& message) : std::runtime_error(message) {}

void ThrowStandardOutputUnwritable(int errno_value) {
  Unwritable("standard output", errno_value);
}

OutputFile::OutputFile(std::string name, std::FILE* standard_output) : name_(std::move(name)) {
  if (name_ == "-") {
    standard_output_ = standard_output;
    return;
  }
  if (const int error = file_.Open(name_); error != 0) {
    if (DiskFailure(error)) Unwritable(name_, error);
    throw UsageError(UnwritableText(name_, error, ""));
  }
}

void OutputFile::Write(std::string_view bytes) {
  if (error_ != 0) return;
  if (standard_output_ != nullptr) {
    standard_bytes_.append(bytes);
    return;
  }
  error_ = file_.Write(bytes);
}

void OutputFile::Restart() {
  standard_bytes_.clear();
  if (standard_output_ == nullptr && error_ == 0) error_ = file_.Restart();
}

void OutputFile::CheckWritten() const {
  if (error_ != 0) Unwritable(name_, error_);
}

void CommitOutputFiles(std::span<OutputFile* const> outputs, std::FILE* errors) {
  std::vector<PendingOutput*> files;
  OutputFile* standard = nullptr;
  for (OutputFile* output : outputs) {
    if (output == nullptr) continue;
    output->CheckWritten();
    if (output->IsStandardOutput()) {
      standard = output;
    } else {
      files.push_back(&output->file_);
    }
  }
  const CommitFailure failure = CommitOutputs(files);
  if (failure.error != 0) Unwritable(failure.output->name(), failure.error, failure.outcome);
  std::string written;
  for (const PendingOutput* file : files) {
    if (!file->note().empty())
      std::fprintf(errors, "quibrex-batch: note: %s\n", file->note().c_str());
    written += (written.empty() ? "written already: " : ", ") + file->name();
  }
  if (standard != nullptr) {
    const std::string& bytes = standard->standard_bytes_;
    if (std::fwrite(bytes.data(), 1, bytes.size(), standard->standard_output_) != bytes.size() ||
        std::fflush(standard->standard_output_) != 0)
      Unwritable("standard output", errno, written);
  }
}

}  // namespace quibrex
