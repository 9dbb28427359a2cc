#include "LogLines.h"
#include "engine/ConverterCommand.h"
#include "engine/ConverterError.h"
#include "engine/ConverterProcess.h"
#include "engine/ExternalTools.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <unistd.h>

using Step = ConverterProcess::Step;
using Steps = QList<Step>;

namespace {

const QString bundleDirectory = QStringLiteral(BREVANTO_TEST_BUNDLE_DIR);

// Runs of the converter in a bundle, the build's unless a test names another.
std::unique_ptr<ConverterProcess> modelRun(const ModelChoices &choices,
                                           const QString &bundle = bundleDirectory) {
  return ConverterProcess::forCommand(modelCommand(choices, true), ExternalTools::inBundle(bundle),
                                      Logger::shared());
}

std::unique_ptr<ConverterProcess> adapterRun(const AdapterChoices &choices,
                                             const QString &bundle = bundleDirectory) {
  return ConverterProcess::forCommand(adapterCommand(choices, true),
                                      ExternalTools::inBundle(bundle), Logger::shared());
}
constexpr int runTimeoutMs = 60000;

// The knobs of the stand-in converter that a test may set; each test starts without them.
const QList<QByteArray> standInKnobs{
    "BREVANTO_STANDIN_FAIL_AT",        "BREVANTO_STANDIN_FLOOD",
    "BREVANTO_STANDIN_REPLAY",         "BREVANTO_STANDIN_REPLAY_GAP",
    "BREVANTO_STANDIN_IGNORE_SIGTERM", "BREVANTO_STANDIN_ONE_WRITE",
    "BREVANTO_STANDIN_SPLIT_WRITES",   "BREVANTO_STANDIN_HELPER"};

ModelChoices modelChoices(const QString &outputFolder) {
  ModelChoices choices;
  choices.outputLocation = QUrl::fromLocalFile(outputFolder);
  choices.huggingfaceIdentifier = QStringLiteral("owner/model");
  choices.convertVaeEncoder = choices.convertVaeDecoder = true;
  choices.convertUnet = choices.convertTextEncoder = true;
  choices.compression = Compression::quantizied6bit;
  return choices;
}

AdapterChoices adapterChoices(const QString &outputFolder) {
  AdapterChoices choices;
  choices.outputLocation = QUrl::fromLocalFile(outputFolder);
  choices.huggingfaceIdentifier = QStringLiteral("t/a");
  return choices;
}

// A replay file: every chunk as "<byte length>\n<bytes>", written by the
// stand-in as one write each.
bool writeReplay(const QString &path, const QList<QByteArray> &chunks) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    return false;
  }
  for (const QByteArray &chunk : chunks) {
    file.write(QByteArray::number(chunk.size()) + '\n' + chunk);
  }
  return true;
}

// Alive and not yet a zombie: an orphan's zombie waits for whoever adopted it.
bool processRuns(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) {
    return false;
  }
  const QByteArray text = stat.readAll();
  const qsizetype state = text.lastIndexOf(") ") + 2;
  return state >= 2 && state < text.size() && text.at(state) != 'Z';
}

// The process ids the stand-in's helpers wrote, one a line.
QList<qint64> helperPids(const QString &pidList) {
  QFile file(pidList);
  QList<qint64> pids;
  if (file.open(QIODevice::ReadOnly)) {
    for (const QByteArray &line : file.readAll().split('\n')) {
      if (!line.isEmpty()) {
        pids << line.toLongLong();
      }
    }
  }
  return pids;
}

// The value of one "Name:\tvalue" line of a /proc/<pid>/status copy in the log.
QString statusField(const QStringList &log, const QString &name) {
  const QString prefix = QStringLiteral("plain:") + name + QLatin1Char(':');
  for (const QString &line : log) {
    if (line.startsWith(prefix)) {
      return line.mid(prefix.size()).trimmed();
    }
  }
  return {};
}

qsizetype startLines() {
  return logLines().count(QStringLiteral("info:Starting python converter"));
}

} // namespace

class TestConverterRun : public QObject {
  Q_OBJECT

