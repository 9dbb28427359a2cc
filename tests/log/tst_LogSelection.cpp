/*
 * Sets an anchor and a cursor in a LogSelection and compares the selected text, the per-row ranges
 * a view paints, and the clipboard. Each test builds its model after init() has filled the shared
 * logger, so it starts with the same three rows. Positions are a row and a character offset into
 * the text shown there, and the selection can be read as text or, through the model's roles, as a
 * start and end for each row. Later tests change the log under an existing selection.
 */
#include "log/LogListModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

Logger &logger() {
  return Logger::shared();
}

using Range = std::pair<int, int>;

} // namespace

class LogSelectionTest : public QObject {
  Q_OBJECT

private slots:
  // The offsets in the tests count on these texts: "alpha beta" has 10 characters once its prefix
  // is removed, "gamma" 5 and "delta epsilon" 13.
  void init() {
    logger().setEchoToStandardOutput(false);
    logger().clear();
    logger().log(QStringLiteral("INFO:a:alpha beta"));
    logger().log(QStringLiteral("gamma"));
    logger().log(QStringLiteral("delta epsilon"));
  }

  void selectsTextBetweenAnchorAndCursor_data() {
    QTest::addColumn<int>("anchorRow");
    QTest::addColumn<int>("anchorOffset");
    QTest::addColumn<int>("cursorRow");
    QTest::addColumn<int>("cursorOffset");
    QTest::addColumn<QString>("expected");

    QTest::newRow("within a row") << 0 << 6 << 0 << 10 << "beta";
    QTest::newRow("across rows") << 0 << 6 << 2 << 5 << "beta\ngamma\ndelta";
    QTest::newRow("dragged backwards") << 2 << 5 << 0 << 6 << "beta\ngamma\ndelta";
    QTest::newRow("backwards within a row") << 2 << 13 << 2 << 6 << "epsilon";
    // Ending at offset 0 of the next row takes in the line break before it but none of that row's
    // text.
    QTest::newRow("up to the start of the next row") << 1 << 0 << 2 << 0 << "gamma\n";
    QTest::newRow("nothing between") << 1 << 2 << 1 << 2 << "";
    // Offset 100 is cut to the row's length of 10, so row 0 gives only its line break.
    QTest::newRow("offset past the row's end") << 0 << 100 << 1 << 3 << "\ngam";
    QTest::newRow("offset -1 is the row's end") << 1 << -1 << 2 << 5 << "\ndelta";
    // A row beyond the end means the end of the last row, whatever the offset; a row before the
    // first means the start of row 0, so the 7 below is ignored.
    QTest::newRow("past the last row") << 1 << 0 << 99 << 0 << "gamma\ndelta epsilon";
    QTest::newRow("before the first row") << 1 << 2 << -1 << 7 << "alpha beta\nga";
  }

  void selectsTextBetweenAnchorAndCursor() {
    QFETCH(int, anchorRow);
    QFETCH(int, anchorOffset);
    QFETCH(int, cursorRow);
    QFETCH(int, cursorOffset);
    QFETCH(QString, expected);
    LogListModel model;
    LogSelection &selection = *model.selection();

    selection.startAt(anchorRow, anchorOffset);
    selection.extendTo(cursorRow, cursorOffset);

    QCOMPARE(selection.selectedText(), expected);
    // An anchor and cursor at the same place count as no selection.
    QCOMPARE(selection.hasSelection(), !expected.isEmpty());
  }

  // Rows paint what the model's selection roles say, so every row whose range
  // changed must be announced, also rows the cursor has left.
  void repaintsTheRowsItTouches() {
    LogListModel model;
    LogSelection &selection = *model.selection();
    selection.startAt(0, 6);
    selection.extendTo(2, 5);

    // Row 0 is selected from 6 to its end at 10, row 1 as a whole, and row 2 up to the cursor.
    QCOMPARE(rangesOf(model), (QList<Range>{{6, 10}, {0, 5}, {0, 5}}));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The cursor leaves row 2, whose range falls back to {0, 0}. One announcement covers rows 0 to
    // 2, the old cursor row included, or a view would go on painting it as selected.
    selection.extendTo(1, 2);

    QCOMPARE(rangesOf(model), (QList<Range>{{6, 10}, {0, 2}, {0, 0}}));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 2);

