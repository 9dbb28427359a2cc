#include "engine/ConverterProcess.h"

#include "engine/ConverterCommand.h"
#include "engine/ConverterError.h"
#include "engine/DurationText.h"
#include "engine/ExternalTools.h"
#include "engine/ProcessGroupGuard.h"
#include "log/Logger.h"
#include "log/StandardOutputWriter.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

using Step = ConverterProcess::Step;

// How long the tool may take to end after a terminate request before it is killed.
constexpr int terminationGraceMs = 3000;
// Quiet after which a bar redraw still open is shown: shorter than a frame pair,
// longer than the gap between the pieces of one split write.
constexpr int heldProgressDelayMs = 25;
// Quiet after which a line still waiting for its line feed is shown as it stands.
constexpr int heldTextDelayMs = 1000;
// About one frame of a 60 Hz display.
constexpr int progressAnnouncementIntervalMs = 16;

void writeStandardOutputLine(QStringView line) {
  StandardOutputWriter::shared().writeLine(line);
}

QString quotedList(const QStringList &arguments) {
  QStringList quoted;
  for (QString argument : arguments) {
    argument.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    argument.replace(QLatin1Char('"'), QLatin1String("\\\""));
    quoted << QLatin1Char('"') + argument + QLatin1Char('"');
  }
  return QLatin1Char('[') + quoted.join(QLatin1String(", ")) + QLatin1Char(']');
}

// Runs in the child between fork and exec, so it makes async-signal-safe calls
// only. A group of its own lets one signal reach the tool and every helper it
// starts; on Linux the kernel kills the tool when the application dies, however
// it dies, and a parent that died before that was armed ends the tool at once.
void prepareConverterChild(pid_t application) {
  ::setpgid(0, 0);
#ifdef Q_OS_LINUX
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != application) {
    ::_exit(127);
  }
#else
  Q_UNUSED(application);
#endif
  // The application ignores SIGPIPE, and an ignored signal stays ignored across exec.
  ::signal(SIGPIPE, SIG_DFL);
}

} // namespace

// --- Building a run --------------------------------------------------------

ConverterProcess::ConverterProcess(const ConverterCommand &command, const QString &converterPath,
                                   Logger &logger)
    : m_logger(logger), m_arguments(command.arguments), m_steps(command.steps),
      m_process(new QProcess(this)), m_interpreter(logger, writeStandardOutputLine) {
  connect(&m_interpreter, &ConverterOutputInterpreter::currentProgressChanged, this,
          &ConverterProcess::announceProgressSoon);
  m_progressAnnouncement.setSingleShot(true);
  m_progressAnnouncement.setInterval(progressAnnouncementIntervalMs);
  connect(&m_progressAnnouncement, &QTimer::timeout, this, &ConverterProcess::announceProgress);
  connect(&m_interpreter, &ConverterOutputInterpreter::recordEnded, this,
          &ConverterProcess::recordEnded);
  connect(&m_interpreter, &ConverterOutputInterpreter::barRedrawn, this,
          &ConverterProcess::barRedrawn);
  // Timed before anyone else hears of the new step, so views read its duration.
  connect(&m_interpreter, &ConverterOutputInterpreter::currentStepChanged, this,
          &ConverterProcess::followRunningStep);
  connect(&m_interpreter, &ConverterOutputInterpreter::unnamedWorkStarted, this,
          &ConverterProcess::followRunningStep);
  connect(&m_interpreter, &ConverterOutputInterpreter::currentStepChanged, this, [this] {
    announcePendingProgress();
    emit currentStepChanged();
  });
  m_clock.setInterval(1000);
  connect(&m_clock, &QTimer::timeout, this, &ConverterProcess::clockTicked);
  m_heldProgressTimer.setSingleShot(true);
  m_heldProgressTimer.setInterval(heldProgressDelayMs);
  connect(&m_heldProgressTimer, &QTimer::timeout, &m_interpreter,
          &ConverterOutputInterpreter::applyHeldProgress);
  m_heldTextTimer.setSingleShot(true);
  m_heldTextTimer.setInterval(heldTextDelayMs);
  connect(&m_heldTextTimer, &QTimer::timeout, &m_interpreter, &ConverterOutputInterpreter::flush);
  m_graceTimer.setSingleShot(true);
  m_graceTimer.setInterval(terminationGraceMs);
  connect(&m_graceTimer, &QTimer::timeout, this, [this] { signalProcessGroup(SIGKILL); });
  m_process->setProgram(converterPath);
  m_process->setArguments(m_arguments);
  m_process->setProcessChannelMode(QProcess::MergedChannels);
  m_process->setStandardInputFile(QProcess::nullDevice());
  m_process->setChildProcessModifier(
      [application = ::getpid()] { prepareConverterChild(application); });
  connect(m_process, &QProcess::readyReadStandardOutput, this,
          &ConverterProcess::readAvailableOutput);
  connect(m_process, &QProcess::finished, this, &ConverterProcess::handleProcessFinished);
}

