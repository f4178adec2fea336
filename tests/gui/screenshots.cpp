// Screenshots of the window, grown to 1400 x 900, for the README and for looking at: the coil
// of the README after "Fit to traces" with the readout box at the VC2 peak (window.png, the
// whole window), the plot area with that readout (readout.png) and with a rubber band during a
// drag (rubber_band.png); then a noisy IL1 capture of that coil with losses, loaded through the
// trace dialog and fitted from R1, R2 and k12 30 % off, its grey overlay on the fitted model
// (fit.png, the whole window). Then a real-sized coil (15 nF, 18 uH, 0.5 ohm; 22 pF, 60 mH,
// 1.8 kohm; k12 0.15, 12 kV, R factor 100, 1500 points over 50 us) after Fit to traces
// (coil.png), its first 12 us zoomed by a drag (zoom.png), two cursors over one beat where the
// plot area has a fixed cursor (cursors.png), and its light background where the menu offers
// one (light.png). Usage: gui_screenshots <folder> [hidpi]; with "hidpi" (under
// QT_SCALE_FACTOR=2) only the real-sized coil at the window's first size, as hidpi.png.
// scripts/screenshots.sh runs both under Xvfb.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "analysis/circuit.h"
#include "app/drive_fields.h"
#include "app/parameters.h"
#include "capture_support.h"
#include "design/fit.h"
#include "geometry/coil_description.h"
#include "geometry/description_lines.h"
#include "gui/geometry_dialog_qt.h"
#include "gui/help_qt.h"
#include "gui/main_window_qt.h"
#include "gui/measured_trace_qt.h"
#include "gui/startup_qt.h"
#include "gui_support.h"
#include "results/measured_trace.h"
#include "results/plot.h"
#include "results/plot_scale.h"

using namespace quibrex;

namespace {

bool menu_saved = false;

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

// Types the fields' texts and plots with the Plot button, then waits for the picture.
bool PlotFields(const std::vector<std::pair<Edit, const char*>>& texts) {
  for (const auto& [edit, text] : texts) Form1->edits[int(edit)]->setText(text);
  PlotBox* box = Form1->PaintBox1;
  const int runs = box->repaint_runs();
  QTest::mouseClick(Form1->Bplot, Qt::LeftButton);
  box->RequestRepaint();
  return Repainted(runs);
}

// The real-sized coil, after Fit to traces.
bool PlotRealCoil() {
  const bool plotted = PlotFields({{Edit::Ec1, "15n"},
                                   {Edit::El1, "18u"},
                                   {Edit::Er1, "0.5"},
                                   {Edit::Ec2, "22p"},
                                   {Edit::El2, "60m"},
                                   {Edit::Er2, "1.8k"},
                                   {Edit::Ek12, "0.15"},
                                   {Edit::Evc1, "12k"},
                                   {Edit::Ert, "100"},
                                   {Edit::Etmin, "0"},
                                   {Edit::Etmax, "50u"},
                                   {Edit::Eymin, "-11"},
                                   {Edit::Eymax, "11"},
                                   {Edit::Epts, "1500"}});
  PlotBox* box = Form1->PaintBox1;
  const int runs = box->repaint_runs();
  return plotted && box->FitToTraces() && Repainted(runs);
}

// The pixel column of time t in the plot area's last picture.
int ColumnOf(long double t) {
  PlotBox* box = Form1->PaintBox1;
  const PlotFrame frame = FrameFor(box->width(), box->height());
  const PlotScales s = ScalesFor(frame, TMin, TMax, VMin, VMax);
  return int(RoundPixel(s.sx * t + s.ox));
}

// The first 12 us of the real-sized coil, zoomed by a drag over the frame's height, the
// values then fitted to the traces there.
bool ZoomFirst12us(const QString& folder) {
  PlotBox* box = Form1->PaintBox1;
  const PlotFrame frame = FrameFor(box->width(), box->height());
  int runs = box->repaint_runs();
  QTest::mousePress(box, Qt::LeftButton, {}, QPoint(ColumnOf(0), frame.y0));
  QTest::mouseMove(box, QPoint(ColumnOf(12e-6L), frame.y1));
  QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(ColumnOf(12e-6L), frame.y1));
  if (!Repainted(runs)) return false;
  runs = box->repaint_runs();
  if (!box->FitToTraces() || !Repainted(runs)) return false;
  std::printf("zoomed to Tmin %s, Tmax %s, Vmin %s, Vmax %s\n",
              qPrintable(Form1->edits[int(Edit::Etmin)]->text()),
              qPrintable(Form1->edits[int(Edit::Etmax)]->text()),
              qPrintable(Form1->edits[int(Edit::Eymin)]->text()),
              qPrintable(Form1->edits[int(Edit::Eymax)]->text()));
  QTest::mouseMove(box, QPoint(frame.x0 - 40, frame.y1 + 10));  // off the frame
  QTest::qWait(50);
  return Save(Form1, folder, "zoom.png");
}

