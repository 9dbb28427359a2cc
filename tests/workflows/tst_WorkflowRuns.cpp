#include "ConvertControlNetViewModel.h"
#include "ConvertModelViewModel.h"
#include "ConvertT2IAdapterViewModel.h"
#include "StandInRun.h"
#include "TestServices.h"
#include "log/Logger.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {
// Per progress update: slow enough that a run is still going when a test acts.
const QByteArray slowDelay = "0.5";
// The default that init sets; tests that must catch a run in progress override it before they call
// start.
const QByteArray quickDelay = "0.001";
// An upper bound only: the QTRY macros poll and go on as soon as their condition holds.
constexpr int runTimeoutMs = 60000;
// The converter gets a grace period to end before it is killed.
constexpr int stopTimeoutMs = 15000;

using StandInRun::processExists;

// A converter of the test's own in `path`: a script the runs start in its place.
bool writeConverter(const QString &path, const QByteArray &script) {
  QFile file(path);
  // A short write counts as failure too, so a truncated script is never launched.
  if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size()) {
    return false;
  }
  // Closing flushes the buffered script, so the run started next reads it whole.
  file.close();
  // Adds the owner's execute bit to the permissions the file already has; without it the script
  // could not be launched.
  return file.setPermissions(file.permissions() | QFile::ExeOwner);
}
} // namespace

// Real runs of the stand-in converter driven through the workflows: outcome,
// stopping, overlapping runs and the end of the application.
class TestWorkflowRuns : public QObject {
  Q_OBJECT

private:
  // Optional so that init can destroy the previous test's services and build new ones in place.
  // The workflows are locals of the tests, so they are gone before that happens.
  std::optional<TestServices> m_services;
  SettingsStore &store() { return m_services->store(); }
  WorkflowServices &services() { return m_services->services(); }
  // Services whose bundle is another folder, with the build's xcrun.
  WorkflowServices servicesWithBundle(const QString &bundle) {
    // The settings store is the same one services() uses; xcrun still comes from the build's
    // bundle, so the other folder needs to hold only a converter.
    return {store(), Logger::shared(),
            ExternalTools{bundle, QDir(BREVANTO_TEST_BUNDLE_DIR).filePath("xcrun")}, true};
  }
  // Replaced by init; destroying the old QTemporaryDir removes its folder along with whatever the
  // earlier test left in it.
  std::unique_ptr<QTemporaryDir> m_output;

  static QUrl file(const QString &path) { return QUrl::fromLocalFile(path); }
  // Gives a workflow the output folder and identifier used by its run. The result's folder name
  // comes from the identifier with the slash replaced: "owner/name" ends up in "owner_name".
  void prepare(ConversionWorkflow &workflow, const QString &identifier) {
    workflow.setOutputLocation(file(m_output->path()));
    workflow.setHuggingfaceIdentifier(identifier);
  }
  // Counts stopped runs whose converter has not ended yet as well as the current one, whereas
  // process() is null as soon as a run is stopped.
  static int liveRuns(const ConversionWorkflow &workflow) { return StandInRun::liveRuns(workflow); }
  // Past its start-up, the converter has set up its signal handling and is working.
  static bool isConverting(const ConversionWorkflow &workflow) {
    // Null once the run has ended or been stopped; polling then yields false instead of
    // dereferencing it.
    const ConverterProcess *run = workflow.process();
    return run && (run->currentStep() != ConverterProcess::Step::initialize || run->hasProgress());
  }
  // A file that cannot be opened reads as an empty string, so callers see it as a failed
  // comparison.
  static QString readAll(const QString &path) {
    QFile captured(path);
    return captured.open(QIODevice::ReadOnly) ? QString::fromUtf8(captured.readAll()) : QString();
  }

private slots:

  // Qt Test calls this before each test function and, for data-driven tests, before each row.
  void init() {
    // Environment variables outlast the test that set them, and a failed check returns from a test
    // at once, so clearing happens here and not at the end of the tests.
    StandInRun::clearKnobs();
    m_services.emplace();
    qputenv("BREVANTO_STANDIN_DELAY", quickDelay);
    m_output = std::make_unique<QTemporaryDir>();
    QVERIFY(m_output->isValid());
  }

