// The geometry dialog's side view of the coil, to scale: the ground line, the secondary
// winding, the topload's section and the primary conductors' sections, the tap marked.
#pragma once

#include <QWidget>
#include <memory>

#include "geometry/side_view.h"

namespace quibrex {

class CoilView final : public QWidget {
  Q_OBJECT

 public:
  explicit CoilView(QWidget* parent = nullptr);
  // Draws view from now on.
  void Show(const geometry::SideView& view);
  const geometry::SideView& view() const { return *view_; }
  // Metres to the widget's pixels under the last paint's scale: 1 m is scale() pixels, and the
  // ground plane's point on the axis is at origin().
  QPointF ToPixels(long double x, long double y) const;
  double scale() const { return scale_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The scale and origin that fit the view's bounds in the widget, with a margin.
  void Fit();

  std::unique_ptr<geometry::SideView> view_;  // large: kept on the heap
  double scale_ = 1;
  QPointF origin_;
};

}  // namespace quibrex