// Two cursors over one beat of the coil's two modes, 2 pi / (w1 - w2) apart: a click places
// the fixed cursor at the first, the pointer stands at the second. Skipped, and true, where the
// plot area has no fixed cursor: after the click and a move away, nothing stays at its column.
bool TwoCursorsOverABeat(const QString& folder) {
  PlotBox* box = Form1->PaintBox1;
  const PlotFrame frame = FrameFor(box->width(), box->height());
  const long double w1 = fabsl(PoleIm[1]) * TimeScale, w2 = fabsl(PoleIm[3]) * TimeScale;
  const long double beat = 2 * 3.14159265358979323846L / fabsl(w1 - w2);
  const long double first = std::min(2e-6L, TMax / 4);
  const int from = ColumnOf(first), to = std::min(ColumnOf(first + beat), frame.x1 - 1);
  const int row = (frame.y0 + frame.y1) / 2 + 40;
  QTest::mouseMove(box, QPoint(from, row));
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(from, row));
  QTest::mouseMove(box, QPoint((from + to) / 2, row));
  QTest::mouseMove(box, QPoint(to, row));
  QTest::qWait(50);
  const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage picture = box->image().convertToFormat(QImage::Format_RGB32);
  int changed = 0;
  for (int y = frame.y0; y <= frame.y1; ++y)
    changed += shown.pixel(from, y) != picture.pixel(from, y);
  if (changed < (frame.y1 - frame.y0) / 2) {
    std::printf("skipped cursors.png: this build's plot area has no fixed cursor\n");
    QTest::keyClick(box, Qt::Key_Escape);
    return true;
  }
  std::printf("cursors at %.4g us and %.4g us, a beat of %.4g us\n", double(first * 1e6L),
              double((first + beat) * 1e6L), double(beat * 1e6L));
  const bool saved = Save(Form1, folder, "cursors.png");
  QTest::keyClick(box, Qt::Key_Escape);
  return saved;
}

// The menu's "Light background" where there is one: the window with it, then dark again.
bool LightBackground(const QString& folder) {
  PlotBox* box = Form1->PaintBox1;
  QAction* light = nullptr;
  for (QAction* action : box->menu()->actions())
    if (action->text().startsWith("Light background")) light = action;
  if (light == nullptr) {
    std::printf("skipped light.png: this build's plot menu has no light background\n");
    return true;
  }
  int runs = box->repaint_runs();
  light->trigger();
  Repainted(runs);
  QTest::qWait(50);
  const bool saved = Save(Form1, folder, "light.png");
  runs = box->repaint_runs();
  light->trigger();
  Repainted(runs);
  return saved;
}

// The screen's pixels over the window and the popup beside it (a menu, a tooltip), which a
// widget's own picture leaves out: under Xvfb, without a window manager, as shown.
bool SaveScreen(const QRect& popup, const QString& folder, const char* name) {
  const QRect area = Form1->frameGeometry().united(popup);
  const QString path = QDir(folder).filePath(name);
  const bool saved = QGuiApplication::primaryScreen()
                         ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                         .save(path, "PNG");
  std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
  return saved;
}

