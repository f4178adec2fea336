#include "gui/coil_view_qt.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/fpu.h"
#include "app/number_format.h"
#include "gui/latin1_qt.h"

namespace quibrex {

namespace {

constexpr int kMargin = 14;        // pixels around the drawing
constexpr double kThinnest = 1.5;  // pixels: a winding thinner than this is drawn so wide
const QColor kCopper(184, 115, 51);
const QColor kUnused(150, 150, 150);  // turns beyond the tap
const QColor kTopload(200, 204, 210);
const QColor kTap(200, 30, 30);

// The length of a scale bar of about a quarter of width_m: 1, 2 or 5 times a power of ten.
long double ScaleBarLength(long double width_m) {
  const long double target = width_m / 4;
  const long double decade = powl(10, floorl(log10l(target)));
  for (const long double step : {5.0L, 2.0L, 1.0L})
    if (step * decade <= target) return step * decade;
  return decade;
}

}  // namespace

CoilView::CoilView(QWidget* parent)
    : QWidget(parent), view_(std::make_unique<geometry::SideView>()) {
  setObjectName("CoilView");
  setMinimumSize(300, 330);
  setAutoFillBackground(true);
  QPalette look = palette();
  look.setColor(QPalette::Window, Qt::white);
  setPalette(look);
}

void CoilView::Show(const geometry::SideView& view) {
  *view_ = view;
  Fit();
  update();
}

void CoilView::Fit() {
  const geometry::SideRect& b = view_->bounds;
  const double w = std::max(1e-9, double(b.x1 - b.x0));
  const double h = std::max(1e-9, double(b.y1 - b.y0));
  const double room_x = std::max(1, width() - 2 * kMargin);
  const double room_y = std::max(1, height() - 2 * kMargin - 18);  // the scale bar's line
  scale_ = std::min(room_x / w, room_y / h);
  // The drawing's centre in the middle, its lowest point above the bottom margin.
  origin_ = QPointF(width() / 2.0,
                    height() - kMargin - 18 + double(b.y0) * scale_ - (room_y - h * scale_) / 2);
}

QPointF CoilView::ToPixels(long double x, long double y) const {
  return {origin_.x() + double(x) * scale_, origin_.y() - double(y) * scale_};
}

void CoilView::paintEvent(QPaintEvent*) {
  FpuFlagsKept keep;
  Fit();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const geometry::SideView& v = *view_;
  const bool empty =
      !v.has_winding && v.topload_count == 0 && v.section_count == 0 && v.ring_count == 0;
  if (empty) {
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin),
               Qt::AlignCenter | Qt::TextWordWrap,
               "The coil is drawn here to scale as its sizes are given.");
    return;
  }
  // The ground line across the whole view, hatched underneath.
  const double ground = ToPixels(0, 0).y();
  p.setPen(QPen(Qt::black, 1.5));
  p.drawLine(QPointF(4, ground), QPointF(width() - 4, ground));
  p.setPen(QPen(Qt::gray, 1));
  for (int x = 8; x < width() - 4; x += 10)
    p.drawLine(QPointF(x, ground), QPointF(x - 6, ground + 6));
  // The axis.
  p.setPen(QPen(Qt::gray, 1, Qt::DashDotLine));
  p.drawLine(ToPixels(0, v.bounds.y0), ToPixels(0, v.bounds.y1));
  // The secondary winding's layer.
  if (v.has_winding) {
    p.setPen(Qt::NoPen);
    p.setBrush(kCopper);
    for (const geometry::SideRect& r : {v.winding_left, v.winding_right}) {
      QRectF box(ToPixels(r.x0, r.y1), ToPixels(r.x1, r.y0));
      if (box.width() < kThinnest) {
        const double grow = (kThinnest - box.width()) / 2;
        box.adjust(-grow, 0, grow, 0);
      }
      p.drawRect(box);
    }
  }
  // The topload's section.
  p.setPen(QPen(Qt::darkGray, 1.2));
  p.setBrush(kTopload);
  for (int32_t i = 0; i < v.topload_count; ++i) {
    const geometry::SideCircle& c = v.topload[i];
    const double r = std::max(1.0, double(c.r) * scale_);
    p.drawEllipse(ToPixels(c.x, c.y), r, r);
  }
  // A strike ring's sections, grounded: dark grey.
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::darkGray);
  for (int32_t i = 0; i < v.ring_count; ++i) {
    const geometry::SideCircle& c = v.ring[i];
    const double r = std::max(1.5, double(c.r) * scale_);
    p.drawEllipse(ToPixels(c.x, c.y), r, r);
  }
  // The primary's sections: filled up to the tap, outlined beyond it.
  for (int32_t i = 0; i < v.section_count; ++i) {
    const geometry::SidePrimarySection& s = v.sections[i];
    const double r = std::max(1.5, double(s.circle.r) * scale_);
    if (s.in_use) {
      p.setPen(QPen(kCopper.darker(130), 1));
      p.setBrush(kCopper);
    } else {
      p.setPen(QPen(kUnused, 1));
      p.setBrush(Qt::NoBrush);
    }
    p.drawEllipse(ToPixels(s.circle.x, s.circle.y), r, r);
  }
  // The tap: a red mark on the centre line where the tap's clip sits.
  if (v.has_tap) {
    const QPointF at = ToPixels(v.tap_x, v.tap_y);
    p.setPen(QPen(kTap, 2));
    p.drawLine(at + QPointF(0, 4), at + QPointF(0, 14));
    p.drawLine(at + QPointF(-4, 8), at + QPointF(0, 4));
    p.drawLine(at + QPointF(4, 8), at + QPointF(0, 4));
    p.drawText(at + QPointF(5, 24), "tap");
  }
  // The scale bar.
  const long double bar = ScaleBarLength((width() - 2 * kMargin) / scale_);
  const double bar_px = double(bar) * scale_;
  const QPointF left(kMargin, height() - kMargin);
  p.setPen(QPen(Qt::black, 1.5));
  p.drawLine(left, left + QPointF(bar_px, 0));
  p.drawLine(left + QPointF(0, -4), left + QPointF(0, 4));
  p.drawLine(left + QPointF(bar_px, -4), left + QPointF(bar_px, 4));
  p.drawText(left + QPointF(bar_px + 6, 4), QString::fromUtf8(PrefixedText(bar, "m", 3)));
}

}  // namespace quibrex