    selection.clear();
    QCOMPARE(rangesOf(model), (QList<Range>{{0, 0}, {0, 0}, {0, 0}}));
    QVERIFY(!selection.hasSelection());
  }

  void selectsAllAndCopies() {
    LogListModel model;
    LogSelection &selection = *model.selection();
    QSignalSpy selectionChanged(&selection, &LogSelection::selectionChanged);

    selection.selectAll();
    selection.copy();

    // The one signal is from selectAll(); copying does not change the selection.
    QCOMPARE(selectionChanged.count(), 1);
    QCOMPARE(selection.selectedText(), "alpha beta\ngamma\ndelta epsilon");
    QCOMPARE(QGuiApplication::clipboard()->text(), "alpha beta\ngamma\ndelta epsilon");
  }

  void copyWithoutSelectionKeepsTheClipboard() {
    LogListModel model;
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));

    // startAt() alone sets a position with nothing between anchor and cursor, so copy() has no
    // text to put on the clipboard.
    model.selection()->startAt(1, 2);
    model.selection()->copy();

    QCOMPARE(QGuiApplication::clipboard()->text(), "kept");
  }

  void clearingTheLogDropsTheSelection() {
    LogListModel model;
    LogSelection &selection = *model.selection();
    selection.selectAll();
    // Created after selectAll(), so it counts only the signal that clearing causes.
    QSignalSpy selectionChanged(&selection, &LogSelection::selectionChanged);

    logger().clear();

    QCOMPARE(selectionChanged.count(), 1);
    QVERIFY(!selection.hasSelection());
    QCOMPARE(selection.selectedText(), QString());

    // With no rows there is nothing to select, and row 5 must not be remembered as a selection
    // that the next line would fall into.
    selection.selectAll();
    selection.extendTo(5, 5);
    QVERIFY(!selection.hasSelection());

    logger().log(QStringLiteral("after"));
    QCOMPARE(selection.selectedText(), QString());
    // No update() and no event loop come between logging and this call, so selecting all has to
    // bring in the new line itself.
    selection.selectAll();
    QCOMPARE(selection.selectedText(), "after");
  }

  // A progress update may shorten the last row under a selection.
  void keepsWithinARewrittenLastRow() {
    logger().append(QStringLiteral("Running pass 10%"), LogLevel::progress);
    LogListModel model;
    LogSelection &selection = *model.selection();
    selection.startAt(2, 6);
    // Offset 16 is the end of "Running pass 10%".
    selection.extendTo(3, 16);

    logger().append(QStringLiteral("Done"), LogLevel::progress);

    // The new text replaces row 3 and is 4 characters long, so the cursor's 16 is cut to 4. The
    // part in row 2 stays as it was.
    QCOMPARE(selection.selectedText(), "epsilon\nDone");
    QCOMPARE(model.data(model.index(3), LogListModel::SelectionEndRole).toInt(), 4);
  }

private:
  // Reads the ranges through the same roles a view uses, one pair per row from the top; {0, 0} is
  // a row with nothing selected.
  static QList<Range> rangesOf(const LogListModel &model) {
    QList<Range> ranges;
    for (int row = 0; row < model.rowCount(); ++row) {
      const QModelIndex index = model.index(row);
      ranges.append({model.data(index, LogListModel::SelectionStartRole).toInt(),
                     model.data(index, LogListModel::SelectionEndRole).toInt()});
    }
    return ranges;
  }
};

// The clipboard needs a GUI application, which this main provides.
QTEST_MAIN(LogSelectionTest)
#include "tst_LogSelection.moc"