// The File menu open (menu.png), the tooltip of C2 (tooltip.png) and the help page
// (help.png), over the real-sized coil.
bool SaveMenusAndHelp(const QString& folder) {
  QMenu* file = Form1->FileMenu;
  // The menu runs its own event loop: it is taken from the screen, then closed, from within.
  QTimer::singleShot(300, file, [folder, file] {
    menu_saved = SaveScreen(file->geometry(), folder, "menu.png");
    file->close();
  });
  const QRect bar = Form1->MenuBar->actionGeometry(file->menuAction());
  file->exec(Form1->MenuBar->mapToGlobal(bar.bottomLeft()));
  QLineEdit* c2 = Form1->edits[int(Edit::Ec2)];
  QToolTip::showText(c2->mapToGlobal(QPoint(8, c2->height() + 4)), c2->toolTip(), c2);
  QTest::qWait(300);
  QRect tip(c2->mapToGlobal(QPoint(0, 0)), QSize(720, 80));
  bool saved = SaveScreen(tip, folder, "tooltip.png") && menu_saved;
  QToolTip::hideText();
  ShowHelp(Form1);
  QWidget* help = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == "HelpWindow") help = window;
  if (help == nullptr || !QTest::qWaitForWindowExposed(help)) return false;
  QTest::qWait(300);
  saved = Save(help, folder, "help.png") && saved;
  help->close();
  return saved;
}

// A real-sized spark-gap coil (10 nF, 60 uH, 0.5 ohm; 15 pF, 40 mH, 60 ohm; k12 0.2, 10 kV)
// with a 50 V arc that goes out at the first notch, plotted over 40 us with the currents at
// R factor 1000 and fitted to its traces, its Spark gap block in the log (sparkgap.png, the whole window). The settings go back
// to their defaults after.
bool SaveSparkGap(const QString& folder) {
  Form1->gap_edits[0]->setText("50");
  Form1->gap_edits[1]->setText("notch 1");
  const bool plotted = PlotFields({{Edit::Ec1, "10n"},
                                   {Edit::El1, "60u"},
                                   {Edit::Er1, "0.5"},
                                   {Edit::Ec2, "15p"},
                                   {Edit::El2, "40m"},
                                   {Edit::Er2, "60"},
                                   {Edit::Ek12, "0.2"},
                                   {Edit::Evc1, "10k"},
                                   {Edit::Ert, "1000"},
                                   {Edit::Etmin, "0"},
                                   {Edit::Etmax, "40u"},
                                   {Edit::Eymin, "-11"},
                                   {Edit::Eymax, "11"},
                                   {Edit::Epts, "1500"}});
  PlotBox* box = Form1->PaintBox1;
  const int runs = box->repaint_runs();
  bool saved = plotted && box->FitToTraces() && Repainted(runs);
  QTest::mouseMove(box, QPoint(20, box->height() - 5));  // off the frame: no readout
  QTest::qWait(50);
  saved = Save(Form1, folder, "sparkgap.png") && saved;
  Form1->gap_edits[0]->setText("0");
  Form1->gap_edits[1]->setText("never");
  return saved;
}

// A half bridge on a 325 V bus driving 68 nF and 6.3 uH into a secondary of 30 mH and 14.4 pF
// (k12 0.2) from rest for 80 us with a 400 A limit that stops the burst, plotted over 100 us with
// the currents at R factor 1000 and fitted to its traces: the bridge's strip under the frame,
// the limit's line and the Drive block in the log (driven.png, the whole window). The settings
// go back to their defaults after.
bool SaveDriven(const QString& folder) {
  const char* const drive[] = {"half", "325", "80u", "0", "400", "stop"};
  for (int i = 0; i < kDriveFieldCount; ++i) Form1->drive_edits[size_t(i)]->setText(drive[i]);
  const bool plotted = PlotFields({{Edit::Ec1, "68n"},
                                   {Edit::El1, "6.3u"},
                                   {Edit::Er1, "0.05"},
                                   {Edit::Ec2, "14.4p"},
                                   {Edit::El2, "30m"},
                                   {Edit::Er2, "40"},
                                   {Edit::Ek12, "0.2"},
                                   {Edit::Evc1, "0"},
                                   {Edit::Ert, "1000"},
                                   {Edit::Etmin, "0"},
                                   {Edit::Etmax, "100u"},
                                   {Edit::Eymin, "-11"},
                                   {Edit::Eymax, "11"},
                                   {Edit::Epts, "2000"}});
  PlotBox* box = Form1->PaintBox1;
  const int runs = box->repaint_runs();
  bool saved = plotted && box->FitToTraces() && Repainted(runs);
  QTest::mouseMove(box, QPoint(20, box->height() - 5));  // off the frame: no readout
  QTest::qWait(50);
  saved = Save(Form1, folder, "driven.png") && saved;
  const DriveTexts defaults = DefaultDriveTexts();
  for (int i = 0; i < kDriveFieldCount; ++i)
    Form1->drive_edits[size_t(i)]->setText(QString::fromLatin1(defaults[size_t(i)].c_str()));
  return saved;
}

