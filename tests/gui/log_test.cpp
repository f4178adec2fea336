// The message log on the program's window: the lines Log adds to Memo1 after its 21 initial
// lines, Latin-1 texts shown as their characters, a CR LF pair starting a new line, a pending
// fault showing nothing; and the headless platform, which the core's tests read, showing the
// same lines for the same texts.
#include "app/log.h"

#include <QTextBlock>
#include <QtTest>
#include <cfenv>
#include <string>
#include <vector>

#include "app/command.h"
#include "app/controls.h"
#include "app/headless_platform.h"
#include "app/number_format.h"
#include "gui_support.h"

using namespace quibrex;

namespace {

using test::LogLines;

// The texts the next command logs, one Log call each.
std::vector<std::string> texts_to_log;

void LogTexts() {
  for (const std::string& text : texts_to_log) Log(text);
}

// Memo1's lines from index first on.
QStringList MemoLinesFrom(int first) {
  QStringList lines;
  const QTextDocument* log = Form1->Memo1->document();
  for (int i = first; i < log->blockCount(); ++i) lines << log->findBlockByNumber(i).text();
  return lines;
}

QStringList FromLatin1(const std::vector<std::string>& lines) {
  QStringList shown;
  for (const std::string& line : lines)
    shown << QString::fromLatin1(line.data(), qsizetype(line.size()));
  return shown;
}

}  // namespace

class LogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(test::StartProgramAndWaitForFirstPicture());  // the first repaint logs nothing
  }

  void TheFirstLineLoggedIsLine22() {
    QCOMPARE(LogLines(), 21);
    texts_to_log = {"first"};
    QVERIFY(RunCommand(&LogTexts));
    QCOMPARE(LogLines(), 22);
    const QTextDocument* log = Form1->Memo1->document();
    QCOMPARE(log->findBlockByNumber(20).text(),
             QString::fromLatin1(kInitialLog[20].data(), qsizetype(kInitialLog[20].size())));
    QCOMPARE(log->findBlockByNumber(21).text(), QString("first"));
  }

  void TextsShowAsTheirLinesOnBothPlatforms() {
    struct Case {
      const char* name;
      std::vector<std::string> texts;
      QStringList lines;
    };
    const Case cases[] = {
        {"lines in order", {"a", "b"}, {"a", "b"}},
        {"an empty text is an empty line", {"", "after"}, {"", "after"}},
        {"Latin-1 micro sign and degree",
         {"L1= 1000.0000000000 \265H", "\260 \327 \351"},
         {QString::fromUtf8("L1= 1000.0000000000 \u00B5H"),
          QString::fromUtf8("\u00B0 \u00D7 \u00E9")}},
        {"a term listing with its line break",
         {"#1: (1.00000*cos(1.00000*t)+\r\n     0.50000*sin(1.00000*t))*e^(-0.50000*t)"},
         {"#1: (1.00000*cos(1.00000*t)+", "     0.50000*sin(1.00000*t))*e^(-0.50000*t)"}},
        {"pairs at the ends and side by side",
         {"\r\nmiddle\r\n", "x\r\n\r\ny"},
         {"", "middle", "", "x", "", "y"}},
        {"number texts unchanged",
         {"Points reduced to " + IntText(10000),
          "  VC1:" + RealText(-0.5L, 12, 8) + RealText(8e-6L, 12, -1)},
         {"Points reduced to 10000", "  VC1: -0.50000000 8.000E-0006"}},
    };
    Platform* const window = &ThePlatform();
    for (const Case& c : cases) {
      texts_to_log = c.texts;
      const int first = LogLines();
      QVERIFY2(RunCommand(&LogTexts), c.name);
      QCOMPARE(MemoLinesFrom(first), c.lines);

      HeadlessPlatform headless;
      SetPlatform(&headless);
      const bool logged = RunCommand(&LogTexts);
      SetPlatform(window);
      QVERIFY2(logged, c.name);
      QCOMPARE(FromLatin1(headless.NewLogLines()), c.lines);
    }
  }

  void APendingFaultShowsNothingButTheErrorBox() {
    test::BoxWatcher watcher;
    const int lines = LogLines();
    QVERIFY(!RunCommand([] {
      std::feraiseexcept(FE_DIVBYZERO);
      Log("never shown");
    }));
    QCOMPARE(LogLines(), lines);
    QCOMPARE(watcher.seen.size(), size_t(1));
    QCOMPARE(watcher.seen[0].text, QString("Floating point division by zero."));
  }
};

QTEST_MAIN(LogTest)
#include "log_test.moc"
