// The batch tests' main: a Qt application on the offscreen platform for the pictures and the
// window's canvas, then every test.
#include <gtest/gtest.h>

#include <QApplication>

#include "gui/startup_qt.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  quibrex::SetUpApplication();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
