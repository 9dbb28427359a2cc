/*
 * Drives a LogListModel from the process-wide logger and checks the rows, roles and signals a view
 * would get. Lines go into the logger first; the model takes them over when update() is called,
 * when the event loop runs, or when it is constructed on a log that already has lines. Clearing
 * the logger is the exception and empties the model at once. The logger outlives each test, so
 * init() empties it beforehand, and a test that changes its bound has to put the default back
 * itself.
 */
#include "log/LogListModel.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace {

Logger &logger() {
  return Logger::shared();
}

// Row text comes without the line feed that ends a piece in the logger, so expected values here
// are bare.
QString rowText(const LogListModel &model, int row) {
  return model.data(model.index(row), LogListModel::TextRole).toString();
}

QColor rowColour(const LogListModel &model, int row) {
  return model.data(model.index(row), LogListModel::ColourRole).value<QColor>();
}

} // namespace

class LogListModelTest : public QObject {
  Q_OBJECT

private slots:
  // Qt Test runs this before each test function and each data row. It does not reset the logger's
  // bound.
  void init() {
    logger().setEchoToStandardOutput(false);
    logger().clear();
  }

  // Between two updates any number of changes reach the view as at most one
  // removal, one row change and one insertion.
  void followsTheLoggerOncePerUpdate() {
    LogListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    logger().log(QStringLiteral("A"));
    logger().append(QStringLiteral("P1"), LogLevel::progress);
    logger().append(QStringLiteral("P2"), LogLevel::progress);
    // The event loop has not run and update() has not been called, so the model still shows
    // nothing.
    QCOMPARE(model.rowCount(), 0);
    model.update();
    // Three calls make two rows, 0 to 1: P2 had already replaced P1 in the logger, so the view
    // hears of no row change.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(rowText(model, 1), "P2");

    // Row 1 is already in the view, so P3 and P4 together become one change of that row, while B
    // is inserted as row 2.
    logger().append(QStringLiteral("P3"), LogLevel::progress);
    logger().append(QStringLiteral("P4"), LogLevel::progress);
    logger().log(QStringLiteral("WARNING:tool:B"));
    model.update();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 1);
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(inserted.at(1).at(1).toInt(), 2);
    QCOMPARE(inserted.at(1).at(2).toInt(), 2);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(rowText(model, 0), "A");
    QCOMPARE(rowText(model, 1), "P4");
    QCOMPARE(rowText(model, 2), "B");
    QCOMPARE(model.data(model.index(1), LogListModel::LevelRole).toInt(), int(LogLevel::progress));
    QCOMPARE(rowColour(model, 2), Logger::levelColour(LogLevel::warning, false));

    // With nothing new in the logger an update emits neither signal.
    model.update();
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(changed.count(), 1);

