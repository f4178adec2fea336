// The Qt platform layer on the program's windows: fields, log, buttons, dialog, error box,
// repaint requests and the floating-point flags around toolkit calls.
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>
#include <cfenv>

#include "app/command.h"
#include "app/fpu.h"
#include "app/headless_platform.h"
#include "gui/latin1_qt.h"
#include "gui_support.h"
#include "results/measured_trace.h"

using namespace quibrex;

namespace {

// Counts back from the end of the memo: back 0 is the last line, 1 the one before it. Going back
// past the first line gives an invalid block with an empty text, so the tests compare blockCount
// as well.
QString LastLogLine(int back = 0) {
  const QTextDocument* log = Form1->Memo1->document();
  return log->findBlockByNumber(log->blockCount() - 1 - back).text();
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, on the same two windows and the
// same log. The tests therefore measure counts relative to a value taken at their start, and
// several put back the field texts, selection or trace they changed.
class PlatformTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before the other slots. If it fails, Qt Test skips them, so they can use Form1 and Form2
  // without checks of their own.
  void initTestCase() { QVERIFY(test::StartProgramAndWaitForFirstPicture()); }

  void ErrorBoxIsTitledQuibrexWithTheErrorIcon() {
    test::BoxWatcher watcher;
    ThePlatform().ReportError("Floating point division by zero.");
    // QCOMPARE returns from the test when it fails, so checking the size first keeps seen[0] from
    // being read out of an empty list.
    QCOMPARE(watcher.seen.size(), size_t(1));
    QCOMPARE(watcher.seen[0].title, QString("Quibrex"));
    QCOMPARE(watcher.seen[0].text, QString("Floating point division by zero."));
    QCOMPARE(watcher.seen[0].icon, QMessageBox::Critical);
  }

  void ErrorBoxShowsTheEllipsisByteAsTheEllipsis() {
    test::BoxWatcher watcher;
    // Two kinds of byte in one text: 0xB5 has the same number in Latin-1 and Unicode, while the
    // ellipsis is U+2026, outside Latin-1, and needs a mapping of its own.
    ThePlatform().ReportError(std::string("\"12345") + kEllipsis + "\" is not \xB5.");
    QCOMPARE(watcher.seen.size(), size_t(1));
    QCOMPARE(watcher.seen[0].text, QString::fromUtf8("\"12345\u2026\" is not \u00B5."));
  }

  void ErrorBoxShowsAQuotedTextAsTypedNotAsMarkup() {
    // A field text that starts with a tag would otherwise make the box render it as HTML.
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    QTimer answer;
    // The timer fires from the box's own event loop, while ReportError is still waiting. Ticks
    // that find no visible message box do nothing and the next one tries again; accept() then
    // closes the box and lets ReportError return. If no label is found, shown stays empty and the
    // last comparison fails.
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      format = box->textFormat();
      if (const auto* label = box->findChild<QLabel*>("qt_msgbox_label")) shown = label->text();
      box->accept();
    });
    // Must be started before ReportError, which gives control back only after the box has been
    // answered.
    answer.start(10);
    ThePlatform().ReportError("\"<b>1</b>\" is not a valid number for C1.");
    answer.stop();
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shown, QString("\"<b>1</b>\" is not a valid number for C1."));
  }

  void AFailingCommandShowsOneBoxAndKeepsItsLogLines() {
    test::BoxWatcher watcher;
    const int lines = Form1->Memo1->blockCount();
    RunCommand([] {
      ThePlatform().AppendLog("before the fault");
      throw CommandError("Invalid floating point operation");
    });
    QCOMPARE(watcher.seen.size(), size_t(1));
    // The exception text carries no full stop; the one in the box is added on the way from
    // RunCommand to the platform.
    QCOMPARE(watcher.seen[0].text, QString("Invalid floating point operation."));
    // Only the line appended before the throw is added; the error goes to the box and not to the
    // log.
    QCOMPARE(Form1->Memo1->blockCount(), lines + 1);
    QCOMPARE(LastLogLine(), QString("before the fault"));
    QVERIFY(Form1->Bplot->isEnabled());
  }

  void AppendLogSplitsCrLfAndShowsLatin1() {
    const int lines = Form1->Memo1->blockCount();
    ThePlatform().AppendLog("first\r\nsecond");
    ThePlatform().AppendLog("L1=   1000.0000000000 \xB5H");
    ThePlatform().AppendLog("");
    // Two lines from the split text, one from the L1 text and one from the empty text, which still
    // adds a blank line: 2 + 1 + 1 = 4.
    QCOMPARE(Form1->Memo1->blockCount(), lines + 4);
    QCOMPARE(LastLogLine(3), QString("first"));
    QCOMPARE(LastLogLine(2), QString("second"));
    QCOMPARE(LastLogLine(1), QString::fromUtf8("L1=   1000.0000000000 \u00B5H"));
    QCOMPARE(LastLogLine(0), QString());
  }

  void AppendLogSplitsAsTheHeadlessLogDoes() {
    // Texts whose only line breaks are CR LF pairs, at the edges of the splitting (the memo
    // itself also breaks a line at a lone CR or LF that a piece carries).
    const char* const texts[] = {"", "a\r\n", "\r\n", "\r\nb", "a\r\n\r\nb"};
    for (const char* text : texts) {
      // A new headless platform for each text, so that NewLogLines holds the lines of this text
      // alone.
      HeadlessPlatform headless;
      headless.AppendLog(text);
      const std::vector<std::string> expected = headless.NewLogLines();
      const int lines = Form1->Memo1->blockCount();
      ThePlatform().AppendLog(text);
      QCOMPARE(Form1->Memo1->blockCount(), lines + int(expected.size()));
      for (size_t k = 0; k < expected.size(); ++k) {
        // LastLogLine counts from the end, so the index is turned round: with three expected
        // lines, k = 0 looks 2 lines back and k = 2 looks at the last one.
        QCOMPARE(LastLogLine(int(expected.size() - 1 - k)), Latin1(expected[k]));
      }
    }
  }

  void AppendLogScrollsToTheEnd() {
    for (int i = 0; i < 60; ++i) ThePlatform().AppendLog("line " + std::to_string(i));
    QApplication::processEvents();
    QScrollBar* bar = Form1->Memo1->verticalScrollBar();
    // Without a scroll range both value and maximum would be 0 and the next comparison would prove
    // nothing.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    // Also when the user had scrolled back to the top.
    bar->setValue(0);
    ThePlatform().AppendLog("after scrolling back");
    // Compared before and after the events: the scroll has to happen within AppendLog, and pending
    // layout work must not undo it.
    QCOMPARE(bar->value(), bar->maximum());
    QApplication::processEvents();
    QCOMPARE(bar->value(), bar->maximum());
  }

  void EditTextsAreLatin1BothWays() {
    // Two fields of the main window and two of the dialog, so both windows' fields go through the
    // conversion.
    const Edit edits[] = {Edit::Ec1, Edit::Etentativas, Edit::DesignEk, Edit::DesignEc2};
    for (Edit edit : edits) {
      const std::string before = ThePlatform().EditText(edit);
      ThePlatform().SetEditText(edit, "2.5e-6 \xB5");
      QCOMPARE(ThePlatform().EditText(edit), std::string("2.5e-6 \xB5"));
      ThePlatform().SetEditText(edit, before);
    }
    QCOMPARE(Form1->edits[int(Edit::Ec1)]->text(), QString("1e-9"));
    // Here the text is put straight into the widget as Unicode, so reading it is tested without
    // relying on SetEditText.
    Form1->edits[int(Edit::Ert)]->setText(QString::fromUtf8("12\u00B5"));
    QCOMPARE(ThePlatform().EditText(Edit::Ert), std::string("12\xB5"));
    Form1->edits[int(Edit::Ert)]->setText("1000");
    // The dialog's fields are its own, though three share names with the main window's.
    ThePlatform().SetEditText(Edit::DesignEc1, "3e-9");
    QCOMPARE(Form1->edits[int(Edit::Ec1)]->text(), QString("1e-9"));
    QCOMPARE(Form2->edits[2]->text(), QString("3e-9"));
    ThePlatform().SetEditText(Edit::DesignEc1, "1e-9");
  }

  void ListSelectionAndItems() {
    QListWidget* list = Form1->LBelemento;
    list->item(1)->setSelected(true);
    list->item(6)->setSelected(true);
    // Both items have to stay selected together, and the other five indexes have to report false.
    for (int i = 0; i < 7; ++i) QCOMPARE(ThePlatform().ListSelected(i), i == 1 || i == 6);
    QCOMPARE(ThePlatform().ListItem(6), std::string("K"));
    list->clearSelection();
    QVERIFY(!ThePlatform().ListSelected(1));
  }

  void RadioIndexFollowsTheCheckedItem() {
    // Ends on 0, so the first button is left checked for the tests that follow.
    for (int i : {3, 4, 0}) {
      Form1->RGoptItems->button(i)->setChecked(true);
      QCOMPARE(ThePlatform().RadioIndex(), i);
    }
  }

  void UpdateBoxAndButtons() {
    Form2->CBupdate->setChecked(false);
    QVERIFY(!ThePlatform().UpdateChecked());
    Form2->CBupdate->setChecked(true);
    QVERIFY(ThePlatform().UpdateChecked());
    ThePlatform().SetButtonEnabled(Button::Bstop, true);
    QVERIFY(Form1->Bstop->isEnabled());
    ThePlatform().SetButtonEnabled(Button::Bstop, false);
    QVERIFY(!Form1->Bstop->isEnabled());
    ThePlatform().SetButtonEnabled(Button::Bapply, false);
    QVERIFY(!Form2->Bapply->isEnabled());
    ThePlatform().SetButtonEnabled(Button::Bapply, true);
    QVERIFY(Form2->Bapply->isEnabled());
  }

  void DesignDialogShowsOnceAndHides() {
    QVERIFY(!Form2->isVisible());
    ThePlatform().ShowDesignDialog();
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    // A second call on the visible dialog must be harmless: it stays visible, in place and not
    // modal.
    ThePlatform().ShowDesignDialog();
    QVERIFY(Form2->isVisible());
    QCOMPARE(Form2->pos(), QPoint(179, 74));
    QVERIFY(!Form2->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    ThePlatform().HideDesignDialog();
    QVERIFY(!Form2->isVisible());
    QVERIFY(Form1->isVisible());
  }

  void RepaintRequestsAreQueuedAndMerged() {
    const int runs = Form1->PaintBox1->repaint_runs();
    ThePlatform().RequestRepaint();
    ThePlatform().RequestRepaint();
    ThePlatform().RequestRepaint();
    QCOMPARE(Form1->PaintBox1->repaint_runs(), runs);  // never inside the caller
    QVERIFY(test::WaitForRepaintRuns(runs + 1));
    // Time for a surplus run to show itself: three requests must raise the count by exactly 1, not
    // by 3.
    QTest::qWait(50);
    QCOMPARE(Form1->PaintBox1->repaint_runs(), runs + 1);
  }

  void APaintEventShowsTheRetainedPicture() {
    const int runs = Form1->PaintBox1->repaint_runs();
    const QImage before = Form1->PaintBox1->image().copy();
    // repaint() paints the plot area at once, update() only queues a paint event for the window;
    // the wait below lets that one be handled too.
    Form1->PaintBox1->repaint();
    Form1->update();
    QTest::qWait(50);
    QCOMPARE(Form1->PaintBox1->repaint_runs(), runs);
    QCOMPARE(Form1->PaintBox1->image(), before);
    // QImage equality also compares the pixel format, and a grabbed pixmap may convert to another
    // one, so it is brought to RGB32 first.
    const QImage shown = Form1->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, before);
  }

  void UncoveringThePlotAreaShowsThePictureWithoutRecomputing() {
    const int runs = Form1->PaintBox1->repaint_runs();
    const QImage before = Form1->PaintBox1->image().copy();
    QWidget cover;
    cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    cover.setGeometry(QRect(Form1->PaintBox1->mapToGlobal(QPoint(100, 50)), QSize(300, 200)));
    cover.show();
    // The cover has to be really on screen, or hiding it would uncover nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    cover.hide();
    QTest::qWait(100);
    QCOMPARE(Form1->PaintBox1->repaint_runs(), runs);
    QCOMPARE(Form1->PaintBox1->image(), before);
    const QImage shown = Form1->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, before);
  }

  void EachDrawingAsksForAPaintEvent() {
    Canvas& canvas = ThePlatform().PlotCanvas();
    QSignalSpy painted(Form1->PaintBox1, &PlotBox::painted);
    QTest::qWait(50);
    // Drops paint events left over from earlier tests, so that only those caused by the drawing
    // below are counted.
    painted.clear();
    for (uint32_t colour : {Rgb(0, 0, 255), Rgb(0, 255, 0)}) {
      canvas.SetBrushColor(colour);
      canvas.Rectangle(700, 300, 729, 329);
      // wait() sees only signals emitted while it waits; the count also accepts one that came
      // before it began.
      QVERIFY(painted.wait(2000) || painted.count() > 0);
      painted.clear();
      const QImage shown = Form1->PaintBox1->grab().toImage();
      // The point (710, 310) lies inside the rectangle drawn from (700, 300) to (729, 329).
      QCOMPARE(shown.pixel(710, 310), Form1->PaintBox1->image().pixel(710, 310));
    }
    const int runs = Form1->PaintBox1->repaint_runs();
    ThePlatform().RequestRepaint();
    // Waits for the run to finish, so that none stays queued to upset the run counts of later
    // tests.
    QVERIFY(test::WaitForRepaintRuns(runs + 1));
  }

  void PendingEventsRunInsideProcessPendingEvents() {
    bool ran = false;
    // A zero timer fires only when events are processed, so ran can become true only inside the
    // call below.
    QTimer::singleShot(0, Form1, [&ran] { ran = true; });
    ThePlatform().ProcessPendingEvents();
    QVERIFY(ran);
  }

  void ToolkitCallsKeepTheFlags() {
    // A pending fault of the running command survives every platform call...
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(FE_DIVBYZERO);
    ThePlatform().AppendLog("flags kept");
    // Writes the field's own text back, which exercises reading and writing without changing the
    // value.
    ThePlatform().SetEditText(Edit::Ec1, ThePlatform().EditText(Edit::Ec1));
    ThePlatform().PlotCanvas().TextOut(0, 0, "x");
    (void)ThePlatform().PlotCanvas().TextWidth("VC1");
    ThePlatform().ProcessPendingEvents();
    // The whole mask is compared, so this fails both when the division flag is lost and when
    // another, such as FE_INEXACT, is added.
    QCOMPARE(std::fetestexcept(FE_ALL_EXCEPT), FE_DIVBYZERO);
    // ...and no platform call leaves a flag of its own.
    std::feclearexcept(FE_ALL_EXCEPT);
    ThePlatform().ShowDesignDialog();
    ThePlatform().HideDesignDialog();
    ThePlatform().PlotCanvas().Arc(10, 10, 20, 20, 15, 10, 15, 10);
    ThePlatform().RequestRepaint();
    // Called after RequestRepaint so that queued work gets its chance to run before the flags are
    // read.
    ThePlatform().ProcessPendingEvents();
    QCOMPARE(std::fetestexcept(FE_ALL_EXCEPT), 0);
  }

  // A fit's progress in the title: its iterations and its RMS in the loaded trace's unit with a
  // prefix; the end of the search gives the window its own title back. The flags stay as they
  // were, a fault of the fit's own included.
  void FitProgressShowsInTheTitle() {
    struct Case {
      TraceChannel channel;
      int64_t iterations;
      long double rms;
      const char* title;
    };
    // The channel picks the unit, A for IL1 and IL2, V for VC1 and VC2, and the size of the RMS
    // picks the prefix: 0.5 V is shown as 500.000000 mV and 2500 V as 2.50000000 kV, with nine
    // significant digits each time. Only a count of 1 takes the singular "iteration".
    const Case cases[] = {
        {TraceChannel::IL1, 12, 1.23456789e-3L,
         "Quibrex \u2014 fitting: 12 iterations, RMS 1.23456789 mA"},
        {TraceChannel::VC2, 1, 2500, "Quibrex \u2014 fitting: 1 iteration, RMS 2.50000000 kV"},
        {TraceChannel::VC1, 0, 0.5L, "Quibrex \u2014 fitting: 0 iterations, RMS 500.000000 mV"},
        {TraceChannel::IL2, 3, 2.5e-6L,
         "Quibrex \u2014 fitting: 3 iterations, RMS 2.50000000 \u00B5A"},
    };
    for (const Case& c : cases) {
      MeasuredTrace trace;
      trace.settings.channel = c.channel;
      trace.t = {0, 1e-6L};
      trace.v = {0, 0};
      SetMeasuredTrace(trace);
      // Cleared after the trace is set, so that only flags raised by ShowFitProgress can be seen.
      std::feclearexcept(FE_ALL_EXCEPT);
      ThePlatform().ShowFitProgress(c.iterations, c.rms);
      QCOMPARE(std::fetestexcept(FE_ALL_EXCEPT), 0);
      QCOMPARE(Form1->windowTitle(), QString::fromUtf8(c.title));
    }
    std::feraiseexcept(FE_DIVBYZERO);
    // A third has no exact binary value, so formatting it has to round, yet FE_DIVBYZERO must
    // remain the only flag set.
    ThePlatform().ShowFitProgress(5, 1.0L / 3);
    QCOMPARE(std::fetestexcept(FE_ALL_EXCEPT), FE_DIVBYZERO);
    std::feclearexcept(FE_ALL_EXCEPT);
    ThePlatform().EndSearchProgress();
    QCOMPARE(Form1->windowTitle(), QString("Quibrex"));
    // The trace outlives the loop that set it, so it is taken away before the next test.
    RemoveMeasuredTrace();
  }

  void FieldEditsResumeHeldRepaints() {
    // A field the repaint cannot draw holds the repaints after one error box; typing resumes.
    test::BoxWatcher watcher;
    QLineEdit* vmax = Form1->edits[int(Edit::Eymax)];
    vmax->setText("-11");
    const int runs = Form1->PaintBox1->repaint_runs();
    ThePlatform().RequestRepaint();
    QVERIFY(test::WaitForRepaintRuns(runs + 1));
    QCOMPARE(watcher.seen.size(), size_t(1));
    ThePlatform().RequestRepaint();
    // A held repaint still counts as a run, which is why the count rises to runs + 2 while the
    // number of boxes stays at 1.
    QVERIFY(test::WaitForRepaintRuns(runs + 2));
    QCOMPARE(watcher.seen.size(), size_t(1));
    vmax->setFocus();
    // Selects the old text so that the keys replace "-11" instead of adding to it. Key events are
    // used because setText does not emit QLineEdit's textEdited signal.
    vmax->selectAll();
    QTest::keyClicks(vmax, "11");
    QCOMPARE(vmax->text(), QString("11"));
    ThePlatform().RequestRepaint();
    QVERIFY(test::WaitForRepaintRuns(runs + 3));
    QCOMPARE(watcher.seen.size(), size_t(1));
    const QImage& image = Form1->PaintBox1->image();
    QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::white));  // the frame is back
  }
};

// Supplies main() with the application object the widgets need. The moc include below belongs to
// it, since the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(PlatformTest)
#include "platform_test.moc"
