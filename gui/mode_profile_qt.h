// The geometry dialog's small plot of the secondary's first mode: its voltage and its current
// along the winding, from the base to the top, each to its own largest value.
#pragma once

#include <QWidget>
#include <vector>

namespace quibrex {

class ModeProfile final : public QWidget {
  Q_OBJECT

 public:
  explicit ModeProfile(QWidget* parent = nullptr);
  // The mode to draw: the voltage at voltage_at and the current at current_at (m from the
  // winding's bottom), the winding height long; an empty voltage draws nothing.
  void Show(std::vector<long double> voltage_at, std::vector<long double> voltage,
            std::vector<long double> current_at, std::vector<long double> current,
            long double height);
  bool empty() const { return voltage_.empty(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<long double> voltage_at_, voltage_, current_at_, current_;
  long double height_ = 0;
};

}  // namespace quibrex
