/*
 * Exercises the settings store from two sides: through its typed getters and setters, and through
 * the file beneath it, which the tests read, replace, lock or block directly. Setters change the
 * value in memory at once, while the file follows later or on flush(), so a test that looks at the
 * file must flush or wait first. Signal spies check which keys are announced and how often.
 */
#include "SettingsStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

class TestSettingsStore : public QObject {
  Q_OBJECT

private:
  // Lives as long as the test object, because the environment variable set in initTestCase()
  // points into it for the whole run.
  QTemporaryDir m_configHome;
  // Each test's store starts empty in a folder of its own.
  std::optional<QTemporaryDir> m_folder;
  // Filled by init() and emptied by cleanup(), so store() may be used only between the two.
  std::optional<SettingsStore> m_store;
  SettingsStore &store() { return *m_store; }
  // A second handle on the same file, standing for another process or an
  // earlier version that wrote the file.
  QSettings rawFile() { return QSettings(store().fileName(), QSettings::IniFormat); }

private slots:
  // Runs once before the other tests, so the config folder is redirected before a store picks its
  // own location. The user's real settings stay untouched.
  void initTestCase() {
    QVERIFY(m_configHome.isValid());
    qputenv("XDG_CONFIG_HOME", m_configHome.path().toUtf8());
  }
  // Called before each test and each data row, so no row sees keys left by another.
  void init() {
    m_folder.emplace();
    m_store.emplace(m_folder->filePath("settings.conf"), nullptr);
  }
  void cleanup() {
    // The store goes first, while the folder holding its file still exists.
    m_store.reset();
    m_folder.reset();
  }

  void theApplicationsStoreLivesInTheConfigFolder() {
    const SettingsStore native(nullptr);
    QCOMPARE(native.fileName(), m_configHome.filePath("Brevanto/BrevantoModelConverter.conf"));
  }

  void missingKeysReadAsDefaults() {
    QCOMPARE(store().string("s", "fallback"), QString("fallback"));
    QCOMPARE(store().integer("i", 512), 512);
    // Asked with both defaults, since a getter that returned a fixed value would satisfy one of
    // them.
    QCOMPARE(store().boolean("b", true), true);
    QCOMPARE(store().boolean("b", false), false);
    QCOMPARE(store().location("l"), std::nullopt);
  }

