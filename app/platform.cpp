#include "app/platform.h"

#include <cassert>
#include <chrono>

#include "app/drive_fields.h"
#include "app/gap_fields.h"

namespace quibrex {

namespace {
constinit thread_local Platform* current = nullptr;
}

Platform& ThePlatform() {
  assert(current != nullptr && "SetPlatform must run before any command");
  return *current;
}

void SetPlatform(Platform* platform) {
  current = platform;
}

int64_t Platform::MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Platform::GapText(GapField field) const {
  return DefaultGapTexts()[static_cast<size_t>(field)];
}

void Platform::SetGapText(GapField, const std::string&) {}

std::string Platform::DriveText(DriveField field) const {
  return DefaultDriveTexts()[static_cast<size_t>(field)];
}

void Platform::SetDriveText(DriveField, const std::string&) {}

void Platform::ReportFieldError(const std::string& message, Edit) {
  ReportError(message);
}

void Platform::ShowSearchProgress(int64_t, int64_t) {}

void Platform::ShowSearchBest(long double) {}

void Platform::EndSearchProgress() {}

void Platform::ShowFitProgress(int64_t, long double) {}

}  // namespace quibrex