  void aRunThatReachesTheEndRaisesSuccess() {
    ConvertModelViewModel model(services());
    prepare(model, "owner/name");
    // Connected before start so that both changes are counted: the run appearing and the run going
    // away.
    QSignalSpy processChanges(&model, &ConversionWorkflow::processChanged);
    QSignalSpy progress(&model, &ConversionWorkflow::progressChanged);

    model.start();
    QVERIFY(model.process() != nullptr);
    QVERIFY(model.process()->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(model.showSuccess(), runTimeoutMs);

    QCOMPARE(model.process(), nullptr);
    QCOMPARE(processChanges.count(), 2);
    QVERIFY(progress.count() > 0);
    QCOMPARE(model.error(), QString());
    QVERIFY(QFileInfo(model.convertedModelLocation().toLocalFile()).isDir());
    QCOMPARE(model.convertedModelLocation(), file(m_output->filePath("owner_name")));
    // Polled because success may be shown a little before the finished run is let go.
    QTRY_COMPARE(liveRuns(model), 0);
  }

  void aFailingRunEndsWithoutSuccess() {
    qputenv("BREVANTO_STANDIN_FAIL_AT", "t2i_adapter");
    ConvertT2IAdapterViewModel adapter(services());
    prepare(adapter, "owner/adapter");
    adapter.start();
    QVERIFY(adapter.process() != nullptr);
    // The end of the run is delivered through the event loop, which first turns in the wait below,
    // so a spy attached after start still sees it.
    QSignalSpy ended(&adapter, &ConversionWorkflow::runEnded);
    QTRY_COMPARE_WITH_TIMEOUT(adapter.process(), nullptr, runTimeoutMs);
    QVERIFY(!adapter.showSuccess());
    // A converter that started and then failed is reported through the failure properties; error()
    // stays empty.
    QCOMPARE(adapter.error(), QString());
    QVERIFY(adapter.showFailure());
    QCOMPARE(adapter.failureMessage(), QStringLiteral("The converter exited with status 1."));
    QCOMPARE(adapter.failureDetail(),
             QStringLiteral("Conversion failed: stand-in failure requested at t2i_adapter "
                            "(BREVANTO_STANDIN_FAIL_AT)"));
    // The closing line is the last piece in the log. Its middle holds the elapsed time, which
    // varies, so only its start and end are compared.
    const LogPiece closing = Logger::shared().piece(Logger::shared().pieceCount() - 1);
    QCOMPARE(closing.level, LogLevel::error);
    QVERIFY2(closing.text.startsWith("T2IAdapter conversion failed after ") &&
                 closing.text.endsWith(": The converter exited with status 1.\n"),
             qPrintable(closing.text));
    QCOMPARE(ended.count(), 1);

    // Dismissing the failure also clears its detail.
    adapter.setShowFailure(false);
    QVERIFY(!adapter.showFailure());
    QCOMPARE(adapter.failureDetail(), QString());
  }

  // The converter's argument parser complains on standard error and exits 2:
  // the failure quotes its error line, which never reaches the log.
  void anArgumentErrorIsNamed() {
    // Declared before the model, so the folder outlives it: locals are destroyed in reverse order.
    QTemporaryDir bundle;
    QVERIFY(writeConverter(bundle.filePath("BrevantoTools"),
                           "#!/bin/sh\n"
                           "echo 'usage: BrevantoTools [-h] -o O' >&2\n"
                           "echo 'BrevantoTools: error: unrecognized arguments: --chunk-unet' >&2\n"
                           "exit 2\n"));
    WorkflowServices withBundle = servicesWithBundle(bundle.path());
    ConvertModelViewModel model(withBundle);
    prepare(model, "owner/name");

    model.start();
    QTRY_COMPARE_WITH_TIMEOUT(model.process(), nullptr, runTimeoutMs);
    QCOMPARE(model.failureMessage(), QStringLiteral("The converter exited with status 2."));
    // Of the two lines the script writes, the usage line is left out and only the error line is
    // quoted.
    QCOMPARE(model.failureDetail(),
             QStringLiteral("BrevantoTools: error: unrecognized arguments: --chunk-unet"));
    QVERIFY(!Logger::shared().plainText().contains("unrecognized arguments"));
  }

  // Copy Command's text, run by a POSIX shell, gives the converter exactly the
  // argv the start button gives it: both land in a recorder in its place.
  void theCopiedCommandRunsWhatStartRuns() {
    QTemporaryDir bundle;
    // Writes $0 and then the arguments, each ended by NUL, a byte no argument can contain, so
    // spaces, quotes and newlines survive. The extra NUL closes the run's list, and appending lets
    // the second run add its list to the same file.
    QVERIFY(writeConverter(bundle.filePath("BrevantoTools"),
                           "#!/bin/sh\n"
                           "for argument in \"$0\" \"$@\"; do printf '%s\\0' \"$argument\"; done"
                           " >> \"$ARGV_RECORD\"\n"
                           "printf '\\0' >> \"$ARGV_RECORD\"\n"));
    WorkflowServices withBundle = servicesWithBundle(bundle.path());
    const QString record = bundle.filePath("argv");
    qputenv("ARGV_RECORD", QFile::encodeName(record));
    // Gathers what a shell would treat specially: a space, both quotes, a variable, a command
    // substitution, a backslash and a semicolon, plus a non-ASCII letter. A quoting mistake would
    // change the recorded words.
    const QString output = m_output->filePath("it's \"mine\" $HOME `id` \\ ; caf\u00e9");
    QVERIFY(QDir().mkpath(output));
    ConvertModelViewModel model(withBundle);
    prepare(model, "owner/it's");
    // Replaces the plain folder that prepare has just set.
    model.setOutputLocation(file(output));

    const QString copied = model.commandLine();
    model.start();
    QVERIFY2(model.process() != nullptr, qPrintable(model.error()));
    // Read while the run is current, because process() is null after it ends.
    const QStringList started =
        QStringList{model.process()->program()} + model.process()->arguments();
    // The first run has to finish before the shell starts, or the two lists could mix in the
    // record.
    QTRY_COMPARE_WITH_TIMEOUT(model.process(), nullptr, runTimeoutMs);
    QProcess shell;
    // The text is handed over as one argument after -c, so only the shell splits and unquotes it.
    shell.start("/bin/sh", {"-c", copied});
    QVERIFY(shell.waitForFinished());
    QCOMPARE(shell.exitCode(), 0);
    qunsetenv("ARGV_RECORD");

    // Two runs, each a list of NUL-ended words closed by an empty word.
    const QStringList words = readAll(record).split(QChar(0));
    // The first empty word ends the first run's list. An empty argument would look the same and
    // cut the list short, which the comparison with started would reveal.
    const qsizetype firstEnd = words.indexOf(QString());
    QVERIFY(firstEnd > 0);
    const QStringList launched = words.mid(0, firstEnd);
    // Drops the first list with its closing word, and two empty words at the end: the closing one
    // and the one split yields after the last NUL. With three words per run there are 9 in all and
    // firstEnd is 3, so this takes 9 - 3 - 3 = 3 words from index 4.
    const QStringList pasted = words.mid(firstEnd + 1, words.size() - firstEnd - 3);
    QCOMPARE(launched, started);
    QVERIFY(launched.contains(output));
    QCOMPARE(pasted, launched);
  }

  void aStoppedRunRaisesNothingAndSaysSoInTheLog() {
    qputenv("BREVANTO_STANDIN_DELAY", slowDelay);
    ConvertControlNetViewModel controlNet(services());
    prepare(controlNet, "owner/net");
    controlNet.start();
    // Stopping earlier could hit the converter before its signal handling is set up.
    QTRY_VERIFY_WITH_TIMEOUT(isConverting(controlNet), runTimeoutMs);
    QSignalSpy ended(&controlNet, &ConversionWorkflow::runEnded);
    controlNet.stop();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, stopTimeoutMs);
    QVERIFY(!controlNet.showFailure());
    QVERIFY(!controlNet.showSuccess());
    const LogPiece closing = Logger::shared().piece(Logger::shared().pieceCount() - 1);
    // A stop the user asked for is logged as information, unlike the error level of a failed run.
    QCOMPARE(closing.level, LogLevel::info);
    QVERIFY2(closing.text.startsWith("ControlNet conversion stopped by the user after "),
             qPrintable(closing.text));
  }

