#include "batch/batch_platform.h"

#include "app/controls.h"
#include "app/log.h"
#include "batch/text_encoding.h"

namespace quibrex {

int OutputTableFile::Rewrite(const std::string&) {
  if (output_ == nullptr) return 5;
  output_->Restart();
  return 0;
}

int OutputTableFile::Write(std::string_view bytes) {
  if (output_ == nullptr) return 5;
  output_->Write(bytes);
  return 0;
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
  });
}

void BatchPlatform::ReportError(const std::string& message) {
  ++errors_reported_;
  std::fprintf(errors_, "%s: %s%s\n", kProgramName, row_prefix_.c_str(),
               Utf8FromMessage(message).c_str());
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
