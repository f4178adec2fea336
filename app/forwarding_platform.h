// A platform that passes every call on to another one: the base of a platform that changes a
// few calls of the installed one (a trial build's platform without the log, a test's recorder)
// and overrides only those.
#pragma once

#include <cstdint>
#include <string>

#include "app/platform.h"

namespace quibrex {

class ForwardingPlatform : public Platform {
 public:
  explicit ForwardingPlatform(Platform& outer) : outer_(outer) {}

  std::string EditText(Edit edit) const override { return outer_.EditText(edit); }
  void SetEditText(Edit edit, const std::string& text) override { outer_.SetEditText(edit, text); }
  bool ListSelected(int index) const override { return outer_.ListSelected(index); }
  std::string ListItem(int index) const override { return outer_.ListItem(index); }
  int RadioIndex() const override { return outer_.RadioIndex(); }
  bool UpdateChecked() const override { return outer_.UpdateChecked(); }
  void SetButtonEnabled(Button button, bool enabled) override {
    outer_.SetButtonEnabled(button, enabled);
  }
  Canvas& PlotCanvas() override { return outer_.PlotCanvas(); }
  void AppendLog(const std::string& line) override { outer_.AppendLog(line); }
  void ProcessPendingEvents() override { outer_.ProcessPendingEvents(); }
  void RequestRepaint() override { outer_.RequestRepaint(); }
  void ShowDesignDialog() override { outer_.ShowDesignDialog(); }
  void HideDesignDialog() override { outer_.HideDesignDialog(); }
  void ReportError(const std::string& message) override { outer_.ReportError(message); }
  void ReportFieldError(const std::string& message, Edit edit) override {
    outer_.ReportFieldError(message, edit);
  }
  TextFile& TableFile() override { return outer_.TableFile(); }
  int64_t MonotonicMs() override { return outer_.MonotonicMs(); }
  void ShowSearchProgress(int64_t tries, int64_t accepted) override {
    outer_.ShowSearchProgress(tries, accepted);
  }
  void ShowSearchBest(long double vc2) override { outer_.ShowSearchBest(vc2); }
  void EndSearchProgress() override { outer_.EndSearchProgress(); }
  void ShowFitProgress(int64_t iterations, long double rms) override {
    outer_.ShowFitProgress(iterations, rms);
  }
  std::string GapText(GapField field) const override { return outer_.GapText(field); }
  void SetGapText(GapField field, const std::string& text) override {
    outer_.SetGapText(field, text);
  }
  std::string DriveText(DriveField field) const override { return outer_.DriveText(field); }
  void SetDriveText(DriveField field, const std::string& text) override {
    outer_.SetDriveText(field, text);
  }

 protected:
  Platform& outer() const { return outer_; }

 private:
  Platform& outer_;
};

}  // namespace quibrex
