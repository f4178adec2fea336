// The platform layer on the Qt windows Form1 and Form2.
#pragma once

#include "app/platform.h"
#include "app/text_file.h"

class QLineEdit;
class QString;
class QWidget;

namespace quibrex {

class TForm1;
class TForm2;

// The platform on the Qt windows. Methods that call into Qt keep the floating-point flags as
// they were, so that Qt's own arithmetic neither faults a command nor hides its fault; the
// plain selection reads that the optimiser makes on every trial need no such guard.
class QtPlatform final : public Platform {
 public:
  QtPlatform(TForm1& main_window, TForm2& design_dialog);

  std::string EditText(Edit edit) const override;
  void SetEditText(Edit edit, const std::string& text) override;
  std::string GapText(GapField field) const override;
  void SetGapText(GapField field, const std::string& text) override;
  std::string DriveText(DriveField field) const override;
  void SetDriveText(DriveField field, const std::string& text) override;
  bool ListSelected(int index) const override;
  std::string ListItem(int index) const override;
  int RadioIndex() const override;
  bool UpdateChecked() const override;
  void SetButtonEnabled(Button button, bool enabled) override;
  Canvas& PlotCanvas() override;
  void AppendLog(const std::string& line) override;
  void ProcessPendingEvents() override;
  void RequestRepaint() override;
  void ShowDesignDialog() override;
  void HideDesignDialog() override;
  void ReportError(const std::string& message) override;
  // The error box, then the focus on the field with its whole text selected.
  void ReportFieldError(const std::string& message, Edit edit) override;
  TextFile& TableFile() override;
  int64_t MonotonicMs() override;
  // "Quibrex — optimizing: 12345 tries, 67 accepted" in the main window's title.
  void ShowSearchProgress(int64_t tries, int64_t accepted) override;
  void EndSearchProgress() override;
  // "Quibrex — fitting: 12 iterations, RMS 1.23456789 mA": the RMS in the loaded trace's unit.
  void ShowFitProgress(int64_t iterations, long double rms) override;

 private:
  QLineEdit* Field(Edit edit) const;

  TForm1& form1_;
  TForm2& form2_;
  PosixTextFile file_;
};

// The error box over parent, as ReportError shows it: titled "Quibrex", with an error icon,
// reading text as it is.
void ShowErrorBox(QWidget* parent, const QString& text);

}  // namespace quibrex
