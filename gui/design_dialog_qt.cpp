#include "gui/design_dialog_qt.h"

#include <QLabel>

#include "app/controls.h"
#include "design/ideal_design.h"
#include "gui/latin1_qt.h"
#include "gui/startup_qt.h"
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

}  // namespace

TForm2::TForm2() {
  setObjectName("Form2");
  setWindowTitle("Ideal Tesla Coil Design");
  setFixedSize(339, 151);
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
  setTabOrder(previous, Bapply);
  setTabOrder(Bapply, CBupdate);
  move(179, 74);
}

}  // namespace quibrex
