// Screenshots of the window for the README and for looking at: the real coil of the README
// after "Fit to traces" with the readout box at the VC2 peak (window.png, the whole window),
// the plot area with that readout (readout.png) and with a rubber band during a drag
// (rubber_band.png); then a noisy IL1 capture of that coil with losses, loaded through the
// trace dialog and fitted from R1, R2 and k12 30 % off, its grey overlay on the fitted model
// (fit.png, the whole window). Usage: gui_screenshots <folder>; scripts/screenshots.sh runs it
// under Xvfb.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QTest>
#include <cstdio>

#include "analysis/circuit.h"
#include "app/parameters.h"
#include "capture_support.h"
#include "design/fit.h"
#include "gui/main_window_qt.h"
#include "gui/measured_trace_qt.h"
#include "gui/startup_qt.h"
#include "gui_support.h"
#include "results/measured_trace.h"
#include "results/plot.h"
#include "results/plot_scale.h"

using namespace quibrex;

namespace {

// Saves the widget's picture as it is shown, under folder/name.
bool Save(QWidget* widget, const QString& folder, const char* name) {
  const QString path = QDir(folder).filePath(name);
  const bool saved = widget->grab().toImage().save(path, "PNG");
  std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
  return saved;
}

// Waits for the repaint handler to have run once more than runs.
bool Repainted(int runs) {
  return test::WaitForRepaintRuns(runs + 1);
}

// The capture's file for the open dialog.
QString capture_path;
QString ChooseCapture(QWidget*, const QString&, const QString&) {
  return capture_path;
}

// The real coil with a spark gap's 3 ohm in the primary and 300 ohm in the secondary, a scope's
// 2500 points of IL1 over 60 us with 1 % noise, loaded as a trace (the settings dialog accepted
// as it opens: IL1, scale 1, offset 0) and fitted from R1 3.9, R2 210 and k12 0.126: the
// whole window after the fit, the plot fitted to the traces, as fit.png.
bool SaveFit(const QString& folder) {
  const reference::Elements truth{4.7e-9L, 55e-6L, 3, 18e-12L, 48e-3L, 300, 0.18L, 20000};
  const MeasuredTrace capture =
      reference::Capture(truth, TraceChannel::IL1, 60e-6L, 2500, 0.01L, 2026);
  capture_path = QDir(folder).filePath("scope-il1.csv");
  if (!test::WriteBytes(capture_path, test::CaptureText(capture, 1, 0, "Time (s),IL1 (A)")))
    return false;
  const std::pair<Edit, const char*> start[] = {
      {Edit::Er1, "3.9"}, {Edit::Er2, "210"}, {Edit::Ek12, "0.126"}, {Edit::Etmax, "60u"}};
  for (const auto& [edit, text] : start) Form1->edits[int(edit)]->setText(text);
  PlotBox* box = Form1->PaintBox1;
  int runs = box->repaint_runs();
  box->RequestRepaint();
  if (!Repainted(runs)) return false;

  ChooseOpenFile = &ChooseCapture;
  QTimer accept;
  QObject::connect(&accept, &QTimer::timeout, [] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog != nullptr && dialog->objectName() == "TraceDialog") dialog->accept();
  });
  accept.start(10);
  runs = box->repaint_runs();
  LoadMeasuredTrace(box);
  accept.stop();
  if (TheMeasuredTrace() == nullptr || !Repainted(runs)) return false;

  QListWidget* list = Form1->LBelemento;
  list->clearSelection();
  for (int row : {2, 5, 6}) list->item(row)->setSelected(true);  // R1, R2, K
  runs = box->repaint_runs();
  FitSelectedElements();
  if (!LastFit().converged || !Repainted(runs)) return false;
  runs = box->repaint_runs();
  if (!box->FitToTraces() || !Repainted(runs)) return false;
  QTest::mouseMove(box, QPoint(40, 320));  // off the frame: no readout over the overlay
  QTest::qWait(50);
  return Save(Form1, folder, "fit.png");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: gui_screenshots <folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  test::StartProgramWindows();
  if (!QTest::qWaitForWindowExposed(Form1) || !test::WaitForRepaintRuns(1)) return 1;

  // The real coil: C1 4.7 nF, L1 55 uH, C2 18 pF, L2 48 mH, k12 0.18, VC1(0) 20 kV.
  const std::pair<Edit, const char*> coil[] = {{Edit::Ec1, "4.7n"},  {Edit::El1, "55u"},
                                               {Edit::Ec2, "18p"},   {Edit::El2, "48m"},
                                               {Edit::Ek12, "0.18"}, {Edit::Evc1, "20k"}};
  for (const auto& [edit, text] : coil) Form1->edits[int(Edit(edit))]->setText(text);
  PlotBox* box = Form1->PaintBox1;
  int runs = box->repaint_runs();
  QTest::mouseClick(Form1->Bplot, Qt::LeftButton);
  box->RequestRepaint();
  if (!Repainted(runs)) return 1;
  runs = box->repaint_runs();
  if (!box->FitToTraces() || !Repainted(runs)) return 1;

  // The pointer on the VC2 peak's column.
  const PlotFrame frame = FrameFor(box->width(), box->height());
  const PlotScales s = ScalesFor(frame, TMin, TMax, VMin, VMax);
  const QPoint peak(int(RoundPixel(s.sx * TPeak + s.ox)),
                    int(RoundPixel(s.sy * Outputs[2].MaxValue + s.oy)));
  QTest::mouseMove(box, peak);
  QTest::qWait(50);
  bool saved = Save(Form1, folder, "window.png") && Save(box, folder, "readout.png");

  // A drag under way: the rubber band, then a release where it began, which is a click.
  QTest::mousePress(box, Qt::LeftButton, {}, QPoint(200, 60));
  QTest::mouseMove(box, QPoint(420, 220));
  QTest::qWait(50);
  saved = Save(box, folder, "rubber_band.png") && saved;
  QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(200, 60));
  return SaveFit(folder) && saved ? 0 : 1;
}
