#include "engine/ConverterProcess.h"

#include "engine/ConverterCommand.h"
#include "engine/ConverterError.h"
#include "engine/ConverterOutputInterpreter.h"
#include "engine/ConverterOutputReader.h"
#include "engine/DurationText.h"
#include "engine/ExternalTools.h"
#include "engine/ProcessGroupGuard.h"
#include "log/Logger.h"
#include "log/StandardOutputWriter.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

using Step = ConverterProcess::Step;

// How long the tool may take to end after a terminate request before it is killed.
constexpr int terminationGraceMs = 3000;
// About one frame of a 60 Hz display.
constexpr int progressAnnouncementIntervalMs = 16;
// A pipe this large lets a flooding tool write on while the reader is busy.
constexpr int outputPipeSize = 1024 * 1024;
// A flood's batch can take longer than a frame to replay, and the window must
// still draw between its shares.
constexpr std::chrono::milliseconds defaultOutputShareBudget{4};
// Entries replayed between two looks at the clock.
constexpr std::size_t entriesPerClockCheck = 256;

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
// Standard output and error both go to the pipe the reader reads.
void prepareConverterChild(pid_t application, int output) {
  ::dup2(output, STDOUT_FILENO);
  ::dup2(output, STDERR_FILENO);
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

// The pipe the tool writes its merged output to: the read end does not block,
// and neither end is inherited by what the application starts later.
std::array<int, 2> outputPipe() {
  std::array<int, 2> ends{-1, -1};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
    throw ConverterError(ConverterProcess::tr("No pipe for the converter's output: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno))));
  }
  ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
#ifdef F_SETPIPE_SZ
  ::fcntl(ends[1], F_SETPIPE_SZ, outputPipeSize);
#endif
  return ends;
}

} // namespace

// --- Building a run --------------------------------------------------------

ConverterProcess::ConverterProcess(const ConverterCommand &command, const QString &converterPath,
                                   Logger &logger)
    : m_logger(logger), m_arguments(command.arguments), m_steps(command.steps),
      m_process(new QProcess(this)), m_outputShareBudget(defaultOutputShareBudget) {
  m_progressAnnouncement.setSingleShot(true);
  m_progressAnnouncement.setInterval(progressAnnouncementIntervalMs);
  connect(&m_progressAnnouncement, &QTimer::timeout, this, &ConverterProcess::announceProgress);
  m_outputTaking.setSingleShot(true);
  m_outputTaking.setInterval(0);
  connect(&m_outputTaking, &QTimer::timeout, this, &ConverterProcess::takeOutput);
  m_clock.setInterval(1000);
  connect(&m_clock, &QTimer::timeout, this, &ConverterProcess::clockTicked);
  m_graceTimer.setSingleShot(true);
  m_graceTimer.setInterval(terminationGraceMs);
  connect(&m_graceTimer, &QTimer::timeout, this, [this] { signalProcessGroup(SIGKILL); });
  m_process->setProgram(converterPath);
  m_process->setArguments(m_arguments);
  // The output bypasses QProcess: the reader's own pipe (see start()).
  m_process->setProcessChannelMode(QProcess::ForwardedChannels);
  m_process->setStandardInputFile(QProcess::nullDevice());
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
  m_reader.reset();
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
  const std::array<int, 2> output = outputPipe();
  m_process->setChildProcessModifier([application = ::getpid(), output = output[1]] {
    prepareConverterChild(application, output);
  });
  m_process->start();
  // The tool holds the write end now: the pipe ends when the tool and its helpers are gone.
  ::close(output[1]);
  // Waiting for the launch makes its failure known to the caller right here.
  if (!m_process->waitForStarted()) {
    ::close(output[0]);
    throw ConverterError(tr("The converter at %1 could not be launched: %2")
                             .arg(m_process->program(), m_process->errorString()));
  }
  m_reader = std::make_unique<ConverterOutputReader>(output[0], m_logger.echoesToStandardOutput(),
                                                     [this] { takeOutputSoon(); });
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

// Called on the reader's thread. The window takes each batch as soon as its
// event loop is free: batches stay small, in memory already touched, and a
// busy window still gets them merged.
void ConverterProcess::takeOutputSoon() {
  QMetaObject::invokeMethod(&m_outputTaking, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

// A share of a batch per turn: while the tool floods, the reader has the next
// batch ready as soon as this one is done, and the window must get its turn.
//
// The first share after the replay ran dry is a small one: the window then has
// nothing new on screen, and its log can show the first lines a share sooner.
void ConverterProcess::takeOutput() {
  const std::chrono::milliseconds budget =
      m_replayRunning ? m_outputShareBudget : std::chrono::milliseconds(0);
  m_replayRunning = replayOutputShare(QDeadlineTimer(budget));
  if (m_replayRunning) {
    m_outputTaking.start();
  } else if (m_toolEnded) {
    announceFinished();
  }
}

// Replays output until the deadline, taking the reader's next batch when the
// current one is done; false once nothing is left to replay.
bool ConverterProcess::replayOutputShare(QDeadlineTimer deadline) {
  while (true) {
    if (m_batchPosition == m_batch.entries().size()) {
      m_batch.clear();
      m_batchPosition = 0;
      if (!m_reader || !m_reader->takeBatch(m_batch)) {
        return false;
      }
    }
    replayEntries(std::min(m_batch.entries().size(), m_batchPosition + entriesPerClockCheck));
    if (m_batchPosition == m_batch.entries().size()) {
      m_lastError = m_batch.lastError();
    }
    if (deadline.hasExpired()) {
      return true;
    }
  }
}

// Replays what the reader's interpretation did, in its order, up to the entry `end`.
void ConverterProcess::replayEntries(std::size_t end) {
  using Kind = ConverterOutputBatch::Kind;
  const ConverterOutputBatch &batch = m_batch;
  const std::size_t from = m_batchPosition;
  for (; m_batchPosition < end; ++m_batchPosition) {
    const ConverterOutputBatch::Entry &entry = batch.entries()[m_batchPosition];
    switch (entry.kind) {
    case Kind::logLine:
      m_logger.keep(batch.text(entry), batch.level(entry));
      break;
    case Kind::recordEnded:
    case Kind::barRedrawn:
      break;
    case Kind::stepChanged:
      settleProgress();
      m_currentStep = batch.step(entry);
      m_unnamedWorkStarted = false;
      // Timed before anyone else hears of the new step, so views read its duration.
      followRunningStep();
      announcePendingProgress();
      emit currentStepChanged();
      break;
    case Kind::unnamedWorkStarted:
      settleProgress();
      m_unnamedWorkStarted = true;
      followRunningStep();
      break;
    case Kind::progress:
      m_pendingProgress = m_batchPosition;
      announceProgressSoon();
      break;
    }
  }
  settleProgress();
  emit outputReplayed(batch, from, end);
}

// Takes the newest progress replayed into the run's own state, where listeners read it.
void ConverterProcess::settleProgress() {
  if (m_pendingProgress != noProgressPending) {
    setProgress(m_batch.progress(m_batch.entries()[m_pendingProgress]));
    m_pendingProgress = noProgressPending;
  }
}

// Reuses the texts' buffers: a flood sets the progress thousands of times a second.
void ConverterProcess::setProgress(
    const std::optional<ConverterOutputBatch::ProgressView> &progress) {
  if (!progress) {
    if (m_currentProgress) {
      m_spareProgress = *std::move(m_currentProgress);
      m_currentProgress.reset();
    }
    return;
  }
  if (!m_currentProgress) {
    m_currentProgress = std::move(m_spareProgress);
  }
  m_currentProgress->step.resize(0);
  m_currentProgress->step.append(progress->step);
  m_currentProgress->etaString.resize(0);
  m_currentProgress->etaString.append(progress->etaString);
  m_currentProgress->percentage = progress->percentage;
}

// The end is announced only once everything the tool wrote has been read and
// interpreted, so the owner judges the run on its final step. What is left is
// replayed in shares like the rest: a flood's tail can hold many frames' worth.
void ConverterProcess::handleProcessFinished() {
  m_outputTaking.stop();
  if (m_reader) {
    m_reader->finish();
  }
  m_toolEnded = true;
  takeOutput();
}

void ConverterProcess::announceFinished() {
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
  settleProgress();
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
  m_ending.lastError = m_lastError;
  m_ending.durationMs = m_runTime.isValid() ? m_runTime.elapsed() : 0;
}

ConverterProcess::Step ConverterProcess::stepAtWork() const {
  const Step current = currentStep();
  const qsizetype at = m_steps.indexOf(current);
  if (!m_unnamedWorkStarted || at < 0 || at + 1 >= m_steps.size()) {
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
