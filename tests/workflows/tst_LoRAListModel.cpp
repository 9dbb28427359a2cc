/*
 * Drives the list model through its own calls and through the generic Qt model interface, checking
 * that both see the same rows. Each test builds a fresh model, so no state passes between them.
 */
#include "LoRAListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

class TestLoRAListModel : public QObject {
  Q_OBJECT

private:
  static QUrl file(const QString &path) { return QUrl::fromLocalFile(path); }
  // Looks the role number up by its name, the reverse of how roleNames() maps them. An unknown
  // name gives 0, which is Qt::DisplayRole, so a misspelt name does not fail by itself.
  static QVariant role(const LoRAListModel &model, int row, const QByteArray &name) {
    return model.data(model.index(row), model.roleNames().key(name));
  }

private slots:
  void appendedEntriesStartAtRatioOneInOrder() {
    LoRAListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.append(file("/l/style.safetensors"));
    model.append(file("/l/style.safetensors"));
    model.append(file("/l/my lora.safetensors"));

    QCOMPARE(model.count(), 3);
    QCOMPARE(model.entries().at(0), (LoRAInfo{file("/l/style.safetensors"), 1.0}));
    QCOMPARE(model.entries().at(1), (LoRAInfo{file("/l/style.safetensors"), 1.0}));
    QCOMPARE(role(model, 2, "fileName").toString(), QString("my lora.safetensors"));
    QCOMPARE(role(model, 2, "url").toUrl(), file("/l/my lora.safetensors"));
    QCOMPARE(role(model, 2, "ratio").toDouble(), 1.0);
  }

  void removingAnEntryKeepsTheOthersWithTheirRatios() {
    LoRAListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.append(file("/l/a"));
    model.append(file("/l/b"));
    model.append(file("/l/c"));
    model.setRatio(1, 0.5);
    QVERIFY(model.setData(model.index(2), -0.25, model.roleNames().key("ratio")));

    // Only the first call removes a row. Two rows are left, so 7 and -1 lie outside the list and
    // must change nothing.
    model.remove(0);
    model.remove(7);
    model.remove(-1);

    const QList<LoRAInfo> expected = {{file("/l/b"), 0.5}, {file("/l/c"), -0.25}};
    QCOMPARE(model.entries(), expected);
  }

  void ratioChangesAnnounceTheRow() {
    LoRAListModel model;
    model.append(file("/l/a"));
    model.append(file("/l/b"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // One signal for three calls: the second repeats the stored ratio and the third names a row
    // that does not exist.
    model.setRatio(1, 2.0);
    model.setRatio(1, 2.0);
    model.setRatio(5, 2.0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    // Text that is no number is refused with false, and the ratio keeps its initial 1.0.
    QVERIFY(!model.setData(model.index(0), "much", model.roleNames().key("ratio")));
    QCOMPARE(model.entries().at(0).ratio, 1.0);
  }
};

QTEST_GUILESS_MAIN(TestLoRAListModel)
#include "tst_LoRAListModel.moc"