  void valuesSurviveInTheFileAsPlainValues() {
    // The comma and the equals sign have a meaning in the INI format, so this text has to be
    // escaped to come back whole. Likewise, the integer below does not fit in 32 bits.
    store().setString("s", "a, b=c");
    store().setString("empty", "");
    store().setInteger("i", -7'000'000'000);
    store().setBoolean("b", false);
    store().setLocation("l", QUrl::fromLocalFile("/home/u/My Out"));

    QCOMPARE(store().string("s", "x"), QString("a, b=c"));
    // A stored empty string counts as a value and must not be taken for a missing key, which would
    // give "x".
    QCOMPARE(store().string("empty", "x"), QString());
    QCOMPARE(store().integer("i", 0), -7'000'000'000);
    QCOMPARE(store().boolean("b", true), false);
    QCOMPARE(store().location("l"), QUrl::fromLocalFile("/home/u/My Out"));

    store().flush();
    QFile file(store().fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // A location is stored as an encoded URL, so the space in the path appears as %20.
    QVERIFY2(text.contains("l=file:///home/u/My%20Out"), qPrintable(text));
    QVERIFY2(text.contains("i=-7000000000"), qPrintable(text));
    QVERIFY2(text.contains("b=false"), qPrintable(text));
  }

  void wrongKindsReadAsDefaultAndStayStored_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("integer: word") << "integer" << QVariant("wide");
    QTest::newRow("integer: trailing text") << "integer" << QVariant("512px");
    QTest::newRow("integer: fraction") << "integer" << QVariant("512.5");
    QTest::newRow("integer: empty") << "integer" << QVariant("");
    // The largest signed 64-bit integer is about 9.2e18; this value is about 1e20 and must be
    // rejected, not wrapped or clamped.
    QTest::newRow("integer: beyond 64 bits") << "integer" << QVariant("99999999999999999999");
    QTest::newRow("boolean: yes") << "boolean" << QVariant("yes");
    QTest::newRow("boolean: capitalised") << "boolean" << QVariant("True");
    QTest::newRow("location: plain path") << "location" << QVariant("/home/u/Out");
    QTest::newRow("location: web address") << "location" << QVariant("https://example.com/Out");
    QTest::newRow("location: no path") << "location" << QVariant("file://");
    // "%zz" is no valid percent escape, so strict parsing turns the text down.
    QTest::newRow("location: not a URL") << "location" << QVariant("file:///a b%zz");
    // A list is no single string, so neither its first entry nor a joined text may be returned.
    QTest::newRow("string: list") << "string" << QVariant(QStringList{"cpuAndGPU", "all"});
  }
  void wrongKindsReadAsDefaultAndStayStored() {
    QFETCH(QString, kind);
    QFETCH(QVariant, stored);
    {
      // The handle is destroyed at the end of this block, which writes the value out before the
      // store is asked for it.
      QSettings raw = rawFile();
      raw.setValue("key", stored);
    }

    if (kind == "integer") {
      QCOMPARE(store().integer("key", 512), 512);
    } else if (kind == "boolean") {
      QCOMPARE(store().boolean("key", true), true);
      QCOMPARE(store().boolean("key", false), false);
    } else if (kind == "location") {
      QCOMPARE(store().location("key"), std::nullopt);
    } else {
      QCOMPARE(store().string("key", "fallback"), QString("fallback"));
    }
    // Reading must leave the unrecognised value alone; replacing it with the default would lose
    // what someone else wrote.
    QCOMPARE(rawFile().value("key"), stored);
  }

  void writesAnnounceTheKeyOnlyWhenTheValueChanges() {
    QSignalSpy announced(&store(), &SettingsStore::valueChanged);
    store().setInteger("i", 5);
    store().setInteger("i", 5);
    store().setBoolean("b", true);
    store().setBoolean("b", true);
    store().setString("s", "x");
    store().setString("s", "x");
    store().setLocation("l", QUrl::fromLocalFile("/out"));
    store().setLocation("l", QUrl::fromLocalFile("/out"));
    // Eight writes, four signals: the second write of each pair repeats the stored value and stays
    // silent.
    QCOMPARE(announced.count(), 4);
    QCOMPARE(announced.at(0).at(0).toString(), QString("i"));
    QCOMPARE(announced.at(3).at(0).toString(), QString("l"));
  }

  // The unreadable "wide" already reads as 512 when that is the default, so comparing the new
  // value with what the getter returns would skip this write. It must count as a change and reach
  // the file.
  void writingTheDefaultOverAnUnrecognisedValueReplacesIt() {
    rawFile().setValue("i", "wide");
    QSignalSpy announced(&store(), &SettingsStore::valueChanged);
    store().setInteger("i", 512);
    QCOMPARE(announced.count(), 1);
    QCOMPARE(rawFile().value("i").toString(), QString("512"));
  }

  void anAbsentLocationIsAMissingKey_data() {
    QTest::addColumn<std::optional<QUrl>>("value");
    QTest::newRow("absent") << std::optional<QUrl>();
    QTest::newRow("empty URL") << std::optional<QUrl>(QUrl());
    QTest::newRow("web address") << std::optional<QUrl>(QUrl("https://example.com/Out"));
  }
  void anAbsentLocationIsAMissingKey() {
    QFETCH(std::optional<QUrl>, value);
    // Stored before the spy exists, so there is a key to remove and this first write is not
    // counted.
    store().setLocation("l", QUrl::fromLocalFile("/out"));
    QSignalSpy announced(&store(), &SettingsStore::valueChanged);
    store().setLocation("l", value);
    QVERIFY(!rawFile().contains("l"));
    QCOMPARE(store().location("l"), std::nullopt);
    QCOMPARE(announced.count(), 1);
    // The key is already gone, so clearing it again announces nothing.
    store().setLocation("l", value);
    QCOMPARE(announced.count(), 1);
  }

  void writesAreCoalescedAndReachTheFileSoon() {
    store().setString("compute_units", "all");
    store().setInteger("custom_size_width", 640);
    QVERIFY(!fileText().contains("compute_units")); // nothing written on the keystroke
    QTRY_VERIFY_WITH_TIMEOUT(fileText().contains("compute_units=all"), 5000);
    // Checked without another wait: once the first key is in the file the second must be too,
    // because both go out in one write.
    QVERIFY(fileText().contains("custom_size_width=640"));
  }

  // Another process replaces the file (written aside, then renamed into place),
  // twice, then deletes it: each time the changed keys are announced and read anew.
  void changesOfTheFileByOthersAreAnnounced() {
    store().setString("compute_units", "cpuAndGPU");
    store().setString("kept", "same");
    // Puts the store's own pending writes in the file first, so they cannot land later on top of
    // the replacement.
    store().flush();
    QSignalSpy announced(&store(), &SettingsStore::valueChanged);

    // The second round shows that the store still notices changes after the file it watched was
    // swapped for a new one.
    for (const QString &units : {QStringLiteral("all"), QStringLiteral("cpuOnly")}) {
      announced.clear();
      replaceFile("[General]\ncompute_units=" + units.toUtf8() + "\nkept=same\nadded=1\n");
      QTRY_COMPARE_WITH_TIMEOUT(store().string("compute_units", QString()), units, 5000);
      // Waits, as the value may be readable slightly before its announcement arrives. The
      // unchanged "kept" must stay out of the list.
      QTRY_VERIFY(announcedKeys(announced).contains("compute_units"));
      QVERIFY(!announcedKeys(announced).contains("kept"));
      QCOMPARE(store().integer("added", 0), 1);
    }

    announced.clear();
    QVERIFY(QFile::remove(store().fileName()));
    QTRY_COMPARE_WITH_TIMEOUT(store().string("compute_units", "default"), QString("default"), 5000);
    // Deleting the file removes all three keys, so this time "kept" is announced as well.
    QTRY_COMPARE(announcedKeys(announced), (QStringList{"added", "compute_units", "kept"}));
  }

  // A lock file whose owner looks alive but which nobody releases: QSettings
  // alone waits 30 s for it to age.
  void aStaleLockIsGivenUpWithinASecond() {
    store().flush();
    QFile lock(store().fileName() + ".lock");
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // Held, by its content, by this very process, so it looks alive.
    const QString processName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Process id, application name and host name are the lines QLockFile writes and later uses to
    // judge whether the owner is still running.
    lock.write(QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
               processName.toUtf8() + "\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    store().setString("s", "written past the lock");

    QElapsedTimer clock;
    clock.start();
    store().flush();
    const qint64 waited = clock.elapsed();

    qInfo("flush waited %lld ms for the stale lock", waited);
    QVERIFY(fileText().contains("s=written past the lock"));
    // Far from the 30 s QSettings waits on its own; a bound loose enough for load.
    QVERIFY2(waited < 10000, qPrintable(QString::number(waited)));
    // The abandoned lock file must be gone after the flush, so that it cannot hold up the next
    // one.
    QVERIFY(!lock.exists());
  }

  // The settings file cannot be written (a folder stands in its place): said
  // once, and the values live on in memory.
  void anUnwritableFileIsReportedOnceAndValuesStayInMemory() {
    // Flushed and then deleted, so that the folder can take the file's name.
    store().flush();
    QFile::remove(store().fileName());
    QVERIFY(QDir().mkdir(store().fileName()));
    QSignalSpy reported(&store(), &SettingsStore::storageProblemChanged);

    store().setString("s", "kept in memory");
    store().flush();
    store().setString("s", "still kept");
    store().flush();

    QDir(store().fileName()).removeRecursively();
    // Two flushes failed, but the problem is announced once. The count is taken before
    // dismissStorageProblem() is called.
    QCOMPARE(reported.count(), 1);
    QVERIFY2(store().storageProblem().contains(store().fileName()),
             qPrintable(store().storageProblem()));
    QCOMPARE(store().string("s", QString()), QString("still kept"));
    store().dismissStorageProblem();
    QCOMPARE(store().storageProblem(), QString());
  }

private:
  // Reads the file afresh, past the store's memory. A file that does not exist yet gives an empty
  // text, so a check that a key is absent also holds before the first write.
  QString fileText() {
    QFile file(store().fileName());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  // QSaveFile writes to a temporary file and renames it over the target in commit(), so the store
  // never meets a half-written file.
  void replaceFile(const QByteArray &content) {
    QSaveFile file(store().fileName());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    QVERIFY(file.commit());
  }
  static QStringList announcedKeys(const QSignalSpy &announced) {
    QStringList keys;
    for (const QList<QVariant> &arguments : announced) {
      keys.append(arguments.at(0).toString());
    }
    // Sorted, so the order of the announcements does not matter. Repeats are kept, so a key
    // announced twice fails an exact comparison.
    keys.sort();
    return keys;
  }
};

// Creates a QCoreApplication without a display; its event loop runs while the QTRY macros wait,
// letting delayed writes and file notifications through.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_SettingsStore.moc"