  QTemporaryDir m_output;

private slots:
  void initTestCase() {
    QVERIFY2(QFileInfo(bundleDirectory + "/BrevantoTools").isExecutable(),
             "build the target brevanto_bundle_tools first");
    qputenv("BREVANTO_STANDIN_DELAY", "0.001");
    Logger::shared().setEchoToStandardOutput(false);
  }

  void init() {
    for (const QByteArray &knob : standInKnobs) {
      qunsetenv(knob.constData());
    }
    Logger::shared().clear();
  }

  // However the converter's writes reach the pipe (one at a time, the whole run
  // in one write, or cut into pieces of a few bytes), the run is the same.
  void wholeModelRunReachesDone_data() {
    QTest::addColumn<QByteArray>("knob");
    QTest::newRow("a write per record") << QByteArray();
    QTest::newRow("the whole run in one write") << QByteArray("BREVANTO_STANDIN_ONE_WRITE");
    QTest::newRow("writes cut into pieces") << QByteArray("BREVANTO_STANDIN_SPLIT_WRITES");
  }
  void wholeModelRunReachesDone() {
    QFETCH(QByteArray, knob);
    if (!knob.isEmpty()) {
      qputenv(knob.constData(), "1");
    }
    const auto run = modelRun(modelChoices(m_output.path()));
    Steps reached;
    bool sawProgress = false;
    std::optional<Step> stepAtFinish;
    bool runningAtFinish = true;
    connect(run.get(), &ConverterProcess::currentStepChanged, this,
            [&] { reached << run->currentStep(); });
    connect(run.get(), &ConverterProcess::currentProgressChanged, this,
            [&] { sawProgress = sawProgress || run->currentProgress().has_value(); });
    // The overall progress goes from nothing to whole; a step's bars may restart
    // within the step, but at each new step it only grows.
    QList<double> overall{run->overallProgress()};
    QList<double> atSteps;
    connect(run.get(), &ConverterProcess::currentStepChanged, this,
            [&] { atSteps << run->overallProgress(); });
    connect(run.get(), &ConverterProcess::currentProgressChanged, this,
            [&] { overall << run->overallProgress(); });
    // Progress is announced at most once a frame, and a run written in one go
    // takes less than one; every replayed share still moves it.
    connect(run.get(), &ConverterProcess::outputReplayed, this,
            [&] { overall << run->overallProgress(); });
    connect(run.get(), &ConverterProcess::finished, this, [&] {
      stepAtFinish = run->currentStep();
      runningAtFinish = run->isRunning();
    });
    QSignalSpy finished(run.get(), &ConverterProcess::finished);

    run->start();
    QVERIFY(run->isRunning());
    QVERIFY(finished.wait(runTimeoutMs));

    QCOMPARE(stepAtFinish, Step::done);
    QVERIFY(!runningAtFinish);
    QCOMPARE(reached,
             (Steps{Step::convertVaeEncoder, Step::convertVaeDecoder, Step::convertUnet,
                    Step::convertTextEncoder, Step::compressOutput, Step::cleanUp, Step::done}));
    QVERIFY(sawProgress);
    QVERIFY(!QDir(m_output.filePath("owner_model")).isEmpty());
    QTest::qWait(200);
    QCOMPARE(finished.size(), 1);

    QCOMPARE(overall.first(), 0.0);
    QCOMPARE(atSteps.last(), 1.0);
    QVERIFY2(std::is_sorted(atSteps.begin(), atSteps.end()), qPrintable(QDebug::toString(atSteps)));
    QVERIFY(std::all_of(overall.begin(), overall.end(), [](double v) { return v >= 0 && v <= 1; }));
    const double stepCount = double(run->steps().size());
    // It also moves within a step, between whole steps, unless the whole run
    // was read at once: then each bar is shown in its last state only.
    QVERIFY(knob == "BREVANTO_STANDIN_ONE_WRITE" ||
            std::any_of(overall.begin(), overall.end(), [stepCount](double value) {
              return std::abs(value * stepCount - std::round(value * stepCount)) > 1e-6;
            }));
    // Every step that ran has its duration; one never reached has none.
    const QStringList durations = run->stepDurationTexts();
    QCOMPARE(durations.value(int(Step::convertUnet)).endsWith(" s"), true);
    QCOMPARE(durations.value(int(Step::convertSafetyChecker)), QString());
    QCOMPARE(durations.value(int(Step::done)), QString());
  }

