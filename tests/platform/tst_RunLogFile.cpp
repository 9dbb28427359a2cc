/*
 * Exercises RunLogFile on real files in temporary folders: the file's name and header, records and
 * redrawn bars, replayed batches, failing writes, shell quoting, pruning of old logs and name
 * clashes. Each test builds its own log, feeds it text and reads the file back from disk. Text
 * handed over may reach the disk after the call returns, so while a log is open the tests poll for
 * it, and they compare at once only after construction or close().
 */
#include "platform/RunLogFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// One fixed moment makes names and headers predictable, 2024-05-01_14-03-12 in the name and
// 2024-05-01T14:03:12 in the header, and lets two runs collide on purpose.
const QDateTime startedAt(QDate(2024, 5, 1), QTime(14, 3, 12));

// Opens the file anew on each call, so a polling comparison sees its current state. A file that
// cannot be opened reads as empty text.
QString contents(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A program that prints the arguments it got, each ended by a NUL byte.
QString writeRecorder(const QString &folder) {
  // The space and the apostrophe make the program's own path need quoting, not just its arguments.
  const QString path = QDir(folder).filePath(QStringLiteral("it's a recorder"));
  QFile script(path);
  if (!script.open(QIODevice::WriteOnly)) {
    return {};
  }
  // An argument can hold line breaks but never a NUL, so this ending keeps even empty ones apart:
  // "a" and "" come out as a, NUL, NUL.
  script.write("#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\0' \"$argument\"; done\n");
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

} // namespace

class TestRunLogFile : public QObject {
  Q_OBJECT

private slots:
  void aRunIsWrittenAsItGoes() {
    QTemporaryDir folder;
    // Neither state nor logs exists yet, so opening the log has to create both levels.
    const QString logs = folder.filePath(QStringLiteral("state/logs"));
    RunLogFile file(logs, {QStringLiteral("Model"),
                           startedAt,
                           {QStringLiteral("/b/BrevantoTools"), QStringLiteral("-o"),
                            QStringLiteral("/out/my models")}});
    QVERIFY2(file.isOpen(), qPrintable(file.errorString()));
    QCOMPARE(file.path(), logs + QStringLiteral("/2024-05-01_14-03-12_Model.log"));
    const QString header = QStringLiteral("Brevanto Model Converter %1\n"
                                          "Started: 2024-05-01T14:03:12\n"
                                          "Conversion: Model\n"
                                          "Command: /b/BrevantoTools -o '/out/my models'\n\n")
                               .arg(QStringLiteral(BREVANTO_VERSION));
    // No polling here: the header has to be on disk once the constructor returns.
    QCOMPARE(contents(file.path()), header);

    file.appendRecord(QStringLiteral("INFO:__main__:Converting unet"));
    file.showBar(QStringLiteral("Running MIL: 100%|##########| 79/79"));
    QTRY_COMPARE(contents(file.path()),
                 header + "INFO:__main__:Converting unet\nRunning MIL: 100%|##########| 79/79\n");
    // A redraw replaces the bar in the file, even a shorter one.
    file.showBar(QStringLiteral("Running MIL: 1%|#| 1/79"));
    QTRY_COMPARE(contents(file.path()),
                 header + "INFO:__main__:Converting unet\nRunning MIL: 1%|#| 1/79\n");
    // The bar's end is its last state, as the record that ends it.
    file.appendRecord(QStringLiteral("Running MIL: 2%|#| 2/79"));
    file.appendRecord(QStringLiteral("WARNING:coremltools:caf\u00e9"));
    file.close(QStringLiteral("Model conversion succeeded in 4 s"));
    QCOMPARE(contents(file.path()),
             header + "INFO:__main__:Converting unet\nRunning MIL: 2%|#| 2/79\n"
                      "WARNING:coremltools:caf\u00e9\n\nModel conversion succeeded in 4 s\n");
    // A closed log drops records. The short wait gives a belated write the time to show up.
    file.appendRecord(QStringLiteral("after the end"));
    QTest::qWait(10);
    QVERIFY(!contents(file.path()).contains(QStringLiteral("after the end")));
  }

  // A replayed batch's records and bars reach the file in their order, whatever
  // range of entries each hand-over covers; its other entries leave no trace.
  void aReplayedBatchIsWrittenInOrder() {
    QTemporaryDir folder;
    RunLogFile file(folder.path(), {QStringLiteral("Model"), startedAt, {QStringLiteral("t")}});
    QVERIFY2(file.isOpen(), qPrintable(file.errorString()));
    const QString header = contents(file.path());
    ConverterOutputBatch batch;
    batch.addRecord(u"INFO:__main__:Converting unet");
    batch.addLogLine(u"Converting unet", LogLevel::info);
    batch.addBarRedraw(u"\rRunning MIL: 1%|#| 1/79");
    batch.addStepChange(ConverterOutputBatch::Step::convertUnet);
    batch.addRecord(u"\rRunning MIL: 100%|##########| 79/79");
    batch.addRecord(u"WARNING:coremltools:caf\u00e9");
    batch.addBarRedraw(u"\rQuantizing: 5%|#|");
    const std::size_t end = batch.entries().size();
    // The end is exclusive: this covers entries 0, 1 and 2, of which the log line leaves nothing
    // in the file. The bar keeps its leading carriage return.
    file.appendReplayed(batch, 0, 3);
    QTRY_COMPARE(contents(file.path()), header + "INFO:__main__:Converting unet\n"
                                                 "\rRunning MIL: 1%|#| 1/79\n");
    // The 100% record replaces the 1% bar of the previous hand-over, so the bar's state has to
    // carry over between calls. No record ends the last bar, which therefore stays as a line of
    // its own.
    file.appendReplayed(batch, 3, end);
    file.close(QStringLiteral("Model conversion stopped"));
    QCOMPARE(contents(file.path()), header + "INFO:__main__:Converting unet\n"
                                             "\rRunning MIL: 100%|##########| 79/79\n"
                                             "WARNING:coremltools:caf\u00e9\n"
                                             "\rQuantizing: 5%|#|\n"
                                             "\nModel conversion stopped\n");
  }

  // A flood's records and bars, handed over while earlier ones are still being
  // written, reach the file whole and in order.
  void aFloodIsWrittenWholeAndInOrder() {
    QTemporaryDir folder;
    RunLogFile file(folder.path(), {QStringLiteral("Model"), startedAt, {"x"}});
    QVERIFY(file.isOpen());
    const QString header = contents(file.path());
    QString expected = header;
    for (int record = 0; record < 20000; ++record) {
      const QString text = QStringLiteral("INFO:x:record %1 caf\u00e9").arg(record);
      file.appendRecord(text);
      // Only records are collected, because each bar shown in the loop is replaced by the next
      // record, and the final one by the "last" bar.
      expected += text + '\n';
      file.showBar(QStringLiteral("Running MIL: %1%|#|").arg(record % 100));
      // Events are processed only at records 0, 97, 194 and so on, so that text piles up in
      // between.
      if (record % 97 == 0) {
        QCoreApplication::processEvents();
      }
    }
    file.showBar(u"Running MIL: last|#|");
    // close() has to finish all pending writes first, as the file is compared right after it.
    file.close(QStringLiteral("done"));
    QCOMPARE(contents(file.path()), expected + "Running MIL: last|#|\n\ndone\n");
  }

  // A write that fails once the file is open is told once, and nothing more is written.
  void aFailedWriteIsReportedOnce() {
    QTemporaryDir folder;
    RunLogFile file(folder.path(), {QStringLiteral("Model"), startedAt, {"x"}});
    QVERIFY(file.isOpen());
    QSignalSpy failed(&file, &RunLogFile::writeFailed);
    // Files of this process may not grow beyond their size now (SIGXFSZ ignored:
    // the write fails instead).
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // Only the soft limit drops, to the header's length; the hard limit stays, so the process may
    // raise the soft one again.
    limited.rlim_cur = rlim_t(QFileInfo(file.path()).size());
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    file.appendRecord(QString(4096, u'x'));
    // The outcome is stored and checked later: a failing QVERIFY returns at once and would leave
    // the limit and the ignored signal in force for the following tests.
    const bool reported = QTest::qWaitFor([&] { return failed.count() > 0; });
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY(reported);
    QVERIFY(!file.isOpen());
    QVERIFY(failed.first().first().toString().startsWith(file.path()));
    file.appendRecord(u"later");
    file.close(QStringLiteral("done"));
    QTest::qWait(20);
    QCOMPARE(failed.count(), 1);
    QVERIFY(!contents(file.path()).contains(QStringLiteral("later")));
  }

  // The header's command, pasted into a POSIX shell, runs exactly the same argv.
  void theCommandRoundTripsThroughTheShell() {
    QTemporaryDir folder;
    const QString recorder = writeRecorder(folder.path());
    QVERIFY(!recorder.isEmpty());
    // Unquoted, these would change on the way: the empty argument would vanish, "two words" would
    // split, and $HOME and `id` would be expanded.
    const QStringList command{recorder,
                              QStringLiteral("--model-version"),
                              QStringLiteral("owner/model"),
                              QString(),
                              QStringLiteral("two words"),
                              QStringLiteral("it's"),
                              QStringLiteral("\"quoted\" $HOME `id` $(id) \\ ; & | < > * ? ~ #"),
                              QStringLiteral("line\nbreak\ttab"),
                              QStringLiteral("-o=/out/caf\u00e9 \U0001F600"),
                              QStringLiteral("'"),
                              QStringLiteral("!event")};
    RunLogFile file(folder.filePath(QStringLiteral("logs")),
                    {QStringLiteral("ControlNet"), startedAt, command});
    QVERIFY(file.isOpen());
    file.close(QStringLiteral("done"));
    const QString text = contents(file.path());
    // 9 is the length of "Command: ". The command runs up to the first blank line, which works
    // because no argument holds two line breaks in a row.
    const qsizetype start = text.indexOf(QStringLiteral("Command: ")) + 9;
    const QString line = text.mid(start, text.indexOf(QStringLiteral("\n\n"), start) - start);

    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
    QVERIFY(shell.waitForFinished());
    QCOMPARE(shell.exitCode(), 0);
    QStringList received = QString::fromUtf8(shell.readAllStandardOutput()).split(QChar(0));
    received.removeLast(); // after the last NUL
    // The recorder prints only its arguments, so the program's own path is left out of the
    // comparison.
    QCOMPARE(received, command.mid(1));
  }

  void theNewestHundredAreKept() {
    QTemporaryDir folder;
    QDir logs(folder.path());
    for (int day = 1; day <= 28; ++day) {
      for (int hour = 10; hour < 14; ++hour) { // 112 older logs
        QFile old(logs.filePath(QStringLiteral("2023-01-%1_%2-00-00_Model.log")
                                    .arg(day, 2, 10, QLatin1Char('0'))
                                    .arg(hour)));
        QVERIFY(old.open(QIODevice::WriteOnly));
      }
    }
    QFile foreign(logs.filePath(QStringLiteral("notes.log")));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    RunLogFile file(folder.path(), {QStringLiteral("T2IAdapter"), startedAt, {"x"}});
    QVERIFY(file.isOpen());
    // The pattern leaves notes.log out of the count. Zero-padded dates make the order by name the
    // order by time.
    const QStringList left = logs.entryList({"20*.log"}, QDir::Files, QDir::Name);
    // 28 days of 4 logs and the new one make 113. Days 1 to 3 hold twelve, and day 4 at 10:00 is
    // the thirteenth to go, which leaves 11:00 as the oldest.
    QCOMPARE(left.size(), RunLogFile::keptFiles);
    QCOMPARE(left.last(), QStringLiteral("2024-05-01_14-03-12_T2IAdapter.log"));
    // With the new one, thirteen are too many: the oldest thirteen went.
    QCOMPARE(left.first(), QStringLiteral("2023-01-04_11-00-00_Model.log"));
    QVERIFY(foreign.exists());
  }

  void twoRunsInOneSecondGetTwoFiles() {
    QTemporaryDir folder;
    RunLogFile first(folder.path(), {QStringLiteral("Model"), startedAt, {"x"}});
    RunLogFile second(folder.path(), {QStringLiteral("Model"), startedAt, {"x"}});
    // Both logs are open together, so the second finds the name taken and puts -2 before the
    // extension.
    QVERIFY(first.isOpen() && second.isOpen());
    QCOMPARE(QFileInfo(second.path()).fileName(), "2024-05-01_14-03-12_Model-2.log");
  }

  void anUnwritableFolderIsReportedAndNothingIsWritten() {
    QTemporaryDir folder;
    QFile blocker(folder.filePath(QStringLiteral("logs")));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    // A folder cannot be made below a plain file, whatever rights the user running the test has.
    RunLogFile file(folder.filePath(QStringLiteral("logs/deeper")),
                    {QStringLiteral("Model"), startedAt, {"x"}});
    QVERIFY(!file.isOpen());
    QVERIFY(file.errorString().contains(folder.filePath(QStringLiteral("logs/deeper"))));
    // Calls on a log that never opened must do nothing, and the blocking file has to stay empty.
    file.appendRecord(QStringLiteral("record"));
    file.close(QStringLiteral("done"));
    QCOMPARE(blocker.size(), 0);
  }
};

QTEST_MAIN(TestRunLogFile)
#include "tst_RunLogFile.moc"