// The README's coil from its geometry: a 1000-turn secondary with a toroid and a 15-turn flat
// primary, C1 15 nF, the tap tuned to the secondary, in the geometry dialog (geometry.png).
bool SaveGeometryDialog(const QString& folder) {
  Form1->edits[int(Edit::Ec1)]->setText("15n");
  const std::pair<const char*, const char*> coil[] = {
      {"SecondaryDiameter", "0.16m"}, {"SecondaryHeight", "0.6m"},
      {"SecondaryTurns", "1000"},     {"SecondaryWire", "AWG 26"},
      {"SecondaryBase", "0.5m"},      {"Topload", "toroid"},
      {"ToploadDiameter", "0.6m"},    {"ToploadTube", "0.15m"},
      {"ToploadHeight", "0.175m"},    {"Primary", "flat"},
      {"PrimaryInner", "0.22m"},      {"PrimaryPitch", "15mm"},
      {"PrimaryConductor", "6mm"},    {"PrimaryTurns", "15"},
      {"PrimaryTap", "12"},           {"PrimaryHeight", "0"},
      {"PrimaryLeads", "1m"}};
  geometry::DescriptionLines lines;
  for (const auto& [key, text] : coil) {
    geometry::AssignDescription(lines.coil, key, text);
    lines.texts[geometry::DescriptionKeyIndex(key)] = text;
  }
  ShowGeometryDialog();
  FormGeometry->Load(lines);
  if (!QTest::qWaitForWindowExposed(FormGeometry)) return false;
  QTest::mouseClick(FormGeometry->BtuneTap, Qt::LeftButton);
  QTest::qWait(300);
  const bool saved = Save(FormGeometry, folder, "geometry.png");
  FormGeometry->hide();
  return saved;
}

// The real-sized coil, its zoom, its two cursors and its light background.
bool SaveRealCoil(const QString& folder) {
  if (TheMeasuredTrace() != nullptr) DropMeasuredTrace();
  Form1->LBelemento->clearSelection();
  if (!PlotRealCoil()) return false;
  PlotBox* box = Form1->PaintBox1;
  QTest::mouseMove(box, QPoint(20, box->height() - 5));  // off the frame: no readout
  QTest::qWait(50);
  bool saved = Save(Form1, folder, "coil.png");
  saved = LightBackground(folder) && saved;
  saved = TwoCursorsOverABeat(folder) && saved;
  saved = SaveMenusAndHelp(folder) && saved;
  saved = ZoomFirst12us(folder) && saved;
  saved = SaveSparkGap(folder) && saved;
  saved = SaveDriven(folder) && saved;
  return SaveGeometryDialog(folder) && saved;
}

// At QT_SCALE_FACTOR=2: the real-sized coil in the window at its first size.
int SaveHiDpi(const QString& folder) {
  if (!PlotRealCoil()) return 1;
  QTest::mouseMove(Form1->PaintBox1, QPoint(20, Form1->PaintBox1->height() - 5));
  QTest::qWait(50);
  std::printf("device pixel ratio %g\n", Form1->devicePixelRatioF());
  return Save(Form1, folder, "hidpi.png") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const bool hidpi = argc == 3 && std::strcmp(argv[2], "hidpi") == 0;
  if (argc != 2 && !hidpi) {
    std::fprintf(stderr, "usage: gui_screenshots <folder> [hidpi]\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  test::StartProgramWindows();
  if (!QTest::qWaitForWindowExposed(Form1) || !test::WaitForRepaintRuns(1)) return 1;
  if (hidpi) return SaveHiDpi(folder);
  Form1->resize(1400, 900);
  if (!QTest::qWaitFor([] {
        return Form1->PaintBox1->image().size() ==
               Form1->PaintBox1->size() * Form1->devicePixelRatioF();
      }))
    return 1;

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
  saved = SaveFit(folder) && saved;
  return SaveRealCoil(folder) && saved ? 0 : 1;
}