  // The converter announces no step for a T2I-Adapter's conversion, only the module
  // it converts: that row is at work from then on and passed at the next announced
  // step, while the current step stays the last one announced. With compression,
  // whose step the converter does announce, and with writes cut anywhere.
  void adapterRunShowsItsUnannouncedStepAtWork() {
    qputenv("BREVANTO_STANDIN_SPLIT_WRITES", "7");
    AdapterChoices choices = adapterChoices(m_output.path());
    choices.compression = Compression::quantizied6bit;
    const auto run = adapterRun(choices);
    Steps current;
    Steps running;
    bool adapterShowedProgress = false;
    connect(run.get(), &ConverterProcess::currentStepChanged, this,
            [&] { current << run->currentStep(); });
    connect(run.get(), &ConverterProcess::runningStepChanged, this,
            [&] { running << run->runningStep(); });
    connect(run.get(), &ConverterProcess::currentProgressChanged, this, [&] {
      adapterShowedProgress = adapterShowedProgress ||
                              (run->runningStep() == Step::convertAdapter && run->hasProgress());
    });
    QSignalSpy finished(run.get(), &ConverterProcess::finished);
    run->start();
    QVERIFY(finished.wait(runTimeoutMs));

    QCOMPARE(current, (Steps{Step::compressOutput, Step::cleanUp, Step::done}));
    QCOMPARE(running,
             (Steps{Step::convertAdapter, Step::compressOutput, Step::cleanUp, Step::done}));
    QVERIFY(adapterShowedProgress);
    const QStringList durations = run->stepDurationTexts();
    QVERIFY(!durations.value(int(Step::initialize)).isEmpty());
    QVERIFY(!durations.value(int(Step::convertAdapter)).isEmpty());
  }

  void failingRunNeverReachesDone() {
    qputenv("BREVANTO_STANDIN_FAIL_AT", "unet");
    const auto run = modelRun(modelChoices(m_output.path()));
    QSignalSpy finished(run.get(), &ConverterProcess::finished);
    run->start();
    QVERIFY(finished.wait(runTimeoutMs));
    QCOMPARE(run->currentStep(), Step::convertUnet);
    QCOMPARE(run->ending().exitStatus, 1);
    QCOMPARE(run->ending().signal, 0);
    QVERIFY(!run->ending().stopRequested);
    QCOMPARE(run->ending().lastError,
             QStringLiteral("Conversion failed: stand-in failure requested at unet "
                            "(BREVANTO_STANDIN_FAIL_AT)"));
    const QStringList log = logLines();
    QVERIFY2(std::any_of(log.begin(), log.end(),
                         [](const QString &line) { return line.startsWith("error:"); }),
             qPrintable(log.join('\n')));
  }

  // Bytes split inside a character, malformed bytes and an unfinished
  // character at the very end all reach the log, one piece per record;
  // finished() comes after all.
  void everyByteIsInterpretedBeforeFinished() {
    QTemporaryDir scratch;
    const QString replay = scratch.filePath("replay");
    QVERIFY(
        writeReplay(replay, {"INFO:x:caf\xC3", "\xA9 ok\n", "bad \xFF\xFE bytes\n", "broken \xC3",
                             "tail\n", "INFO:x:MLPackages removed\n", "end \xE2\x82"}));
    qputenv("BREVANTO_STANDIN_REPLAY", replay.toLocal8Bit());
    qputenv("BREVANTO_STANDIN_REPLAY_GAP", "0");

    const auto run = adapterRun(adapterChoices(m_output.path()));
    QStringList logAtFinish;
    connect(run.get(), &ConverterProcess::finished, this, [&] { logAtFinish = logLines(); });
    QSignalSpy finished(run.get(), &ConverterProcess::finished);
    run->start();
    QVERIFY(finished.wait(runTimeoutMs));

    const QString replacement(QChar::ReplacementCharacter);
    QCOMPARE(logAtFinish, (QStringList{"info:Starting python converter",
                                       QString::fromUtf8("info:caf\xC3\xA9 ok"),
                                       "plain:bad " + replacement + replacement + " bytes",
                                       "plain:broken " + replacement + "tail",
                                       "info:MLPackages removed", "plain:end " + replacement}));
    QCOMPARE(run->currentStep(), Step::done);
  }

