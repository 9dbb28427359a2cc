/*
 * Follows conversion workflows and reports their runs to a log file, the taskbar and the desktop's
 * notifications. A workflow entered through follow() announces a new process, which becomes one
 * entry in m_runs holding the log file, the kind and the output location. That entry is taken out
 * by the process finishing or by its destruction, whichever comes first, and its taker closes the
 * log. Running count and overall progress are read from the followed workflows themselves, not
 * from m_runs.
 */
#include "platform/RunReporter.h"

#include "engine/DurationText.h"
#include "log/Logger.h"
#include "platform/Desktop.h"
#include "platform/RunLogFile.h"
#include "workflows/ConversionWorkflow.h"
#include "workflows/RunOutcome.h"

#include <QDateTime>
#include <QDir>
#include <QQmlEngine>

RunReporter::RunReporter(QObject *parent)
    : RunReporter(new DesktopNotifier, new TaskbarProgress, parent) {}

RunReporter::RunReporter(DesktopNotifier *notifier, TaskbarProgress *taskbar, QObject *parent)
    : QObject(parent), m_notifier(notifier), m_taskbar(taskbar),
      m_logFolder(RunLogFile::defaultFolder()) {
  // Both services arrive without an owner when the delegating constructor makes them; as children
  // they are destroyed with the reporter.
  m_notifier->setParent(this);
  m_taskbar->setParent(this);
  connect(m_notifier, &DesktopNotifier::activated, this, &RunReporter::raiseWindow);
}

RunReporter::~RunReporter() = default;

RunReporter &RunReporter::shared() {
  static RunReporter instance;
  return instance;
}

RunReporter *RunReporter::create(QQmlEngine *, QJSEngine *) {
  RunReporter *reporter = &shared();
  // The instance is a function-local static, so the QML engine must not delete it.
  QQmlEngine::setObjectOwnership(reporter, QQmlEngine::CppOwnership);
  return reporter;
}

void RunReporter::follow(ConversionWorkflow *workflow, const QString &panel) {
  // A second call for the same workflow keeps the first panel and avoids doubled connections,
  // which would handle every change twice.
  if (workflow == nullptr || m_panels.contains(workflow)) {
    return;
  }
  m_panels.insert(workflow, panel);
  connect(workflow, &ConversionWorkflow::processChanged, this,
          [this, workflow] { processChanged(workflow); });
  connect(workflow, &ConversionWorkflow::progressChanged, this, &RunReporter::showOverallProgress);
  // By the time destroyed is emitted only the QObject base is left, so the pointer serves purely
  // as a hash key here.
  connect(workflow, &QObject::destroyed, this, [this, workflow] {
    m_panels.remove(workflow);
    m_lastLogFiles.remove(workflow);
  });
  // Picks up a process that was already running before the workflow was followed.
  processChanged(workflow);
}

void RunReporter::setWindow(QWindow *window) {
  if (m_window == window) {
    return;
  }
  m_window = window;
  emit windowChanged();
}

int RunReporter::runningCount() const {
  int count = 0;
  for (auto workflow = m_panels.keyBegin(); workflow != m_panels.keyEnd(); ++workflow) {
    count += (*workflow)->process() != nullptr ? 1 : 0;
  }
  return count;
}

// --- Runs ------------------------------------------------------------------

void RunReporter::processChanged(ConversionWorkflow *workflow) {
  ConverterProcess *process = workflow->process();
  // A repeated signal for a process still in m_runs must not open a second log; a null process
  // only refreshes progress and count.
  if (process != nullptr && !m_runs.contains(process)) {
    runStarted(workflow, process);
  }
  showOverallProgress();
  emit runningCountChanged();
}

void RunReporter::runStarted(ConversionWorkflow *workflow, ConverterProcess *process) {
  auto *logFile = new RunLogFile(m_logFolder,
                                 {workflow->conversionKind(), QDateTime::currentDateTime(),
                                  QStringList{process->program()} + process->arguments()},
                                 this);
  if (logFile->isOpen()) {
    // Kept from the start: the end's alerts are built before this hears of the end.
    m_lastLogFiles.insert(workflow, logFile->path());
  } else {
    // Otherwise openLogFile() would open the log of an earlier run.
    m_lastLogFiles.remove(workflow);
    reportUnwritableLogs(logFile->errorString());
  }
  // A log that failed to open emits nothing, hence the direct report above; it still joins the
  // run, since its append and close calls return at once.
  connect(logFile, &RunLogFile::writeFailed, this, &RunReporter::reportUnwritableLogs);
  connect(process, &ConverterProcess::outputReplayed, logFile, &RunLogFile::appendReplayed);
  connect(process, &ConverterProcess::finished, this, [this, process] { runFinished(process); });
  connect(process, &QObject::destroyed, this, [this, process] { runDestroyed(process); });
  Run run{workflow, workflow->conversionKind(), logFile, workflow->convertedModelLocation(), {}};
  run.clock.start();
  m_runs.insert(process, run);
}

