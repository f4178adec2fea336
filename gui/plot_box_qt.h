// The plot area of the main window: a widget that shows a retained picture, and the canvas that
// draws into that picture with the semantics of a classic paint box.
#pragma once

#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPoint>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/platform.h"
#include "results/plot_cursor.h"

namespace quibrex {

// The Canvas over a QImage. Colours are 0x00BBGGRR; 1-pixel lines leave out their end point.
class ImageCanvas final : public Canvas {
 public:
  // Draws into image, in the font of shown_on, and asks shown_on to show each change.
  // Calls into Qt keep the floating-point flags as they were; the pen state, MoveTo and the
  // integer line drawing of LineTo touch no floating point and skip that cost per segment.
  ImageCanvas(QImage& image, QWidget& shown_on);
  int Width() const override;
  int Height() const override;
  void SetPenColor(uint32_t color) override;
  void SetPenWidth(int width) override;
  void SetPenStyle(PenStyle style) override;
  void SetBrushColor(uint32_t color) override;
  void SetFontColor(uint32_t color) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void TextOut(int x, int y, std::string_view text) override;
  int TextWidth(std::string_view text) const override;
  int TextHeight(std::string_view text) const override;
  // The widget has shown the picture; the next change asks for another paint event.
  void ChangesShown();

 private:
  // Pixels of the line from a to b in the pen's colour and style (dotted: 3 on, 3 off).
  void Line(QPoint a, QPoint b, int width);
  // Asks the widget to show the picture, once until the next paint event.
  void Changed();

  QImage& image_;
  QWidget& shown_on_;
  uint32_t pen_color_ = 0;  // black pen, white brush and black text, as a fresh canvas has
  int pen_width_ = 1;
  PenStyle pen_style_ = PenStyle::Solid;
  uint32_t brush_color_ = 0xFFFFFF;
  uint32_t font_color_ = 0;
  QPoint pen_pos_{0, 0};
  int dot_phase_ = 0;  // position within the dot pattern, carried from one line to the next
  bool change_shown_ = true;
};

// The widget PaintBox1. Its picture changes only through the canvas and the repaint handler;
// a paint event shows the picture as it stands, and over it, never in it, the mouse's cursor
// line with its readout box and the rubber band of a zoom drag.
class PlotBox final : public QWidget {
  Q_OBJECT

 public:
  explicit PlotBox(QWidget* parent);
  // Where the plot is drawn: the retained picture, or a picture being saved while one is set.
  Canvas& canvas() { return drawing_ != nullptr ? *drawing_ : canvas_; }
  void SetCanvas(Canvas* canvas) { drawing_ = canvas; }
  const QImage& image() const { return image_; }
  // Queues one run of the repaint handler on the event loop; several requests make one run.
  void RequestRepaint();
  int repaint_runs() const { return repaint_runs_; }

  // The fields Tmin, Tmax, Vmin and Vmax, which zooming writes and Zoom back restores.
  void SetWindowFields(const std::array<QLineEdit*, 4>& fields) { fields_ = fields; }
  // The readout under the mouse, when one is shown.
  const std::optional<Readout>& readout() const { return readout_; }
  // The context menu's actions, by their text without the ellipsis.
  QMenu* menu() const { return menu_; }
  // The window before the last zoom or fit, restored as its texts were; false when none is left.
  bool ZoomBack();
  // Vmin and Vmax round about every trace of the last plot; false when there is no plot.
  bool FitToTraces();

 signals:
  void painted();  // a paint event has shown the picture

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void RunRepaint();
  // The last complete plot's frame and scales, unset while a command runs or without a plot.
  bool LastScales(PlotFrame* frame, PlotScales* scales) const;
  // The readout at pixel column x, or none outside the frame.
  void UpdateReadout(QPoint at);
  // Writes the window into the fields (the value limits only when values is false), keeping
  // the texts before it for Zoom back, and asks for a repaint.
  void ApplyWindow(const PlotWindow& window, bool times, bool values);
  // The cursor line and the readout box beside the pointer.
  void PaintReadout(QPainter& painter) const;
  void BuildMenu();

  QImage image_;
  ImageCanvas canvas_;
  Canvas* drawing_ = nullptr;
  bool repaint_queued_ = false;
  bool shown_before_ = false;
  int repaint_runs_ = 0;
  std::array<QLineEdit*, 4> fields_{};
  std::vector<std::array<QString, 4>> history_;  // the window texts before each zoom or fit
  std::optional<Readout> readout_;
  int cursor_x_ = 0, cursor_y_ = 0;
  bool dragging_ = false;
  QPoint drag_from_, drag_to_;
  QMenu* menu_ = nullptr;
};

}  // namespace quibrex