  // A flood leaves plenty of output in the pipe when the tool exits, and the
  // window replays it in shares: a run that ends in the middle of a batch still
  // shows all of it, in order, before finished().
  void floodIsDrainedBeforeFinished() {
    qputenv("BREVANTO_STANDIN_FLOOD", "20000");
    QStringList firstLog;
    for (const std::chrono::milliseconds budget : {std::chrono::milliseconds(4), {}}) {
      Logger::shared().clear();
      const auto run = modelRun(modelChoices(m_output.path()));
      run->setOutputShareBudget(budget);
      std::optional<Step> stepAtFinish;
      QStringList logAtFinish;
      connect(run.get(), &ConverterProcess::finished, this, [&] {
        stepAtFinish = run->currentStep();
        logAtFinish = logLines();
      });
      QSignalSpy finished(run.get(), &ConverterProcess::finished);
      run->start();
      QVERIFY(finished.wait(runTimeoutMs));
      QCOMPARE(stepAtFinish, Step::done);
      QVERIFY(logAtFinish.size() > 1000);
      if (firstLog.isEmpty()) {
        firstLog = logAtFinish;
      } else {
        QCOMPARE(logAtFinish, firstLog);
      }
    }
  }

  void launchFailures_data() {
    QTest::addColumn<QString>("converter");
    QTest::addColumn<bool>("failsOnStart");
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("not executable") << "not executable" << false;
    QTest::newRow("a directory") << "directory" << false;
    QTest::newRow("interpreter missing") << "bad interpreter" << true;
  }
  void launchFailures() {
    QFETCH(QString, converter);
    QFETCH(bool, failsOnStart);
    QTemporaryDir bundle;
    const QString path = bundle.filePath("BrevantoTools");
    if (converter == "directory") {
      QVERIFY(QDir(bundle.path()).mkdir("BrevantoTools"));
    } else if (converter != "missing") {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("#!/nonexistent/interpreter\n");
      file.close();
      if (converter == "bad interpreter") {
        QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
      }
    }
    std::unique_ptr<ConverterProcess> run;
    try {
      run = modelRun(modelChoices(m_output.path()), bundle.path());
      QVERIFY2(failsOnStart, "building the run should have failed");
      QSignalSpy finished(run.get(), &ConverterProcess::finished);
      run->start();
      QFAIL("start() should have thrown");
    } catch (const ConverterError &error) {
      QVERIFY2(error.message().contains(path), qPrintable(error.message()));
    }
    if (failsOnStart) {
      QCOMPARE(logLines(), QStringList{"info:Starting python converter"});
      QVERIFY(!run->isRunning());
    }
  }

  void secondStartDoesNothing() {
    qputenv("BREVANTO_STANDIN_DELAY", "0.01");
    const auto restoreDelay = qScopeGuard([] { qputenv("BREVANTO_STANDIN_DELAY", "0.001"); });
    const auto run = adapterRun(adapterChoices(m_output.path()));
    QSignalSpy finished(run.get(), &ConverterProcess::finished);
    run->start();
    const qint64 processId = run->processId();
    run->start();
    QCOMPARE(run->processId(), processId);
    QCOMPARE(startLines(), 1);
    QVERIFY(finished.wait(runTimeoutMs));

    // A run serves one conversion: it does not launch the tool again.
    run->start();
    QVERIFY(!run->isRunning());
    QCOMPARE(startLines(), 1);
    QCOMPARE(finished.size(), 1);
  }

