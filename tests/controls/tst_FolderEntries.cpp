/*
 * Checks a folder listing model against real temporary folders: which entries it lists and in what
 * order, how rows and URLs map to each other, and what a second listing changes. A test fills a
 * QTemporaryDir through create, points the model at it with list, and reads the rows back, in part
 * through names. The file switch and the name filters are set before list is called.
 */
#include "controls/FolderEntries.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A path ending in a slash becomes a folder, with its missing parents; any other path becomes an
// empty file, whose parent folder must exist already.
void create(const QDir &root, const QStringList &paths) {
  for (const QString &path : paths) {
    if (path.endsWith(QLatin1Char('/'))) {
      QVERIFY(root.mkpath(path));
    } else {
      QFile file(root.filePath(path));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
  }
}

QStringList names(const FolderEntries &entries) {
  QStringList found;
  for (int row = 0; row < entries.count(); ++row) {
    found << entries.data(entries.index(row), FolderEntries::FileNameRole).toString();
  }
  return found;
}

} // namespace

class FolderEntriesTest : public QObject {
  Q_OBJECT

private slots:
  void listsWhatAChooserShows_data();
  void listsWhatAChooserShows();
  void findsEntriesAndFollowsTheFolder();
  void aMissingFolderListsNothing();
};

void FolderEntriesTest::listsWhatAChooserShows_data() {
  QTest::addColumn<bool>("showFiles");
  QTest::addColumn<QStringList>("patterns");
  QTest::addColumn<QStringList>("expected");
  // Folders first, each group by name whatever its case; hidden entries never.
  QTest::newRow("everything") << true << QStringList()
                              << QStringList{"alpha", "Beta", "a.ckpt", "B.safetensors", "c.txt"};
  QTest::newRow("patterns keep every folder")
      << true << QStringList{"*.ckpt", "*.safetensors"}
      << QStringList{"alpha", "Beta", "a.ckpt", "B.safetensors"};
  QTest::newRow("folders only") << false << QStringList{"*.ckpt"} << QStringList{"alpha", "Beta"};
}

void FolderEntriesTest::listsWhatAChooserShows() {
  QFETCH(bool, showFiles);
  QFETCH(QStringList, patterns);
  QFETCH(QStringList, expected);
  QTemporaryDir root;
  // Created out of order and in mixed case: a case-sensitive sort would put Beta before alpha. The
  // name .hidden.ckpt matches *.ckpt, so a pattern must not bring a hidden file back.
  create(QDir(root.path()),
         {"Beta/", "alpha/", ".git/", "c.txt", "B.safetensors", "a.ckpt", ".hidden.ckpt"});
  FolderEntries entries;
  entries.setShowFiles(showFiles);
  entries.setNameFilters(patterns);
  entries.list(QUrl::fromLocalFile(root.path()));
  QCOMPARE(names(entries), expected);
}

void FolderEntriesTest::findsEntriesAndFollowsTheFolder() {
  QTemporaryDir root;
  const QDir folder(root.path());
  create(folder, {"models/", "a.ckpt"});
  FolderEntries entries;
  entries.list(QUrl::fromLocalFile(root.path()));
  // The slash at the end of the folder's URL must not keep it from matching row 0.
  QCOMPARE(entries.indexOf(QUrl::fromLocalFile(folder.filePath("models") + "/")), 0);
  QCOMPARE(entries.indexOf(QUrl::fromLocalFile(folder.filePath("a.ckpt"))), 1);
  QCOMPARE(entries.indexOf(QUrl::fromLocalFile(folder.filePath("gone"))), -1);
  QCOMPARE(entries.urlAt(1), QUrl::fromLocalFile(folder.filePath("a.ckpt")));
  QVERIFY(entries.isFolderAt(0));
  QVERIFY(!entries.isFolderAt(1));
  // Row 2 is one past the end and gives an empty URL.
  QVERIFY(entries.urlAt(2).isEmpty());

  // Listed again, the same folder shows what appeared since.
  QSignalSpy counted(&entries, &FolderEntries::countChanged);
  create(folder, {"0.ckpt"});
  entries.list(QUrl::fromLocalFile(root.path()));
  QCOMPARE(names(entries), (QStringList{"models", "0.ckpt", "a.ckpt"}));
  // Going from 2 to 3 rows is announced once, not once for clearing and again for filling.
  QCOMPARE(counted.count(), 1);
}

void FolderEntriesTest::aMissingFolderListsNothing() {
  QTemporaryDir root;
  create(QDir(root.path()), {"a.ckpt"});
  FolderEntries entries;
  entries.list(QUrl::fromLocalFile(root.path()));
  QCOMPARE(entries.count(), 1);
  QSignalSpy counted(&entries, &FolderEntries::countChanged);
  entries.list(QUrl::fromLocalFile(root.filePath("gone")));
  QCOMPARE(entries.count(), 0);
  QCOMPARE(counted.count(), 1);
  // The file is still on disk, so -1 shows that the lookup goes by the rows now listed.
  QCOMPARE(entries.indexOf(QUrl::fromLocalFile(root.filePath("a.ckpt"))), -1);
}

QTEST_GUILESS_MAIN(FolderEntriesTest)
#include "tst_FolderEntries.moc"
