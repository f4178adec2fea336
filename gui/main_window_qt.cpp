#include "gui/main_window_qt.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>

#include "app/controls.h"
#include "app/parameters.h"
#include "design/ideal_design.h"
#include "design/optimizer.h"
#include "gui/latin1_qt.h"
#include "gui/startup_qt.h"
#include "gui/window_command_qt.h"
#include "results/plot.h"
#include "results/report.h"
#include "results/table.h"

namespace quibrex {

TForm1* Form1 = nullptr;

namespace {

struct LabelPlace {
  const char* name;
  QRect geometry;
};

// Labels beside the seventeen fields, in the order of Edit; the field sits 8 pixels higher.
constexpr LabelPlace kLabels[kMainEditCount] = {
    {"Label1", {8, 16, 13, 13}},   {"Label2", {8, 40, 12, 13}},   {"Label3", {8, 64, 14, 13}},
    {"Label4", {8, 88, 13, 13}},   {"Label5", {8, 112, 12, 13}},  {"Label6", {8, 136, 14, 13}},
    {"Label7", {8, 160, 18, 13}},  {"Label14", {8, 184, 32, 13}}, {"Label13", {8, 208, 38, 13}},
    {"Label8", {8, 232, 23, 13}},  {"Label9", {8, 256, 26, 13}},  {"Label11", {8, 280, 23, 13}},
    {"Label12", {8, 304, 26, 13}}, {"Label10", {8, 328, 29, 13}}, {"Label15", {8, 352, 39, 13}},
    {"Label16", {8, 376, 39, 13}}, {"Label17", {8, 400, 41, 13}},
};

}  // namespace

TForm1::TForm1() {
  setObjectName("Form1");
  setWindowTitle("Quibrex");
  setFixedSize(922, 685);
  ApplyFormLook(*this);

  AddEdits();
  PaintBox1 = new PlotBox(this);
  PaintBox1->setGeometry(184, 8, 729, 329);
  PaintBox1->SetWindowFields({edits[int(Edit::Etmin)], edits[int(Edit::Etmax)],
                              edits[int(Edit::Eymin)], edits[int(Edit::Eymax)]});
  Bplot = AddButton("Bplot", "Plot", {184, 344, 105, 25}, &BplotClick);
  Bdesign = AddButton("Bdesign", "Design", {184, 376, 105, 25}, &BdesignClick);
  Button1 = AddButton("Button1", "Save table", {184, 408, 105, 25}, &Button1Click);
  Boptimize = AddButton("Boptimize", "Optimize", {232, 440, 57, 25}, &BoptimizeClick);
  Bstop = AddButton("Bstop", "Stop", {232, 472, 57, 25}, &BstopClick);
  Bstop->setEnabled(false);
  AddOptimizerInputs();
  AddLog();
  SetTabOrder();
}

void TForm1::AddEdits() {
  for (int i = 0; i < kMainEditCount; ++i) {
    const EditInfo& info = kEdits[i];
    auto* label = new QLabel(Latin1(info.label), this);
    label->setObjectName(kLabels[i].name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QRect place = kLabels[i].geometry;
    // The label keeps its place; it grows to the right when this font's text is wider.
    label->setGeometry(place.x(), place.y(), std::max(place.width(), label->sizeHint().width()),
                       place.height());
    auto* edit = new QLineEdit(Latin1(info.initial), this);
    edit->setObjectName(Latin1(info.name));
    edit->setGeometry(56, place.y() - 8, 121, 21);
    connect(edit, &QLineEdit::textEdited, this, [] { ResumeRepaints(); });
    edits[i] = edit;
  }
}

QPushButton* TForm1::AddButton(const char* name, const char* caption, QRect geometry,
                               void (*handler)()) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(name);
  button->setGeometry(geometry);
  connect(button, &QPushButton::clicked, this, [handler] { RunWindowCommand(handler); });
  return button;
}

void TForm1::AddOptimizerInputs() {
  RGopt = new QGroupBox(Latin1(kCriterionCaption), this);
  RGopt->setObjectName("RGopt");
  RGopt->setGeometry(8, 440, 169, 105);
  RGoptItems = new QButtonGroup(RGopt);
  const int count = int(kCriterionItems.size());
  const int top = 16, row = (105 - top - 4) / count;
  for (int i = 0; i < count; ++i) {
    auto* item = new QRadioButton(Latin1(kCriterionItems[i]), RGopt);
    item->setObjectName(QString("RGopt%1").arg(i));
    item->setGeometry(4, top + i * row, 169 - 6, row);
    RGoptItems->addButton(item, i);
  }
  RGoptItems->button(0)->setChecked(true);

  LBelemento = new QListWidget(this);
  LBelemento->setObjectName("LBelemento");
  LBelemento->setGeometry(184, 448, 33, 97);
  LBelemento->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LBelemento->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  LBelemento->setUniformItemSizes(true);
  for (std::string_view text : kElementItems) {
    auto* item = new QListWidgetItem(Latin1(text), LBelemento);
    item->setSizeHint(QSize(29, 13));
  }
  LBelemento->setCurrentRow(-1);
  LBelemento->clearSelection();
}

void TForm1::AddLog() {
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(296, 344, 617, 329);
  QFont fixed("Courier New");
  fixed.setPixelSize(11);
  fixed.setStyleHint(QFont::TypeWriter);
  Memo1->setFont(fixed);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setTabChangesFocus(true);  // Tab moves on to the next control, as in every field
  QStringList lines;
  for (std::string_view line : kInitialLog) lines << Latin1(line);
  Memo1->setPlainText(lines.join('\n'));
}

void TForm1::SetTabOrder() {
  // Tab order 0..24 as the window lists it; the criterion group takes focus on its buttons.
  QWidget* order[] = {
      edits[int(Edit::Ec1)],
      edits[int(Edit::El1)],
      edits[int(Edit::Er1)],
      edits[int(Edit::Ec2)],
      edits[int(Edit::El2)],
      edits[int(Edit::Er2)],
      edits[int(Edit::Ek12)],
      edits[int(Edit::Etmin)],
      edits[int(Edit::Etmax)],
      edits[int(Edit::Epts)],
      Bplot,
      Memo1,
      edits[int(Edit::Eymin)],
      edits[int(Edit::Eymax)],
      edits[int(Edit::Ert)],
      edits[int(Edit::Evc1)],
      Boptimize,
      LBelemento,
      edits[int(Edit::Etol1)],
      edits[int(Edit::Etol2)],
      edits[int(Edit::Etentativas)],
      Bstop,
      RGoptItems->button(0),
      Bdesign,
      Button1,
  };
  QWidget* previous = order[0];
  for (QWidget* next : order) {
    if (next == previous) continue;
    if (next == Bdesign) {
      for (int i = 1; i < int(kCriterionItems.size()); ++i) {
        setTabOrder(previous, RGoptItems->button(i));
        previous = RGoptItems->button(i);
      }
    }
    setTabOrder(previous, next);
    previous = next;
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Closing the main window ends the program, also with the dialog open; a search running
  // underneath ends after its current trial instead of going on unseen.
  if (RunningCommands() > 0) StopRequested = true;
  event->accept();
  QCoreApplication::quit();
}

}  // namespace quibrex
