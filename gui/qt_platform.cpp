#include "gui/qt_platform.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QScrollBar>

#include "app/fpu.h"
#include "gui/design_dialog_qt.h"
#include "gui/main_window_qt.h"

namespace quibrex {

namespace {

QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// An error box's text: Latin-1, with the byte kEllipsis shown as the ellipsis.
QString BoxText(std::string_view message) {
  return Latin1(message).replace(QChar(static_cast<unsigned char>(kEllipsis)), QChar(0x2026));
}

std::string Bytes(const QString& text) {
  return text.toLatin1().toStdString();
}

}  // namespace

QtPlatform::QtPlatform(TForm1& main_window, TForm2& design_dialog)
    : form1_(main_window), form2_(design_dialog) {}

QLineEdit* QtPlatform::Field(Edit edit) const {
  const int index = static_cast<int>(edit);
  return index < kMainEditCount ? form1_.edits[index] : form2_.edits[index - kMainEditCount];
}

std::string QtPlatform::EditText(Edit edit) const {
  FpuFlagsKept keep;
  return Bytes(Field(edit)->text());
}

void QtPlatform::SetEditText(Edit edit, const std::string& text) {
  FpuFlagsKept keep;
  Field(edit)->setText(Latin1(text));
}

bool QtPlatform::ListSelected(int index) const {
  const QListWidgetItem* item = form1_.LBelemento->item(index);
  return item != nullptr && item->isSelected();
}

std::string QtPlatform::ListItem(int index) const {
  FpuFlagsKept keep;
  const QListWidgetItem* item = form1_.LBelemento->item(index);
  return item != nullptr ? Bytes(item->text()) : std::string();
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
  std::string_view rest = line;
  for (;;) {
    const size_t end = rest.find("\r\n");
    form1_.Memo1->appendPlainText(Latin1(rest.substr(0, end)));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 2);
  }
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
  FpuFlagsKept keep;
  QMessageBox box(QMessageBox::Critical, "Quibrex", BoxText(message), QMessageBox::Ok, &form1_);
  box.setObjectName("ErrorBox");
  box.exec();
}

}  // namespace quibrex