  void terminateEndsTheTool_data() {
    QTest::addColumn<bool>("ignoresTerminate");
    QTest::newRow("tool obeys") << false;
    QTest::newRow("tool ignores the request, killed after the grace period") << true;
  }
  void terminateEndsTheTool() {
    QFETCH(bool, ignoresTerminate);
    qputenv("BREVANTO_STANDIN_DELAY", "1");
    const auto restoreDelay = qScopeGuard([] { qputenv("BREVANTO_STANDIN_DELAY", "0.001"); });
    if (ignoresTerminate) {
      qputenv("BREVANTO_STANDIN_IGNORE_SIGTERM", "1");
    }
    const auto run = modelRun(modelChoices(m_output.path()));
    QSignalSpy finished(run.get(), &ConverterProcess::finished);
    run->start();
    // Its first line shows the tool has set up its signal handling.
    QTRY_VERIFY_WITH_TIMEOUT(logLines().size() > 1, 10000);
    run->terminate();
    QVERIFY(finished.wait(10000));
    QVERIFY(!run->isRunning());
    QVERIFY(run->currentStep() != Step::done);
    QVERIFY(run->ending().stopRequested);
    QCOMPARE(run->ending().signal, ignoresTerminate ? SIGKILL : SIGTERM);
  }

  // A tool killed from outside (the kernel's out-of-memory killer, say) is
  // told apart from one that exited, and from one the user stopped.
  void aToolKilledFromOutsideReportsItsSignal() {
    qputenv("BREVANTO_STANDIN_DELAY", "1");
    const auto restoreDelay = qScopeGuard([] { qputenv("BREVANTO_STANDIN_DELAY", "0.001"); });
    const auto run = modelRun(modelChoices(m_output.path()));
    QSignalSpy finished(run.get(), &ConverterProcess::finished);
    run->start();
    QTRY_VERIFY_WITH_TIMEOUT(logLines().size() > 1, 10000);
    QCOMPARE(::kill(pid_t(run->processId()), SIGKILL), 0);
    QVERIFY(finished.wait(10000));
    QCOMPARE(run->ending().signal, SIGKILL);
    QVERIFY(!run->ending().stopRequested);
    QVERIFY(run->ending().durationMs > 0);
  }

  void droppingARunStopsItsTool() {
    qputenv("BREVANTO_STANDIN_DELAY", "1");
    const auto restoreDelay = qScopeGuard([] { qputenv("BREVANTO_STANDIN_DELAY", "0.001"); });
    auto run = modelRun(modelChoices(m_output.path()));
    run->start();
    QTRY_VERIFY_WITH_TIMEOUT(logLines().size() > 1, 10000);
    const qint64 processId = run->processId();
    QVERIFY(processId > 0);
    run.reset();
    errno = 0;
    QCOMPARE(::kill(pid_t(processId), 0), -1);
    QCOMPARE(errno, ESRCH);
  }

  // A converter's helpers (compilers, workers) run in the converter's process
  // group, and the group ends with the run however the run ends.
  void helpersEndWithTheirTool_data() {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("treeIgnoresTerminate");
    QTest::newRow("stopped") << "stop" << false;
    QTest::newRow("stopped, SIGTERM ignored: killed after the grace period") << "stop" << true;
    QTest::newRow("killed") << "kill" << false;
    QTest::newRow("run dropped while the tool runs") << "drop" << true;
    QTest::newRow("tool ended by itself, its run dropped") << "end" << false;
  }
  void helpersEndWithTheirTool() {
    QFETCH(QString, ending);
    QFETCH(bool, treeIgnoresTerminate);
    QTemporaryDir scratch;
    const QString pidList = scratch.filePath("helpers");
    qputenv("BREVANTO_STANDIN_HELPER", QFile::encodeName(pidList));
    qputenv("BREVANTO_STANDIN_DELAY", ending == "end" ? "0.001" : "1");
    const auto restoreDelay = qScopeGuard([] { qputenv("BREVANTO_STANDIN_DELAY", "0.001"); });
    if (treeIgnoresTerminate) {
      qputenv("BREVANTO_STANDIN_IGNORE_SIGTERM", "1");
    }
    auto run = adapterRun(adapterChoices(m_output.path()));
    QSignalSpy finished(run.get(), &ConverterProcess::finished);
    run->start();
    const qint64 tool = run->processId();
    QTRY_COMPARE_WITH_TIMEOUT(helperPids(pidList).size(), 1, 10000);
    const qint64 helper = helperPids(pidList).constFirst();
    QVERIFY(processRuns(helper));
    QCOMPARE(::getpgid(pid_t(helper)), pid_t(tool));

    if (ending == "stop") {
      QTRY_VERIFY_WITH_TIMEOUT(logLines().size() > 1, 10000);
      run->terminate();
      QVERIFY(finished.wait(10000));
      QCOMPARE(run->ending().signal, treeIgnoresTerminate ? SIGKILL : SIGTERM);
      QVERIFY(run->ending().stopRequested);
    } else if (ending == "kill") {
      run->kill();
      QVERIFY(finished.wait(10000));
      QCOMPARE(run->ending().signal, SIGKILL);
      QVERIFY(run->ending().stopRequested);
    } else if (ending == "end") {
      QVERIFY(finished.wait(runTimeoutMs));
      QCOMPARE(run->ending().exitStatus, 0);
      // A stray helper lives on while its run is kept ...
      QVERIFY(processRuns(helper));
      run.reset();
    } else {
      QTRY_VERIFY_WITH_TIMEOUT(logLines().size() > 1, 10000);
      run.reset();
      QVERIFY(!processRuns(tool));
    }
    // ... and nothing of the tree outlives the end of the run.
    QTRY_VERIFY_WITH_TIMEOUT(!processRuns(helper), 5000);
  }

