#include "batch/batch_platform.h"

#include "app/controls.h"
#include "app/log.h"
#include "batch/text_encoding.h"

namespace quibrex {

int OutputTableFile::Rewrite(const std::string&) {
  return output_ != nullptr ? output_->Restart() : 5;
}

int OutputTableFile::Write(std::string_view bytes) {
  return output_ != nullptr ? output_->Write(bytes) : 5;
}

BatchPlatform::BatchPlatform(const FieldTexts& texts, std::FILE* log, std::FILE* errors)
    : log_(log), errors_(errors) {
  for (const EditInfo& info : kEdits) edits_[static_cast<int>(info.edit)] = info.initial;
  for (int i = 0; i < kMainEditCount; ++i) edits_[i] = texts[i];
}

bool BatchPlatform::ListSelected(int index) const {
  return index >= 0 && index < 7 && selected_[index];
}

std::string BatchPlatform::ListItem(int index) const {
  return std::string(kElementItems.at(index));
}

void BatchPlatform::AppendLog(const std::string& line) {
  if (log_muted_) return;
  ForEachLogLine(line, [this](std::string_view piece) {
    const std::string part = row_prefix_ + Utf8FromLatin1(piece) + '\n';
    std::fwrite(part.data(), 1, part.size(), log_);
    // Each line reaches the stream as it is written, so that the lines of a long run are not
    // lost with the buffer when a signal ends the process.
    std::fflush(log_);
  });
}

void BatchPlatform::ReportError(const std::string& message) {
  ++errors_reported_;
  const std::string text =
      std::string(kProgramName) + ": " + row_prefix_ + Utf8FromMessage(message) + '\n';
  std::fwrite(text.data(), 1, text.size(), errors_);
  std::fflush(errors_);
}

BatchPlatform& TheBatchPlatform() {
  return dynamic_cast<BatchPlatform&>(ThePlatform());
}

FieldTexts BatchPlatform::MainFields() const {
  FieldTexts texts;
  for (int i = 0; i < kMainEditCount; ++i) texts[i] = edits_[i];
  return texts;
}

}  // namespace quibrex
