#include "gui/mode_profile_qt.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/fpu.h"

namespace quibrex {

namespace {

const QColor kVoltage(30, 90, 200);
const QColor kCurrent(200, 110, 20);

// The curve of values at positions, each value over the largest, in rect: position 0 to height
// left to right, 0 to 1 bottom to top.
QPainterPath Curve(const std::vector<long double>& at, const std::vector<long double>& values,
                   long double height, const QRectF& rect) {
  QPainterPath path;
  long double largest = 0;
  for (const long double v : values) largest = std::max(largest, fabsl(v));
  if (largest == 0 || height <= 0) return path;
  for (size_t i = 0; i < values.size() && i < at.size(); ++i) {
    const QPointF point(rect.left() + rect.width() * double(at[i] / height),
                        rect.bottom() - rect.height() * double(fabsl(values[i]) / largest));
    if (i == 0) {
      path.moveTo(point);
    } else {
      path.lineTo(point);
    }
  }
  return path;
}

}  // namespace

ModeProfile::ModeProfile(QWidget* parent) : QWidget(parent) {
  setObjectName("ModeProfile");
  setMinimumHeight(120);
  setAutoFillBackground(true);
  QPalette look = palette();
  look.setColor(QPalette::Window, Qt::white);
  setPalette(look);
}

void ModeProfile::Show(std::vector<long double> voltage_at, std::vector<long double> voltage,
                       std::vector<long double> current_at, std::vector<long double> current,
                       long double height) {
  voltage_at_ = std::move(voltage_at);
  voltage_ = std::move(voltage);
  current_at_ = std::move(current_at);
  current_ = std::move(current);
  height_ = height;
  update();
}

void ModeProfile::paintEvent(QPaintEvent*) {
  FpuFlagsKept keep;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int line = fontMetrics().height();
  const QRectF frame(34, line + 6, width() - 44, height() - 2 * line - 14);
  p.setPen(Qt::black);
  p.drawText(QPointF(frame.left(), line), "First mode along the winding");
  if (voltage_.empty()) {
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(frame, Qt::AlignCenter | Qt::TextWordWrap, "Capacitance=field shows it here.");
    return;
  }
  p.setPen(QPen(Qt::gray, 1));
  p.drawRect(frame);
  p.setPen(QPen(Qt::lightGray, 1, Qt::DotLine));
  p.drawLine(QPointF(frame.left(), frame.center().y()), QPointF(frame.right(), frame.center().y()));
  p.setPen(Qt::black);
  p.drawText(QRectF(0, frame.top() - line / 2.0, 30, line), Qt::AlignRight, "1");
  p.drawText(QRectF(0, frame.bottom() - line / 2.0, 30, line), Qt::AlignRight, "0");
  p.drawText(QPointF(frame.left(), frame.bottom() + line + 2), "base");
  p.drawText(QRectF(frame.right() - 60, frame.bottom() + 4, 60, line), Qt::AlignRight, "top");
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kVoltage, 2));
  p.drawPath(Curve(voltage_at_, voltage_, height_, frame));
  p.setPen(QPen(kCurrent, 2));
  p.drawPath(Curve(current_at_, current_, height_, frame));
  // The legend on the title's line, at its right.
  const QPointF legend(frame.right() - 150, line);
  p.setPen(QPen(kVoltage, 2));
  p.drawLine(legend + QPointF(0, -4), legend + QPointF(16, -4));
  p.setPen(Qt::black);
  p.drawText(legend + QPointF(20, 0), "voltage");
  p.setPen(QPen(kCurrent, 2));
  p.drawLine(legend + QPointF(80, -4), legend + QPointF(96, -4));
  p.setPen(Qt::black);
  p.drawText(legend + QPointF(100, 0), "current");
}

}  // namespace quibrex