  // What the tool inherits: a process group of its own, and the default action
  // for SIGPIPE although the application ignores that signal. A tool that
  // copies its own status into the log shows both.
  void theToolStartsInAGroupOfItsOwnWithDefaultSIGPIPE() {
    QTemporaryDir bundle;
    QFile tool(bundle.filePath("BrevantoTools"));
    QVERIFY(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\nexec cat /proc/self/status\n");
    tool.close();
    QVERIFY(tool.setPermissions(tool.permissions() | QFile::ExeOwner));
    const auto previousSigpipe = ::signal(SIGPIPE, SIG_IGN);
    const auto restoreSigpipe = qScopeGuard([&] { ::signal(SIGPIPE, previousSigpipe); });

    const auto run = adapterRun(adapterChoices(m_output.path()), bundle.path());
    QSignalSpy finished(run.get(), &ConverterProcess::finished);
    run->start();
    QVERIFY(finished.wait(runTimeoutMs));

    const QStringList log = logLines();
    const QString pid = statusField(log, "Pid");
    QVERIFY2(!pid.isEmpty(), qPrintable(log.join('\n')));
    QCOMPARE(statusField(log, "NSpgid"), pid);
    QVERIFY(pid.toLongLong() != ::getpgrp());
    bool valid = false;
    const qulonglong ignored = statusField(log, "SigIgn").toULongLong(&valid, 16);
    QVERIFY(valid);
    QCOMPARE(ignored & (1ULL << (SIGPIPE - 1)), 0ULL);
  }

  void compressionSupportReachesTheCommand() {
    const ModelChoices choices = modelChoices(m_output.path());
    const ExternalTools tools = ExternalTools::inBundle(bundleDirectory);
    QVERIFY(!ConverterProcess::forCommand(modelCommand(choices, false), tools, Logger::shared())
                 ->arguments()
                 .contains("--quantize-nbits"));
    const auto run =
        ConverterProcess::forCommand(modelCommand(choices, true), tools, Logger::shared());
    QVERIFY(run->arguments().contains("--quantize-nbits"));
    QVERIFY(run->steps().contains(Step::compressOutput));
    QVERIFY(!run->isRunning());
  }

  void probeCoreMLCompiler() {
    QVERIFY(ExternalTools::inBundle(bundleDirectory).probeCoreMLCompiler(Logger::shared()));
    QCOMPARE(logLines(), QStringList());

    const ExternalTools withoutCompiler{bundleDirectory, bundleDirectory + "/no-such-xcrun"};
    QVERIFY(!withoutCompiler.probeCoreMLCompiler(Logger::shared()));
    QCOMPARE(logLines(), QStringList{"plain:coremlcompiler not found"});
  }
};

QTEST_GUILESS_MAIN(TestConverterRun)
#include "tst_ConverterRun.moc"
