#include "gui/canvas_geometry_qt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quibrex {

namespace {

// Counter-clockwise angle in degrees of the ray from (cx, cy) towards (x, y), y pointing down.
double RayAngle(double cx, double cy, int x, int y) {
  return std::atan2(cy - y, x - cx) * 180.0 / std::numbers::pi;
}

}  // namespace

QColor ToQColor(uint32_t color) {
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QRect BoxOf(int x1, int y1, int x2, int y2) {
  return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
               QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

ArcAngles ArcAnglesOf(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
  const double start = RayAngle(cx, cy, x3, y3);
  double span = RayAngle(cx, cy, x4, y4) - start;
  while (span <= 0) span += 360;
  if ((x3 == x4 && y3 == y4) || span >= 360 - 1e-9) span = 360;
  return {int(std::lround(start * 16)), int(std::lround(span * 16))};
}

}  // namespace quibrex
