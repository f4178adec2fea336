#include "gui/qt_platform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QScrollBar>

#include "app/fpu.h"
#include "app/log.h"
#include "app/number_format.h"
#include "gui/design_dialog_qt.h"
#include "gui/latin1_qt.h"
#include "gui/main_window_qt.h"
#include "results/measured_trace.h"

namespace quibrex {

QtPlatform::QtPlatform(TForm1& main_window, TForm2& design_dialog)
    : form1_(main_window), form2_(design_dialog) {}

QLineEdit* QtPlatform::Field(Edit edit) const {
  const int index = static_cast<int>(edit);
  return index < kMainEditCount ? form1_.edits[index] : form2_.edits[index - kMainEditCount];
}

namespace {

// An error box's text: Latin-1, with the byte kEllipsis shown as the ellipsis and kOhmMark as
// the capital omega.
QString BoxText(std::string_view message) {
  return Latin1(message)
      .replace(QChar(static_cast<unsigned char>(kEllipsis)), QChar(0x2026))
      .replace(QChar(static_cast<unsigned char>(kOhmMark)), QChar(0x03A9));
}

}  // namespace

std::string QtPlatform::EditText(Edit edit) const {
  FpuFlagsKept keep;
  return FieldBytes(Field(edit)->text());
}

void QtPlatform::SetEditText(Edit edit, const std::string& text) {
  FpuFlagsKept keep;
  Field(edit)->setText(FieldQString(text));
}

std::string QtPlatform::GapText(GapField field) const {
  FpuFlagsKept keep;
  return FieldBytes(form1_.gap_edits[static_cast<size_t>(field)]->text());
}

void QtPlatform::SetGapText(GapField field, const std::string& text) {
  FpuFlagsKept keep;
  form1_.gap_edits[static_cast<size_t>(field)]->setText(FieldQString(text));
}

std::string QtPlatform::DriveText(DriveField field) const {
  FpuFlagsKept keep;
  return FieldBytes(form1_.drive_edits[static_cast<size_t>(field)]->text());
}

void QtPlatform::SetDriveText(DriveField field, const std::string& text) {
  FpuFlagsKept keep;
  form1_.drive_edits[static_cast<size_t>(field)]->setText(FieldQString(text));
}

bool QtPlatform::ListSelected(int index) const {
  const QListWidgetItem* item = form1_.LBelemento->item(index);
  return item != nullptr && item->isSelected();
}

std::string QtPlatform::ListItem(int index) const {
  FpuFlagsKept keep;
  const QListWidgetItem* item = form1_.LBelemento->item(index);
  return item != nullptr ? Latin1Bytes(item->text()) : std::string();
}

int QtPlatform::RadioIndex() const {
  return form1_.RGoptItems->checkedId();
}

bool QtPlatform::UpdateChecked() const {
  return form2_.CBupdate->isChecked();
}

void QtPlatform::SetButtonEnabled(Button button, bool enabled) {
  FpuFlagsKept keep;
  QPushButton* target = nullptr;
  switch (button) {
    case Button::Bplot:
      target = form1_.Bplot;
      break;
    case Button::Bdesign:
      target = form1_.Bdesign;
      break;
    case Button::Button1:
      target = form1_.Button1;
      break;
    case Button::Boptimize:
      target = form1_.Boptimize;
      break;
    case Button::Bstop:
      target = form1_.Bstop;
      break;
    case Button::Bapply:
      target = form2_.Bapply;
      break;
  }
  target->setEnabled(enabled);
}

Canvas& QtPlatform::PlotCanvas() {
  FpuFlagsKept keep;
  return form1_.PaintBox1->canvas();
}

TextFile& QtPlatform::TableFile() {
  FpuFlagsKept keep;
  return file_;
}

void QtPlatform::AppendLog(const std::string& line) {
  FpuFlagsKept keep;
  // One log line per CR LF separated piece, as a memo's line list takes them.
  ForEachLogLine(line,
                 [this](std::string_view piece) { form1_.Memo1->appendPlainText(Latin1(piece)); });
  QScrollBar* bar = form1_.Memo1->verticalScrollBar();
  bar->setValue(bar->maximum());
}

void QtPlatform::ProcessPendingEvents() {
  FpuFlagsKept keep;
  QCoreApplication::processEvents();
}

void QtPlatform::RequestRepaint() {
  FpuFlagsKept keep;
  form1_.PaintBox1->RequestRepaint();
}

void QtPlatform::ShowDesignDialog() {
  FpuFlagsKept keep;
  form2_.show();
  form2_.raise();
  form2_.activateWindow();
}

void QtPlatform::HideDesignDialog() {
  FpuFlagsKept keep;
  form2_.hide();
}

void QtPlatform::ReportError(const std::string& message) {
  ShowErrorBox(&form1_, BoxText(message));
}

void ShowErrorBox(QWidget* parent, const QString& text) {
  FpuFlagsKept keep;
  QMessageBox box(QMessageBox::Critical, "Quibrex", text, QMessageBox::Ok, parent);
  box.setObjectName("ErrorBox");
  box.setTextFormat(Qt::PlainText);  // a quoted field text is shown as typed, never as markup
  box.exec();
}

void QtPlatform::ReportFieldError(const std::string& message, Edit edit) {
  ReportError(message);
  FpuFlagsKept keep;
  // Back to the field the text came from, all of it selected to be typed over; a field of the
  // design dialog only while the dialog is open. Queued: the button whose click ran the command
  // ends its own handling of that click first.
  QLineEdit* field = Field(edit);
  QMetaObject::invokeMethod(
      field,
      [field] {
        if (!field->isVisible()) return;
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
      },
      Qt::QueuedConnection);
}

}  // namespace quibrex

namespace quibrex {

int64_t QtPlatform::MonotonicMs() {
  FpuFlagsKept keep;
  static QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return clock.elapsed();
}

void QtPlatform::ShowSearchProgress(int64_t tries, int64_t accepted) {
  FpuFlagsKept keep;
  form1_.setWindowTitle(QString("Quibrex \u2014 optimizing: %1 tries, %2 accepted")
                            .arg(qlonglong(tries))
                            .arg(qlonglong(accepted)));
}

void QtPlatform::ShowFitProgress(int64_t iterations, long double rms) {
  FpuFlagsKept keep;
  const MeasuredTrace* trace = TheMeasuredTrace();
  const char* unit = trace != nullptr ? TraceUnit(trace->settings.channel) : "V";
  form1_.setWindowTitle(QString("Quibrex \u2014 fitting: %1 %2, RMS %3")
                            .arg(qlonglong(iterations))
                            .arg(iterations == 1 ? "iteration" : "iterations")
                            .arg(Latin1(PrefixedText(rms, unit))));
}

void QtPlatform::EndSearchProgress() {
  FpuFlagsKept keep;
  form1_.ShowOwnTitle();
}

}  // namespace quibrex
