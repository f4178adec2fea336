#include "gui/design_dialog_qt.h"

#include <QLabel>
#include <utility>

#include "app/controls.h"
#include "design/ideal_design.h"
#include "gui/help_qt.h"
#include "gui/latin1_qt.h"
#include "gui/main_window_qt.h"
#include "gui/startup_qt.h"
#include "gui/tooltips_qt.h"
#include "gui/window_command_qt.h"

namespace quibrex {

TForm2* Form2 = nullptr;

namespace {

// A label at its top-left corner, as wide as its text.
QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->move(x, y);
  label->adjustSize();
  return label;
}

struct DialogEdit {
  const char* label_name;
  int label_x, label_y;
  int edit_x, edit_y;
};

// Ek, El, Ec1, El2, Ec2 in tab order, with the label beside each.
constexpr DialogEdit kPlaces[kEditCount - kMainEditCount] = {
    {"Label1", 16, 40, 40, 32},   {"Label2", 16, 64, 40, 56},   {"Label4", 176, 40, 200, 32},
    {"Label5", 176, 64, 200, 56}, {"Label6", 176, 88, 200, 80},
};

// The dialog's fields "From the circuit" fills and the main window's fields it copies.
constexpr std::pair<Edit, Edit> kCircuitElements[] = {
    {Edit::DesignEc1, Edit::Ec1}, {Edit::DesignEl2, Edit::El2}, {Edit::DesignEc2, Edit::Ec2}};

QLineEdit* DialogField(TForm2& dialog, Edit edit) {
  return dialog.edits[static_cast<int>(edit) - kMainEditCount];
}

}  // namespace

TForm2::TForm2() {
  setObjectName("Form2");
  setWindowTitle("Ideal Tesla Coil Design");
  setFixedSize(339, 180);
  ApplyFormLook(*this);

  AddLabel(this, "Label7", "Mode:", 16, 8);
  AddLabel(this, "Label8", "Elements:", 176, 8);
  QWidget* previous = nullptr;
  for (int i = 0; i < int(edits.size()); ++i) {
    const EditInfo& info = kEdits[kMainEditCount + i];
    const DialogEdit& place = kPlaces[i];
    QLabel* label =
        AddLabel(this, place.label_name, Latin1(info.label), place.label_x, place.label_y);
    if (i < 2) {  // the mode multipliers k and l
      QFont emphasis = label->font();
      emphasis.setBold(true);
      emphasis.setItalic(true);
      label->setFont(emphasis);
      label->adjustSize();
    }
    auto* edit = new QLineEdit(Latin1(info.initial), this);
    edit->setObjectName(Latin1(info.name));
    edit->setGeometry(place.edit_x, place.edit_y, 121, 21);
    edit->setToolTip(FieldTip(info.edit));
    edit->setStatusTip(FieldHint(info.edit));
    label->setToolTip(FieldTip(info.edit));
    edits[i] = edit;
    if (previous != nullptr) setTabOrder(previous, edit);
    previous = edit;
  }
  Bapply = new QPushButton("Apply", this);
  Bapply->setObjectName("Bapply");
  Bapply->setGeometry(16, 112, 75, 25);
  connect(Bapply, &QPushButton::clicked, this, [] { RunWindowCommand(&BapplyClick); });
  CBupdate = new QCheckBox("Update", this);
  CBupdate->setObjectName("CBupdate");
  CBupdate->setGeometry(112, 120, 97, 17);
  CBupdate->setChecked(true);
  Bapply->setToolTip(CommandTip(Command::kApply));
  CBupdate->setToolTip(CommandTip(Command::kUpdate));
  BfromCircuit = new QPushButton("From the circuit", this);
  BfromCircuit->setObjectName("BfromCircuit");
  BfromCircuit->setGeometry(230, 4, 91, 23);
  BfromCircuit->setToolTip(CommandTip(Command::kFromCircuit));
  connect(BfromCircuit, &QPushButton::clicked, this, [this] { TakeCircuitElements(); });
  Bclose = new QPushButton("Close", this);
  Bclose->setObjectName("Bclose");
  Bclose->setGeometry(246, 112, 75, 25);
  Bclose->setToolTip(CommandTip(Command::kClose));
  connect(Bclose, &QPushButton::clicked, this, &QWidget::hide);
  ModeLabel = new QLabel(ModeLine(), this);
  ModeLabel->setObjectName("ModeLabel");
  ModeLabel->setWordWrap(true);
  ModeLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ModeLabel->setGeometry(16, 144, 307, 30);
  setTabOrder(previous, Bapply);
  setTabOrder(Bapply, CBupdate);
  setTabOrder(CBupdate, BfromCircuit);
  setTabOrder(BfromCircuit, Bclose);
  AddDialogKeys(*this);
  move(179, 74);
}

void TForm2::TakeCircuitElements() {
  if (Form1 == nullptr) return;
  for (const auto& [dialog_field, circuit_field] : kCircuitElements)
    DialogField(*this, dialog_field)
        ->setText(Form1->edits[static_cast<int>(circuit_field)]->text());
}

}  // namespace quibrex
