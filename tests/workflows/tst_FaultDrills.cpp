#include "ConvertModelViewModel.h"
#include "StandInRun.h"
#include "TestServices.h"
#include "log/Logger.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {
constexpr int runTimeoutMs = 120000;
// A tool that ignores the request to end is killed after a grace period of seconds.
constexpr int reapTimeoutMs = 15000;
// About 88 bytes a line: comfortably over 50 MB.
const QByteArray fiftyMegabyteFlood = "600000";
const QByteArray longLineBytes = "20000000";

// What the stand-in prints as its long line (a repeated alphabet and digits).
QString longLineText(int size) {
  const QString pattern = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
  return pattern.repeated(size / int(pattern.size()) + 1).left(size);
}

enum class Fault { none, killMidRun, stopIgnored };
} // namespace

Q_DECLARE_METATYPE(Fault)

// A real model workflow against the real stand-in converter when something goes
// wrong: the tool is killed, exits without its end marker, ignores being
// stopped, or floods the application. Each time the workflow must come back to
// its form, keep what the tool printed in the log, judge success only from the
// end marker, and leave no converter process behind.
class TestFaultDrills : public QObject {
  Q_OBJECT

private:
  std::optional<TestServices> m_services;
  WorkflowServices &services() { return m_services->services(); }
  std::unique_ptr<QTemporaryDir> m_work;

  QString pidFile() const { return m_work->filePath("converter.pid"); }
  qint64 converterPidFromFile() const {
    QFile file(pidFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
  }
  static bool processGone(qint64 pid) { return !StandInRun::processExists(pid); }
  static bool logContains(const QString &text) {
    return Logger::shared().plainText().contains(text);
  }

  // Until the form is back and every run object, stopped ones included, is gone.
  static bool waitUntilBackAtForm(const ConversionWorkflow &workflow) {
    // The log's copy on standard output is dropped while it lasts: tens of
    // megabytes would drown the test's report. Restored before any check reports.
    const StandInRun::StandardOutputRedirect discard(QStringLiteral("/dev/null"));
    return QTest::qWaitFor(
        [&] { return workflow.process() == nullptr && StandInRun::liveRuns(workflow) == 0; },
        runTimeoutMs);
  }

  static void cause(Fault fault, ConvertModelViewModel &model, qint64 pid) {
    switch (fault) {
    case Fault::none:
      return;
    case Fault::killMidRun:
      QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
      return;
    case Fault::stopIgnored:
      model.stop();
      QCOMPARE(model.process(), nullptr);
      // Still alive: the request to end was ignored, so only the kill ends it.
      QTest::qWait(500);
      QVERIFY(!processGone(pid));
      return;
    }
  }

private slots:

  void init() {
    StandInRun::clearKnobs();
    m_services.emplace();
    Logger::shared().clear();
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    qputenv("BREVANTO_STANDIN_DELAY", "0.001");
    qputenv("BREVANTO_STANDIN_PID_FILE", pidFile().toUtf8());
  }

  void drill_data() {
    QTest::addColumn<QByteArrayList>("knobs");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("printedBeforeTheFault");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("closing");

    // Killed or stopped halfway, or ended without its marker: never a success.
    QTest::newRow("killed with SIGKILL mid-run")
        << QByteArrayList{"BREVANTO_STANDIN_DELAY=0.05"} << Fault::killMidRun << false
        << "Converting unet"
        << "The converter was killed by signal 9 (SIGKILL). This usually means the system ran "
           "out of memory: close other applications, or convert fewer modules at once (or turn "
           "on Chunk Unet)."
        << "Model conversion failed after ";
    QTest::newRow("exits 0 without the end marker")
        << QByteArrayList{"BREVANTO_STANDIN_NO_END_MARKER=1"} << Fault::none << false
        << "Converting text_encoder"
        << "The converter ended without finishing the conversion."
        << "Model conversion failed after ";
    QTest::newRow("ignores SIGTERM when stopped")
        << QByteArrayList{"BREVANTO_STANDIN_DELAY=0.05", "BREVANTO_STANDIN_IGNORE_SIGTERM=1"}
        << Fault::stopIgnored << false << "Converting unet" << QString()
        << "Model conversion stopped by the user after ";
    // Huge output, but the tool finishes normally with its marker: a success.
    QTest::newRow("one 20 MB line without a break")
        << QByteArrayList{"BREVANTO_STANDIN_LONG_LINE=" + longLineBytes} << Fault::none << true
        << "Converting text_encoder" << QString() << "Model conversion succeeded in ";
    QTest::newRow("50 MB of output")
        << QByteArrayList{"BREVANTO_STANDIN_FLOOD=" + fiftyMegabyteFlood} << Fault::none << true
        << "Converting text_encoder" << QString() << "Model conversion succeeded in ";
  }
  void drill() {
    QFETCH(QByteArrayList, knobs);
    QFETCH(Fault, fault);
    QFETCH(bool, succeeds);
    QFETCH(QString, printedBeforeTheFault);
    QFETCH(QString, failure);
    QFETCH(QString, closing);
    for (const QByteArray &knob : knobs) {
      const qsizetype equals = knob.indexOf('=');
      qputenv(knob.left(equals).constData(), knob.mid(equals + 1));
    }
    ConvertModelViewModel model(services());
    model.setOutputLocation(QUrl::fromLocalFile(m_work->filePath("output")));
    model.setHuggingfaceIdentifier("owner/name");

    model.start();
    QVERIFY(model.process() != nullptr);
    const qint64 runPid = model.process()->processId();
    QTRY_VERIFY(converterPidFromFile() > 0);
    const qint64 converterPid = converterPidFromFile();
    if (fault != Fault::none) {
      QTRY_VERIFY_WITH_TIMEOUT(logContains(printedBeforeTheFault), runTimeoutMs);
      cause(fault, model, converterPid);
      if (QTest::currentTestFailed()) {
        return;
      }
    }

    QVERIFY(waitUntilBackAtForm(model));
    QCOMPARE(model.showSuccess(), succeeds);
    QCOMPARE(model.error(), QString());
    QCOMPARE(model.failureMessage(), failure);
    const QString lastLine = Logger::shared().piece(Logger::shared().pieceCount() - 1).text;
    QVERIFY2(lastLine.startsWith(closing), qPrintable(lastLine));
    QVERIFY(logContains(printedBeforeTheFault));
    QCOMPARE(logContains("MLPackages removed"), succeeds);
    QVERIFY(processGone(runPid));
    QVERIFY(processGone(converterPid));
  }

  // Nothing of the long line is lost, however the reads cut it.
  void theLongLineReachesTheLogWhole() {
    qputenv("BREVANTO_STANDIN_LONG_LINE", longLineBytes);
    ConvertModelViewModel model(services());
    model.setOutputLocation(QUrl::fromLocalFile(m_work->filePath("output")));
    model.setHuggingfaceIdentifier("owner/name");
    model.start();
    QVERIFY(waitUntilBackAtForm(model));
    const QString logged = Logger::shared().plainText().remove(QLatin1Char('\n'));
    QVERIFY(logged.contains(longLineText(longLineBytes.toInt()) + "Initializing pipeline"));
  }
};

QTEST_GUILESS_MAIN(TestFaultDrills)
#include "tst_FaultDrills.moc"
