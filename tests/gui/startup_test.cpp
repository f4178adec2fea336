// Start-up and ending: the program without a display, the program up to its first picture,
// and the end of the event loop when the main window closes.
#include <QProcess>
#include <QtTest>

#include "gui_support.h"

using namespace quibrex;

namespace {

// Runs the event loop as the program does, with a watchdog against a loop that never ends.
int RunLoop(std::function<void()> then) {
  QTimer::singleShot(0, Form1, then);
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(3); });
  watchdog.start(20000);
  return QApplication::exec();
}

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    test::StartProgramWindows();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
  }

  void WithoutADisplayTheProgramSaysSoAndFails_data() {
    QTest::addColumn<QString>("platform");
    QTest::newRow("default platform") << QString();
    QTest::newRow("X11 asked for") << QString("xcb");
    QTest::newRow("Wayland asked for") << QString("wayland");
    QTest::newRow("either") << QString("wayland;xcb");
  }

  void WithoutADisplayTheProgramSaysSoAndFails() {
    QFETCH(QString, platform);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      environment.remove(name);
    if (!platform.isEmpty()) environment.insert("QT_QPA_PLATFORM", platform);
    program.setProcessEnvironment(environment);
    program.start(QUIBREX_PROGRAM, {});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(error.contains("no display found"), qPrintable(error));
    QCOMPARE(error.count('\n'), 1);
  }

  void TheProgramReachesItsFirstPicture() {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QUIBREX_EXIT_AFTER_FIRST_PAINT", "1");
    program.setProcessEnvironment(environment);
    program.start(QUIBREX_PROGRAM, {});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(
        QString::fromLocal8Bit(program.readAllStandardOutput()).startsWith("first paint after"));
  }

  void ClosingTheMainWindowEndsTheLoopWithTheDialogOpen() {
    const int code = RunLoop([] {
      Form2->show();
      QTimer::singleShot(50, Form1, [] { Form1->close(); });
    });
    QCOMPARE(code, 0);
    QVERIFY(!Form1->isVisible());
    Form2->hide();
  }

  void ClosingDuringASearchEndsItAndTheLoop() {
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->LBelemento->item(1)->setSelected(true);  // L1
    Form1->edits[int(Edit::Er1)]->setText("10");
    Form1->edits[int(Edit::Etol2)]->setText("1e-30");
    Form1->edits[int(Edit::Etentativas)]->setText("1000");
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
      if (Form1->Bstop->isEnabled()) Form1->close();
    });
    closer.start(0);
    QElapsedTimer clock;
    clock.start();
    const int code = RunLoop([] { QTest::mouseClick(Form1->Boptimize, Qt::LeftButton); });
    QCOMPARE(code, 0);
    QVERIFY(!Form1->isVisible());
    QVERIFY(clock.elapsed() < 15000);
  }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