  // A size below the fields' minimum, written into the settings by hand, never
  // reaches the converter.
  void aCustomSizeBelowTheMinimumIsRefused() {
    ConvertModelViewModel model(services());
    prepare(model, "owner/name");
    model.setComputeUnits(ComputeUnits::cpuAndGPU);
    model.setOutputSize(OutputSize::custom);
    model.setCustomWidth(512);
    // The width is within range, so the height alone causes the refusal.
    model.setCustomHeight(0);
    model.start();
    QCOMPARE(model.process(), nullptr);
    QCOMPARE(model.error(), QStringLiteral("Height must be at least 128; it is 0."));
    model.setShowError(false);

    // The minimum itself is accepted. This run is still going when the test returns; the model's
    // destructor ends it.
    model.setCustomHeight(128);
    model.start();
    QVERIFY(model.process() != nullptr);
    QVERIFY(model.process()->arguments().contains("--output-h"));
  }

  void stopEndsTheConverter_data() {
    QTest::addColumn<bool>("ignoresTermination");
    QTest::newRow("converter ends on request") << false;
    QTest::newRow("converter ignores the request") << true;
  }
  void stopEndsTheConverter() {
    QFETCH(bool, ignoresTermination);
    qputenv("BREVANTO_STANDIN_DELAY", slowDelay);
    if (ignoresTermination) {
      qputenv("BREVANTO_STANDIN_IGNORE_SIGTERM", "1");
    }
    ConvertModelViewModel model(services());
    prepare(model, "owner/name");
    model.start();
    QTRY_VERIFY_WITH_TIMEOUT(isConverting(model), runTimeoutMs);
    // Taken before stop, after which process() no longer gives access to the run.
    const qint64 pid = model.process()->processId();
    QVERIFY(processExists(pid));

    model.stop();
    // The run stops being current within the call to stop, while its converter may still be alive.
    QCOMPARE(model.process(), nullptr);
    // The stopped run is kept until its converter has ended and been reaped.
    QCOMPARE(liveRuns(model), 1);
    QTRY_COMPARE_WITH_TIMEOUT(liveRuns(model), 0, stopTimeoutMs);
    QVERIFY(!processExists(pid));
    QVERIFY(!model.showSuccess());
  }

