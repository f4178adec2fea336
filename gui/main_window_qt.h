// The main window Form1: the circuit's entry fields, the optimiser's list and group, the plot
// area, the message log and the command buttons.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <array>

#include "app/platform.h"
#include "gui/plot_box_qt.h"

namespace quibrex {

class TForm1 final : public QWidget {
  Q_OBJECT

 public:
  TForm1();

  // The seventeen entry fields, indexed by static_cast<int>(Edit).
  std::array<QLineEdit*, kMainEditCount> edits{};
  QListWidget* LBelemento = nullptr;
  QGroupBox* RGopt = nullptr;
  QButtonGroup* RGoptItems = nullptr;  // the group's radio buttons, ids 0..4
  PlotBox* PaintBox1 = nullptr;
  QPushButton* Bplot = nullptr;
  QPushButton* Bdesign = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Boptimize = nullptr;
  QPushButton* Bstop = nullptr;
  QPlainTextEdit* Memo1 = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QPushButton* AddButton(const char* name, const char* caption, QRect geometry, void (*handler)());
  void AddEdits();
  void AddOptimizerInputs();
  void AddLog();
  void SetTabOrder();
};

extern TForm1* Form1;

}  // namespace quibrex