std::unique_ptr<ConverterProcess> ConverterProcess::forCommand(const ConverterCommand &command,
                                                               const ExternalTools &tools,
                                                               Logger &logger) {
  const QString path = tools.converterPath();
  const QFileInfo converter(path);
  if (!converter.exists()) {
    throw ConverterError(tr("The converter was not found at %1.").arg(path));
  }
  if (!converter.isFile() || !converter.isExecutable()) {
    throw ConverterError(tr("The converter at %1 is not executable.").arg(path));
  }
  return std::unique_ptr<ConverterProcess>(new ConverterProcess(command, path, logger));
}

ConverterProcess::~ConverterProcess() {
  // Nobody is left to hear of the end; neither the tool nor its helpers may
  // outlive the run.
  m_process->disconnect(this);
  signalProcessGroup(SIGKILL);
  ProcessGroupGuard::shared().release(m_processGroup);
  if (isRunning()) {
    m_process->waitForFinished();
  }
}

// --- Running ---------------------------------------------------------------

void ConverterProcess::start() {
  if (m_launched) {
    return;
  }
  writeStandardOutputLine(QStringLiteral("Arguments ") + quotedList(m_arguments));
  m_logger.append(tr("Starting python converter"), LogLevel::info);
  m_process->start();
  // Waiting for the launch makes its failure known to the caller right here.
  if (!m_process->waitForStarted()) {
    throw ConverterError(tr("The converter at %1 could not be launched: %2")
                             .arg(m_process->program(), m_process->errorString()));
  }
  m_launched = true;
  m_processGroup = m_process->processId();
  ProcessGroupGuard::shared().watch(m_processGroup);
  m_runTime.start();
  m_clock.start();
}

bool ConverterProcess::isRunning() const {
  return m_process->state() != QProcess::NotRunning;
}

qint64 ConverterProcess::processId() const {
  return m_process->processId();
}

void ConverterProcess::terminate() {
  if (!isRunning()) {
    return;
  }
  m_ending.stopRequested = true;
  signalProcessGroup(SIGTERM);
  // A tool that ignores the request must still end, or it would hold the output
  // folder and the machine for nothing.
  m_graceTimer.start();
}

void ConverterProcess::kill() {
  if (isRunning()) {
    m_ending.stopRequested = true;
  }
  signalProcessGroup(SIGKILL);
}

// The group outlives its leader while a helper lives, and its id cannot be
// taken by anyone else before its last member has gone: it is signalled even
// after the tool ended, and forgotten once it is seen empty.
void ConverterProcess::signalProcessGroup(int signalNumber) {
  if (m_processGroup > 0 && ::killpg(pid_t(m_processGroup), signalNumber) != 0 && errno == ESRCH) {
    ProcessGroupGuard::shared().release(m_processGroup);
    m_processGroup = 0;
  }
}

void ConverterProcess::readAvailableOutput() {
  const StandardOutputWriter::Batch copyOfTheRead(StandardOutputWriter::shared());
  // The read takes over the process's buffer: no copy.
  m_interpreter.feed(m_decoder.decodePiece(m_process->readAllStandardOutput()));
  if (m_interpreter.holdsProgress()) {
    m_heldProgressTimer.start();
  }
  if (m_interpreter.holdsText()) {
    m_heldTextTimer.start();
  }
}

void ConverterProcess::handleProcessFinished() {
  // The end is announced only once everything the tool wrote has been read and
  // interpreted, so the owner judges the run on its final step.
  {
    // Copied before anyone hears of the end.
    const StandardOutputWriter::Batch copyOfTheRest(StandardOutputWriter::shared());
    readAvailableOutput();
    m_interpreter.feed(m_decoder.finish());
    m_interpreter.flush();
  }
  m_heldProgressTimer.stop();
  m_heldTextTimer.stop();
  m_clock.stop();
  if (!m_finishedEmitted) {
    m_finishedEmitted = true;
    recordEnding();
    announcePendingProgress();
    emit finished();
  }
}