    // Clearing comes through as a model reset without waiting for an update.
    logger().clear();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);

    // The progress line before the clear is gone, so P5 has to become a new row instead of a
    // rewrite of row 1.
    logger().append(QStringLiteral("P5"), LogLevel::progress);
    model.update();
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(rowText(model, 0), "P5");
  }

  void updatesByItselfAfterAChange() {
    LogListModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    for (int line = 0; line < 1000; ++line) {
      logger().log(QStringLiteral("line %1").arg(line));
    }
    // wait() returns after the first insertion, so that single one must carry all 1000 rows. No
    // screen size is set here, so the rows do not come in small steps.
    QVERIFY(inserted.wait());
    QCOMPARE(model.rowCount(), 1000);
  }

  // A flood's changes reach the view at most once a frame, however soon after
  // an update they come; the first change on a quiet model reaches it in the
  // turn the logger announces it, with every line appended before.
  void updatesAtMostOnceAFrame() {
    LogListModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    logger().log(QStringLiteral("first"));
    logger().log(QStringLiteral("first's neighbour"));
    QCOMPARE(model.rowCount(), 0);
    // Delivers only the events posted to the logger and runs no timers, which shows that the first
    // update does not wait for a frame.
    QCoreApplication::sendPostedEvents(&logger());
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.rowCount(), 2);
    QElapsedTimer sinceUpdate;
    sinceUpdate.start();
    logger().log(QStringLiteral("second"));
    QVERIFY(inserted.wait());
    // The clock starts just after the update, so it can read slightly less than the full interval;
    // one millisecond of slack covers that.
    QCOMPARE_GE(sinceUpdate.elapsed(), LogListModel::frameInterval - 1);
    QCOMPARE(model.rowCount(), 3);
  }

  // Until the rows fill the screen, each update adds the next few of the log's
  // lines in order; then one update brings the rest. An update asked for (a
  // selection's) brings everything at once.
  void fillsTheFirstScreenAFewRowsAnUpdate() {
    LogListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRowsOnScreen(30);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    for (int line = 0; line < 1000; ++line) {
      logger().log(QStringLiteral("line %1").arg(line));
    }

    QList<int> rowCounts;
    // A wait that times out ends the loop too, so a model that stops short fails the comparison
    // below rather than hanging.
    while (model.rowCount() < 1000 && inserted.wait()) {
      rowCounts.append(model.rowCount());
      // The last row's number must match its position, which would show a skipped or repeated line
      // at the end of a step.
      QCOMPARE(rowText(model, model.rowCount() - 1),
               QStringLiteral("line %1").arg(model.rowCount() - 1));
    }
    const int step = LogListModel::newRowsPerUpdate;
    // Three small steps, then everything left. The number of steps depends on the 30 rows set
    // above as well as on the step size, so changing either may change this list.
    QCOMPARE(rowCounts, (QList<int>{step, 2 * step, 3 * step, 1000}));

    logger().clear();
    logger().log(QStringLiteral("first"));
    logger().log(QStringLiteral("second"));
    for (int line = 0; line < 100; ++line) {
      logger().log(QStringLiteral("more"));
    }
    // After the clear the screen has to be filled anew, yet a direct call brings all 2 + 100 lines
    // without small steps.
    model.update();
    QCOMPARE(model.rowCount(), 102);
  }

  // The first row says how many lines the logger's bound has dropped; the
  // selection stays on the text it covered.
  void showsHowManyEarlierLinesAreGone() {
    logger().setBound({3, 1000});
    // A failed comparison returns from the function early; the guard restores the bound then too,
    // so later tests do not inherit it.
    const auto restoreBound = qScopeGuard([] { logger().setBound(Logger::defaultBound); });
    LogListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const char *line : {"1", "2", "3"}) {
      logger().log(QString::fromLatin1(line));
    }
    model.update();
    model.selection()->startAt(2, 0);
    model.selection()->extendTo(2, 1);
    QCOMPARE(model.selection()->selectedText(), "3");

    logger().log(QStringLiteral("4"));
    model.update();
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(rowText(model, 0), "1 earlier line is no longer shown");
    QCOMPARE(rowText(model, 1), "2");
    QCOMPARE(rowText(model, 3), "4");
    QCOMPARE(model.selection()->selectedText(), "3");

    for (int line = 5; line <= 20; ++line) {
      logger().log(QString::number(line));
    }
    // Of 20 lines the last 3 are kept, so 17 are gone. The selected "3" is among them, which
    // leaves nothing selected.
    model.update();
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(rowText(model, 0), "17 earlier lines are no longer shown");
    QCOMPARE(rowText(model, 1), "18");
    QCOMPARE(rowText(model, 3), "20");
    QVERIFY(!model.selection()->hasSelection());

    // The notice goes with the lines, leaving no row at all.
    logger().clear();
    QCOMPARE(model.rowCount(), 0);
  }

  void startsWithTheNoticeWhenLinesAreAlreadyGone() {
    logger().setBound({2, 1000});
    const auto restoreBound = qScopeGuard([] { logger().setBound(Logger::defaultBound); });
    for (const char *line : {"1", "2", "3"}) {
      logger().log(QString::fromLatin1(line));
    }
    LogListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(rowText(model, 0), "1 earlier line is no longer shown");
    QCOMPARE(rowText(model, 2), "3");
  }

  void startsFromTheLogAsItIs() {
    logger().log(QStringLiteral("INFO:a:first"));
    logger().log(QStringLiteral("second"));

    LogListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(rowText(model, 0), "first");
    QCOMPARE(rowText(model, 1), "second");
  }

  void showsEveryLineBreakAsALineFeed_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("line feed") << "one\ntwo"
                               << "one\ntwo";
    // The pair counts as one break; turning each character into a line feed would show a blank
    // line between.
    QTest::newRow("carriage return and line feed") << "one\r\ntwo"
                                                   << "one\ntwo";
    QTest::newRow("lone carriage return") << "10%|#\r20%|##"
                                          << "10%|#\n20%|##";
    QTest::newRow("empty line") << ""
                                << "";
  }

  void showsEveryLineBreakAsALineFeed() {
    QFETCH(QString, line);
    QFETCH(QString, shown);
    LogListModel model;

    // The progress level matters for the empty case: an empty progress line still makes a row,
    // while an empty plain line adds none.
    logger().append(line, LogLevel::progress);
    model.update();

    QCOMPARE(rowText(model, 0), shown);
  }

  void recoloursEveryRowForADarkPalette() {
    logger().log(QStringLiteral("plain"));
    logger().log(QStringLiteral("ERROR:tool:failed"));
    LogListModel model;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy paletteChanged(&model, &LogListModel::darkPaletteChanged);

    model.setDarkPalette(true);
    // Setting the same value again must emit nothing, so the counts below stay at one.
    model.setDarkPalette(true);

    QCOMPARE(paletteChanged.count(), 1);
    QCOMPARE(changed.count(), 1);
    // One change spans both rows, 0 to 1, since the colour role of each depends on the palette.
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 1);
    QCOMPARE(rowColour(model, 0), Logger::levelColour(LogLevel::plain, true));
    QCOMPARE(rowColour(model, 1), Logger::levelColour(LogLevel::error, true));
  }

  // QFontInfo describes the font actually found on the system, not merely the one requested.
  void offersAMonospacedFont() { QVERIFY(QFontInfo(LogListModel().font()).fixedPitch()); }
};

QTEST_MAIN(LogListModelTest)
#include "tst_LogListModel.moc"
