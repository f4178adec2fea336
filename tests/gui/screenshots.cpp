// Screenshots of the window for the README and for looking at: the real coil of the README
// after "Fit to traces" with the readout box at the VC2 peak (window.png, the whole window),
// the plot area with that readout (readout.png) and with a rubber band during a drag
// (rubber_band.png). Usage: gui_screenshots <folder>; scripts/screenshots.sh runs it under Xvfb.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdio>

#include "analysis/circuit.h"
#include "app/parameters.h"
#include "gui/main_window_qt.h"
#include "gui/startup_qt.h"
#include "gui_support.h"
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
  return saved ? 0 : 1;
}
