#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

#include "engine/ConverterOutputBatch.h"
#include "engine/ConverterTypes.h"

class ConverterOutputReader;

struct ConverterCommand;
struct ExternalTools;
class Logger;

// One run of the converter tool: its command line, the steps it shows, and the
// step and progress it has reached according to the tool's output. Build it with
// forCommand from a command of ConverterCommand.h, then start() it. A run serves
// one conversion only and writes to the log it is given.
class ConverterProcess : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A conversion run is built by its workflow")
  Q_PROPERTY(QStringList arguments READ arguments CONSTANT)
  Q_PROPERTY(QList<int> steps READ stepValues CONSTANT)
  Q_PROPERTY(int currentStep READ currentStepValue NOTIFY currentStepChanged)
  // The step the run view shows at work (see runningStep()).
  Q_PROPERTY(int runningStep READ runningStepValue NOTIFY runningStepChanged)
  Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY currentProgressChanged)
  Q_PROPERTY(double progressPercentage READ progressPercentage NOTIFY currentProgressChanged)
  Q_PROPERTY(QString progressText READ progressText NOTIFY currentProgressChanged)
  // Times for the run view, in the compact duration form; they tick each second.
  Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY clockTicked)
  Q_PROPERTY(QString currentStepElapsedText READ currentStepElapsedText NOTIFY clockTicked)
  // How long each finished step took, by step value; empty for the others.
  Q_PROPERTY(QStringList stepDurationTexts READ stepDurationTexts NOTIFY runningStepChanged)

public:
  using Step = Converter::Step;
  using StepProgress = Converter::StepProgress;

  // How the tool ended, once finished() has been emitted.
  struct Ending {
    bool stopRequested = false; // stop() or kill() asked it to end
    int exitStatus = 0;         // when it exited by itself
    int signal = 0;             // when a signal killed it; 0 otherwise
    QString lastError;          // the last error the tool reported, if any
    qint64 durationMs = 0;      // from launch to end
  };

  // Throws ConverterError when the tools' converter is missing or not executable.
  static std::unique_ptr<ConverterProcess> forCommand(const ConverterCommand &command,
                                                      const ExternalTools &tools, Logger &logger);

  // Destroying a run kills the tool's whole process group at once (helpers it
  // left behind included) and reaps the tool.
  ~ConverterProcess() override;

  // The converter's path, then the arguments it is given.
  QString program() const;
  const QStringList &arguments() const { return m_arguments; }
  const QList<Step> &steps() const { return m_steps; }
  Step currentStep() const { return m_currentStep; }
  // The current step, unless the converter has moved on to work that it never
  // announces as a step (a T2I-Adapter's conversion after "Initialize"): then
  // the listed step after the current one that no marker sets, which is passed
  // once a later step is announced. Steps before it count as finished.
  Step runningStep() const { return m_runningStep; }
  const std::optional<StepProgress> &currentProgress() const { return m_currentProgress; }
  // Valid once finished() has been emitted.
  const Ending &ending() const { return m_ending; }
  // How long one event-loop turn may replay the tool's output before the window
  // gets its turn; at zero, one small share a turn.
  void setOutputShareBudget(std::chrono::milliseconds budget) { m_outputShareBudget = budget; }

  // Logs "Starting python converter" and launches the tool; throws
  // ConverterError with the system's description when the launch fails.
  // Does nothing once the tool has been launched.
  void start();
  bool isRunning() const;
  qint64 processId() const;
  // The tool runs in a process group of its own, with every helper it starts.
  // terminate() sends SIGTERM to the group and SIGKILL after a grace period;
  // kill() sends SIGKILL at once.
  void terminate();
  void kill();

  static QString description(Step step);
  static std::optional<Step> stepFromValue(int value);
  Q_INVOKABLE static QString stepDescription(int step);

  QList<int> stepValues() const;
  int currentStepValue() const { return int(currentStep()); }
  int runningStepValue() const { return int(runningStep()); }
  bool hasProgress() const { return currentProgress().has_value(); }
  double progressPercentage() const;
  QString progressText() const;
  // Finished steps over all steps, plus the running step's known fraction; 0 to 1.
  double overallProgress() const;

  qint64 elapsedMs() const;
  QString elapsedText() const;
  QString currentStepElapsedText() const;
  QStringList stepDurationTexts() const;

signals:
  void currentStepChanged();
  void runningStepChanged();
  void currentProgressChanged();
  void clockTicked();
  // The entries [from, to) of a batch have been replayed: every record as the
  // tool printed it and every bar redraw told, in their order, for a listener
  // that takes them in bulk (a signal per record cost a flood's window more
  // than the listener's work). The batch is valid during the call only.
  void outputReplayed(const ConverterOutputBatch &batch, std::size_t from, std::size_t to);
  // Once, after the tool ended and every byte of its output was interpreted.
  void finished();

private:
  ConverterProcess(const ConverterCommand &command, const QString &converterPath, Logger &logger);

  void takeOutput();
  void takeOutputSoon();
  bool replayOutputShare(QDeadlineTimer deadline);
  void replayEntries(std::size_t end);
  void setProgress(const std::optional<ConverterOutputBatch::ProgressView> &progress);
  void settleProgress();
  void handleProcessFinished();
  void announceFinished();
  void recordEnding();
  Step stepAtWork() const;
  void followRunningStep();
  void announceProgressSoon();
  void announcePendingProgress();
  void announceProgress();
  void signalProcessGroup(int signalNumber);

  Logger &m_logger;
  QStringList m_arguments;
  QList<Step> m_steps;
  QProcess *m_process = nullptr;
  // Reads and interprets the tool's output on a thread of its own.
  std::unique_ptr<ConverterOutputReader> m_reader;
  // The batch being replayed, and its first entry not yet replayed; its memory
  // goes back to the reader.
  ConverterOutputBatch m_batch;
  std::size_t m_batchPosition = 0;
  QTimer m_outputTaking;
  // The last share left output to replay: the next one takes its whole budget.
  bool m_replayRunning = false;
  std::chrono::milliseconds m_outputShareBudget;
  Step m_currentStep = Step::initialize;
  bool m_unnamedWorkStarted = false;
  std::optional<StepProgress> m_currentProgress;
  // The batch's newest progress entry not yet taken into m_currentProgress, or
  // noProgressPending. A flood changes the progress twice in every four lines
  // and nobody can look between two entries of a replay: it is taken when
  // someone is told of something, and once per replayed share.
  static constexpr std::size_t noProgressPending = std::size_t(-1);
  std::size_t m_pendingProgress = noProgressPending;
  // The texts of a progress just cleared, kept for the next one.
  StepProgress m_spareProgress;
  QString m_lastError;
  // Progress is announced at most once a frame: a flood of bar redraws would
  // otherwise lay out the run view's progress line once per redraw.
  QTimer m_progressAnnouncement;
  QElapsedTimer m_lastProgressAnnouncement;
  // Kills the group of a tool that ignored the request to end.
  QTimer m_graceTimer;
  // The tool's process id, which names its group; kept after the tool is reaped
  // because helpers may still be in the group.
  qint64 m_processGroup = 0;
  QElapsedTimer m_runTime;
  QTimer m_clock;
  // When the running step began, and how long each finished step took, in ms of the run.
  qint64 m_stepStartedMs = 0;
  Step m_runningStep = Step::initialize;
  QHash<Step, qint64> m_stepDurationsMs;
  Ending m_ending;
  bool m_launched = false;
  // The tool has exited and its output is read; finished() follows the replay.
  bool m_toolEnded = false;
  bool m_finishedEmitted = false;
};
