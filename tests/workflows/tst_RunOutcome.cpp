/*
 * Checks how a run's length and its ending become text. Both tests are table-driven: the _data
 * slot fills the rows, and Qt Test calls the matching slot once per row. Results are built by hand
 * from an exit status, a signal and a duration, so no converter process is started.
 */
#include "engine/DurationText.h"
#include "workflows/RunOutcome.h"

#include <QTest>
#include <csignal>

using Result = RunOutcome::Result;
// Lets Result travel in a QVariant, which the addColumn and QFETCH calls below rely on.
Q_DECLARE_METATYPE(Result)

// The words a user reads when a run ends, in the alert and in the log.
class TestRunOutcome : public QObject {
  Q_OBJECT

private slots:
  void durations_data() {
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("text");
    // Parts of a second are cut off, not rounded: 999 ms is still 0 s, and 59999 ms does not
    // become a minute.
    QTest::newRow("under a second") << qint64(999) << "0 s";
    QTest::newRow("seconds") << qint64(4200) << "4 s";
    QTest::newRow("last second before a minute") << qint64(59999) << "59 s";
    QTest::newRow("minutes pad their seconds") << qint64(125000) << "2 min 05 s";
    // 3790 s is 1 h, 3 min and 10 s; the last 10 s are left out.
    QTest::newRow("hours pad their minutes, drop seconds") << qint64(3790000) << "1 h 03 min";
    QTest::newRow("negative") << qint64(-5) << "0 s";
  }
  void durations() {
    QFETCH(qint64, milliseconds);
    QFETCH(QString, text);
    QCOMPARE(durationText(milliseconds), text);
  }

  void words_data() {
    QTest::addColumn<Result>("result");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("closingLine");

    QTest::newRow("success") << Result::succeeded << 0 << 0 << QString()
                             << "Model conversion succeeded in 2 min 05 s";
    // A stop by the user is no failure: although SIGTERM ended the process, the cause stays empty
    // and the closing line does not mention the signal.
    QTest::newRow("stopped") << Result::stopped << 0 << SIGTERM << QString()
                             << "Model conversion stopped by the user after 2 min 05 s";
    QTest::newRow("exit status")
        << Result::failed << 1 << 0 << "The converter exited with status 1."
        << "Model conversion failed after 2 min 05 s: The converter exited with status 1.";
    // The advice on memory belongs to the cause only. The closing line keeps just the first
    // sentence, so the two texts differ in this row.
    QTest::newRow("out of memory")
        << Result::failed << 0 << SIGKILL
        << "The converter was killed by signal 9 (SIGKILL). This usually means the system ran out "
           "of memory: close other applications, or convert fewer modules at once (or turn on "
           "Chunk Unet)."
        << "Model conversion failed after 2 min 05 s: The converter was killed by signal 9 "
           "(SIGKILL).";
    QTest::newRow("a crash") << Result::failed << 0 << SIGSEGV
                             << "The converter was killed by signal 11 (SIGSEGV)."
                             << "Model conversion failed after 2 min 05 s: The converter was "
                                "killed by signal 11 (SIGSEGV).";
    // With no name to show for signal 40, the text gives the number alone, without brackets.
    QTest::newRow("an unnamed signal")
        << Result::failed << 0 << 40 << "The converter was killed by signal 40."
        << "Model conversion failed after 2 min 05 s: The "
           "converter was killed by signal 40.";
    // Exit status 0 and no signal look like a normal end, yet the result is a failure, so the text
    // cannot be derived from the status alone.
    QTest::newRow("ended without its last step")
        << Result::failed << 0 << 0 << "The converter ended without finishing the conversion."
        << "Model conversion failed after 2 min 05 s: The converter ended without finishing the "
           "conversion.";
  }
  void words() {
    QFETCH(Result, result);
    QFETCH(int, exitStatus);
    QFETCH(int, signal);
    QFETCH(QString, cause);
    QFETCH(QString, closingLine);
    RunOutcome outcome;
    outcome.result = result;
    outcome.ending.exitStatus = exitStatus;
    outcome.ending.signal = signal;
    // 125400 ms is 125 whole seconds, hence the "2 min 05 s" in each expected closing line.
    outcome.ending.durationMs = 125400;
    QCOMPARE(outcome.cause(), cause);
    QCOMPARE(outcome.closingLine(QStringLiteral("Model")), closingLine);
  }
};

QTEST_GUILESS_MAIN(TestRunOutcome)
#include "tst_RunOutcome.moc"