void RunReporter::runFinished(ConverterProcess *process) {
  // Taking the entry out means a later runDestroyed() gets a default Run with a null log file and
  // leaves.
  const Run run = m_runs.take(process);
  if (run.workflow == nullptr) {
    return;
  }
  const RunOutcome outcome = RunOutcome::of(*process);
  const QString &kind = run.kind;
  const ConverterProcess::Ending &ending = process->ending();
  // A nonzero signal wins over the exit status: signal 9 gives "signal 9", while status 1 without
  // a signal gives "exit status 1".
  const QString how = ending.signal != 0 ? tr("signal %1").arg(ending.signal)
                                         : tr("exit status %1").arg(ending.exitStatus);
  run.logFile->close(QStringLiteral("%1 (%2)").arg(outcome.closingLine(kind), how));
  run.logFile->deleteLater();

  const Notice told = notice(kind, outcome, run.output);
  // With no window set, or one already destroyed, m_window is null and the notification is sent.
  const bool windowActive = m_window && m_window->isActive();
  if (!told.summary.isEmpty() && !windowActive) {
    m_notifier->notify(told.summary, told.body, m_panels.value(run.workflow));
  }
  showOverallProgress();
}

// Quitting destroys runs without their end being heard; their files still close.
void RunReporter::runDestroyed(ConverterProcess *process) {
  const Run run = m_runs.take(process);
  if (run.logFile == nullptr) {
    return;
  }
  run.logFile->close(tr("%1 conversion stopped after %2: the application quit")
                         .arg(run.kind, durationText(run.clock.elapsed())));
  // Deleted at once, as deleteLater() needs an event loop, which may no longer run while quitting.
  delete run.logFile;
}

RunReporter::Notice RunReporter::notice(const QString &kind, const RunOutcome &outcome,
                                        const QUrl &output) {
  switch (outcome.result) {
  case RunOutcome::Result::succeeded:
    return {tr("%1 converted").arg(kind), output.isLocalFile() ? output.toLocalFile() : QString()};
  case RunOutcome::Result::failed: {
    QString body = outcome.cause();
    if (!outcome.ending.lastError.isEmpty()) {
      body += QLatin1Char('\n') + outcome.ending.lastError;
    }
    return {tr("Conversion failed"), body};
  }
  case RunOutcome::Result::stopped:
    break;
  }
  return {};
}

void RunReporter::reportUnwritableLogs(const QString &error) {
  if (m_unwritableReported) {
    return;
  }
  m_unwritableReported = true;
  Logger::shared().append(
      tr("Run log files cannot be written (%1); conversions go on without them.").arg(error),
      LogLevel::warning);
}

// The mean of the running conversions' overall progress; cleared when none runs.
void RunReporter::showOverallProgress() {
  double sum = 0;
  int running = 0;
  for (auto workflow = m_panels.keyBegin(); workflow != m_panels.keyEnd(); ++workflow) {
    if (const ConverterProcess *process = (*workflow)->process()) {
      sum += process->overallProgress();
      ++running;
    }
  }
  // Progress of 0.5 and 0.25 shows 0.375; the check also avoids dividing by zero when nothing
  // runs.
  m_taskbar->show(running > 0 ? std::optional<double>(sum / running) : std::nullopt);
}

// --- Where users reach them ------------------------------------------------

void RunReporter::raiseWindow(const QString &panel) {
  if (m_window) {
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
  }
  emit activated(panel);
}

void RunReporter::openLogFolder() {
  // The folder may not exist before the first run has made its log.
  QDir().mkpath(m_logFolder);
  Desktop::shared().openUrl(QUrl::fromLocalFile(m_logFolder));
}

bool RunReporter::hasLogFile(ConversionWorkflow *workflow) const {
  return m_lastLogFiles.contains(workflow);
}

void RunReporter::openLogFile(ConversionWorkflow *workflow) {
  const QString path = m_lastLogFiles.value(workflow);
  if (!path.isEmpty()) {
    Desktop::shared().openUrl(QUrl::fromLocalFile(path));
  }
}