// The first change after a quiet frame is announced at once, later ones wait for
// the end of the frame.
void ConverterProcess::announceProgressSoon() {
  if (m_progressAnnouncement.isActive()) {
    return;
  }
  if (!m_lastProgressAnnouncement.isValid() ||
      m_lastProgressAnnouncement.hasExpired(progressAnnouncementIntervalMs)) {
    announceProgress();
  } else {
    m_progressAnnouncement.start();
  }
}

void ConverterProcess::announcePendingProgress() {
  if (m_progressAnnouncement.isActive()) {
    m_progressAnnouncement.stop();
    announceProgress();
  }
}

void ConverterProcess::announceProgress() {
  m_lastProgressAnnouncement.start();
  emit currentProgressChanged();
}

void ConverterProcess::recordEnding() {
  if (m_process->exitStatus() == QProcess::CrashExit) {
    // On Unix, QProcess reports the number of the signal that ended the child.
    m_ending.signal = m_process->exitCode();
  } else {
    m_ending.exitStatus = m_process->exitCode();
  }
  m_ending.lastError = m_interpreter.lastError();
  m_ending.durationMs = m_runTime.isValid() ? m_runTime.elapsed() : 0;
}

ConverterProcess::Step ConverterProcess::stepAtWork() const {
  const Step current = currentStep();
  const qsizetype at = m_steps.indexOf(current);
  if (!m_interpreter.hasUnnamedWorkStarted() || at < 0 || at + 1 >= m_steps.size()) {
    return current;
  }
  const Step next = m_steps.at(at + 1);
  return ConverterOutputInterpreter::announces(next) ? current : next;
}

void ConverterProcess::followRunningStep() {
  const Step running = stepAtWork();
  if (running == m_runningStep) {
    return;
  }
  const qint64 now = elapsedMs();
  m_stepDurationsMs.insert(m_runningStep, now - m_stepStartedMs);
  m_runningStep = running;
  m_stepStartedMs = now;
  emit runningStepChanged();
}

qint64 ConverterProcess::elapsedMs() const {
  if (m_finishedEmitted) {
    return m_ending.durationMs;
  }
  return m_runTime.isValid() ? m_runTime.elapsed() : 0;
}

QString ConverterProcess::elapsedText() const {
  return durationText(elapsedMs());
}

QString ConverterProcess::currentStepElapsedText() const {
  return durationText(elapsedMs() - m_stepStartedMs);
}

QStringList ConverterProcess::stepDurationTexts() const {
  QStringList texts;
  for (int value = 0; value <= int(Step::done); ++value) {
    const auto found = m_stepDurationsMs.constFind(Step(value));
    texts << (found == m_stepDurationsMs.cend() ? QString() : durationText(*found));
  }
  return texts;
}

// --- Presentation ----------------------------------------------------------

QString ConverterProcess::description(Step step) {
  return Converter::description(step);
}

std::optional<ConverterProcess::Step> ConverterProcess::stepFromValue(int value) {
  return Converter::stepFromValue(value);
}

QString ConverterProcess::stepDescription(int step) {
  const std::optional<Step> known = stepFromValue(step);
  return known ? description(*known) : QString();
}

QList<int> ConverterProcess::stepValues() const {
  QList<int> values;
  for (Step step : m_steps) {
    values << int(step);
  }
  return values;
}

double ConverterProcess::progressPercentage() const {
  return hasProgress() ? double(currentProgress()->percentage) : 0.0;
}

QString ConverterProcess::program() const {
  return m_process->program();
}

double ConverterProcess::overallProgress() const {
  if (currentStep() == Step::done || m_steps.isEmpty()) {
    return currentStep() == Step::done ? 1.0 : 0.0;
  }
  const double finished = double(std::max<qsizetype>(m_steps.indexOf(runningStep()), 0));
  const double current = hasProgress() ? std::clamp(progressPercentage(), 0.0, 1.0) : 0.0;
  return std::min((finished + current) / double(m_steps.size()), 1.0);
}

QString ConverterProcess::progressText() const {
  return hasProgress() ? currentProgress()->description() : QString();
}
