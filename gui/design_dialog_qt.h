// The design dialog Form2 "Ideal Tesla Coil Design": mode k:l and the given elements.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>

#include "app/platform.h"

namespace quibrex {

class TForm2 final : public QWidget {
  Q_OBJECT

 public:
  TForm2();

  // Ek, El, Ec1, El2, Ec2, indexed by static_cast<int>(Edit) - kMainEditCount.
  std::array<QLineEdit*, kEditCount - kMainEditCount> edits{};
  QPushButton* Bapply = nullptr;
  QCheckBox* CBupdate = nullptr;
};

extern TForm2* Form2;

}  // namespace quibrex