  void aStoppedRunsLateEndLeavesTheNextRunAlone() {
    // The first converter ignores the request to end, so its end arrives only
    // after the grace period, long after the next run has started.
    qputenv("BREVANTO_STANDIN_DELAY", slowDelay);
    qputenv("BREVANTO_STANDIN_IGNORE_SIGTERM", "1");
    ConvertModelViewModel model(services());
    prepare(model, "owner/name");
    model.start();
    QTRY_VERIFY_WITH_TIMEOUT(isConverting(model), runTimeoutMs);
    const qint64 firstPid = model.process()->processId();
    model.stop();
    // Affects the second run only; the first converter received its environment at launch.
    qunsetenv("BREVANTO_STANDIN_IGNORE_SIGTERM");
    model.start();
    ConverterProcess *const second = model.process();
    QVERIFY(second != nullptr);
    // The first process has not been reaped yet, so the system cannot have reused its id.
    QVERIFY(second->processId() != firstPid);

    QTRY_VERIFY_WITH_TIMEOUT(!processExists(firstPid), stopTimeoutMs);
    QTRY_COMPARE(liveRuns(model), 1);
    // The same object as before: the first run's late end neither cleared nor replaced the current
    // run.
    QCOMPARE(model.process(), second);
    QVERIFY(second->isRunning());
    QVERIFY(!model.showSuccess());

    const qint64 secondPid = second->processId();
    model.stop();
    QTRY_COMPARE_WITH_TIMEOUT(liveRuns(model), 0, stopTimeoutMs);
    QVERIFY(!processExists(secondPid));
  }

  void theModelAndTheControlNetRunAtOnce() {
    // Slower than the default, so that the first run is still going once the second has started.
    qputenv("BREVANTO_STANDIN_DELAY", "0.01");
    ConvertModelViewModel model(services());
    ConvertControlNetViewModel controlNet(services());
    prepare(model, "owner/model");
    prepare(controlNet, "owner/net");
    model.start();
    controlNet.start();
    QVERIFY(model.process() != nullptr && controlNet.process() != nullptr);
    QVERIFY(model.process()->isRunning() && controlNet.process()->isRunning());

    QTRY_VERIFY_WITH_TIMEOUT(model.showSuccess() && controlNet.showSuccess(), runTimeoutMs);
    QVERIFY(QFileInfo(m_output->filePath("owner_model")).isDir());
    QVERIFY(QFileInfo(m_output->filePath("owner_net")).isDir());
  }

