// Start-up: the application, the main window and the hidden design dialog, then the event loop
// until the main window closes.
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/main_window_qt.h"
#include "app/startup_qt.h"

namespace {

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

long long NowNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Start-up measurement: with QUIBREX_EXIT_AFTER_FIRST_PAINT set, the program prints the
// milliseconds from the launch time given there (nanoseconds since the epoch, or "1" for
// the entry of main) to the first shown picture of the plot area, and exits.
void ExitAfterFirstPaint(long long entered) {
  const char* value = std::getenv("QUIBREX_EXIT_AFTER_FIRST_PAINT");
  if (value == nullptr || value[0] == '\0') return;
  long long launched = std::atoll(value);
  if (launched < 1000000000LL) launched = entered;
  QObject::connect(
      quibrex::Form1->PaintBox1, &quibrex::PlotBox::painted, quibrex::Form1, [launched] {
        if (quibrex::Form1->PaintBox1->repaint_runs() == 0) return;
        std::printf("first paint after %.1f ms\n", double(NowNanoseconds() - launched) / 1e6);
        std::fflush(stdout);
        QCoreApplication::exit(0);
      });
}

}  // namespace

int main(int argc, char** argv) {
  const long long entered = NowNanoseconds();
  if (!HasDisplay()) {
    std::fprintf(stderr, "quibrex: no display found; set DISPLAY or run it under xvfb-run\n");
    return 1;
  }
  QApplication app(argc, argv);
  quibrex::SetUpApplication();
  quibrex::CreateForms();
  ExitAfterFirstPaint(entered);
  quibrex::CentreMainWindow();
  quibrex::Form1->show();
  return app.exec();
}