  void destroyingAWorkflowEndsItsRuns() {
    qputenv("BREVANTO_STANDIN_DELAY", slowDelay);
    // Held by pointer so that the test decides when the workflow is destroyed.
    auto model = std::make_unique<ConvertModelViewModel>(services());
    prepare(*model, "owner/name");
    model->start();
    QTRY_VERIFY_WITH_TIMEOUT(isConverting(*model), runTimeoutMs);
    const qint64 stoppedPid = model->process()->processId();
    // Leaves the workflow with two runs, one stopped and perhaps still ending, one current;
    // destruction has to deal with both.
    model->stop();
    model->start();
    QTRY_VERIFY_WITH_TIMEOUT(isConverting(*model), runTimeoutMs);
    const qint64 runningPid = model->process()->processId();

    model.reset();
    // Checked without waiting: both converters must be gone by the time the destructor returns.
    QVERIFY(!processExists(stoppedPid));
    QVERIFY(!processExists(runningPid));
  }

  void quittingEndsTheRunsOfEveryWorkflow() {
    qputenv("BREVANTO_STANDIN_DELAY", slowDelay);
    ConvertModelViewModel model(services());
    ConvertT2IAdapterViewModel adapter(services());
    prepare(model, "owner/name");
    prepare(adapter, "owner/adapter");
    model.start();
    adapter.start();
    QTRY_VERIFY_WITH_TIMEOUT(isConverting(model) && isConverting(adapter), runTimeoutMs);
    const qint64 modelPid = model.process()->processId();
    const qint64 adapterPid = adapter.process()->processId();
    // Attached after start, so it counts only the change caused by quitting.
    QSignalSpy modelProcess(&model, &ConversionWorkflow::processChanged);

    // The signal is private to QCoreApplication and cannot be emitted from here, so it is invoked
    // by name. The direct connection runs it within this call, and the application itself goes on
    // for the remaining tests.
    QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit",
                                      Qt::DirectConnection));

    QCOMPARE(model.process(), nullptr);
    QCOMPARE(adapter.process(), nullptr);
    QCOMPARE(modelProcess.count(), 1);
    QVERIFY(!processExists(modelPid));
    QVERIFY(!processExists(adapterPid));
  }

  void unexpectedErrorsAreShownAndWrittenOut_data() {
    QTest::addColumn<QByteArray>("converter");
    QTest::addColumn<QString>("expected");
    // An empty script stands for no file at all; the test then leaves the bundle folder empty.
    QTest::newRow("missing converter") << QByteArray() << "not found";
    // The file exists and is executable, but the interpreter it names does not exist, so the
    // system refuses to launch it.
    QTest::newRow("launch fails") << QByteArray("#!/nonexistent/interpreter\n")
                                  << "could not be launched";
  }
  void unexpectedErrorsAreShownAndWrittenOut() {
    QFETCH(QByteArray, converter);
    QFETCH(QString, expected);
    QTemporaryDir bundle;
    const QString converterPath = bundle.filePath("BrevantoTools");
    if (!converter.isEmpty()) {
      QVERIFY(writeConverter(converterPath, converter));
    }
    WorkflowServices withBundle = servicesWithBundle(bundle.path());
    ConvertModelViewModel model(withBundle);
    prepare(model, "owner/name");
    const QString capturePath = m_output->filePath("stdout.txt");

    {
      // The braces end the redirection before the checks, so their own output goes to the usual
      // place.
      StandInRun::StandardOutputRedirect capture(capturePath);
      model.start();
    }

    QVERIFY2(model.error().contains(converterPath), qPrintable(model.error()));
    QVERIFY2(model.error().contains(expected), qPrintable(model.error()));
    // The message has to be a single line for the search among the captured lines below to find
    // it.
    QVERIFY(!model.error().contains('\n'));
    QVERIFY(!model.isCoreMLError());
    QCOMPARE(model.process(), nullptr);
    QCOMPARE(liveRuns(model), 0);
    // Splitting by line requires the message to stand on a line of its own, while other output
    // around it is allowed.
    QVERIFY2(readAll(capturePath).split('\n').contains(model.error()),
             qPrintable(readAll(capturePath)));
  }
};

// Creates a QCoreApplication without a GUI, which supplies the event loop for the processes and
// the instance used by the quitting test.
QTEST_GUILESS_MAIN(TestWorkflowRuns)
#include "tst_WorkflowRuns.moc"
